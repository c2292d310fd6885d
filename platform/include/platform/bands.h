// Work over the rows of a large area, shared among a few threads: a redraw
// after a resize to a large window copies and computes millions of pixels,
// and one core alone keeps the screen waiting for it.
#pragma once

#include <functional>

// Calls work(first, end) for bands of the rows [0, rows) that together
// cover every row once, in parallel when `pixels` (the work the rows hold
// in all) is worth the threads, else once for all the rows on this thread.
// Returns when every band is done. The bands must not write to the same
// memory.
void for_each_band(int rows, long long pixels, const std::function<void(int first, int end)>& work);
