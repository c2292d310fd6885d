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

// What the window manager draws round a window's client area: its borders
// and caption, in pixels a side.
struct window_borders {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// The borders round the program's windows, as the window manager drew them
// round the main window when it last stood neither maximised nor
// minimised; none before it has been on the screen so, or without a
// window manager.
window_borders frame_borders();
// The free area (panels and docks left out) of the screen under the middle
// of `r`, else of the first screen; empty without a screen.
window_place free_area_around(const window_place& r);

// The client area a window of the program opens with: the one kept from
// the last time (width 0: none), else width x height beside `main` (its
// outer rectangle; width 0: at the area's corner). The whole window, its
// borders too, is inside `area`; its client area is never below
// min_width x min_height.
window_place open_place(const window_place& kept, const window_place& main, int width, int height,
                        const window_place& area, const window_borders& borders, int min_width = 0,
                        int min_height = 0);
