// Where a window of the program's own (the statistics, the help) opens: beside
// the main window where it fits, and always inside the screen's area that
// panels and docks leave free.
#pragma once

struct window_place {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window of width x height beside `other` (its frame), inside `area`:
// cut to the area's size first (never below min_width x min_height), then to
// the right of `other` when it fits there, else to its left, else against
// the area's right edge; its top level with `other`'s, moved into the area.
window_place place_beside(const window_place& other, int width, int height, const window_place& area,
                          int min_width = 0, int min_height = 0);
// The same with the place kept from the last time (width 0: none), moved
// into the area and cut to it.
window_place place_kept(const window_place& kept, const window_place& area, int min_width = 0,
                        int min_height = 0);
