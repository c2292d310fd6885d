// The statistics window (成績): an ordinary window of the toolkit's own,
// beside the tutor's, over the records database. It shows
//   1. a summary: the time practised in all and today, the runs, and per
//      step and for the game and the Japanese course the best and recent
//      speed and accuracy;
//   2. charts of speed (打/分) and accuracy (%) over time, by run or by day,
//      for every run or one step (Qt Charts);
//   3. the keyboard, drawn by the program's own renderer, each key tinted by
//      its miss rate or by its mean key time, with a legend bar; hovering a
//      key tells its figures and what was pressed instead;
//   4. the confusions, asked key and key pressed, listed and drawn on the
//      keyboard as arrows;
//   5. the accuracy of each finger, in the colours of the finger map.
//
// The program and the runner link this library and hand statistics_hooks()
// to the main window's 成績 menu (window/records_menu.h).
#pragma once

#include <string>
#include <vector>

#include "records/statistics.h"
#include "records/store.h"
#include "window/records_menu.h"

statistics_window_hooks statistics_hooks();

// Opens the window over the records at db_path, or raises it (and reads the
// records again) when it is open.
void open_statistics_window(HWND owner, const char* db_path);
void refresh_statistics_window();
void close_statistics_window();

// The window drawn offscreen at width x height over the records at db_path,
// as a PNG (the runner's `stats FILE.png`). now is the clock's seconds, for
// what "today" is. False when the picture cannot be written.
bool save_statistics_picture(const char* db_path, long now, const std::string& png, int width, int height);

// The window's list of what to show (表示する練習), UTF-8: every run, then
// each step whose runs are recorded, by its short name.
std::vector<std::string> statistics_selections();

// What hovering a key of the heat map tells (UTF-8): its presses and misses
// with the miss rate, its mean key time, and the keys pressed instead.
//   "F：1,234回 ミス40回（3.2%）\n平均 210ミリ秒\n代わりに押したキー：G 12回、D 5回"
std::string key_hover_text(const records_store& store, run_selection selection, int vk);

// How long the window takes from nothing to its first picture (the
// benchmark): built, its records read and drawn once, offscreen.
void draw_statistics_window_once(const char* db_path, long now, int width, int height);
