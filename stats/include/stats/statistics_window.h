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
// Reads the records again and draws the open window at once, as a run ended
// while it is open does when the window is next painted (the benchmark of
// its memory).
void reload_and_draw_statistics_window();
void close_statistics_window();

// The window drawn offscreen at width x height over the records at db_path,
// as a PNG (the runner's `stats FILE.png`). now is the clock's seconds, for
// what "today" is. False when the picture cannot be written.
bool save_statistics_picture(const char* db_path, long now, const std::string& png, int width, int height);

// The texts of the window's labels that show, UTF-8: the summary line, a
// problem with the records, the notes of empty charts...
std::vector<std::string> statistics_texts(const char* db_path, long now);

// The window's list of what to show (表示する練習), UTF-8: every run, then
// each step whose runs are recorded, by its short name.
std::vector<std::string> statistics_selections();
// The smallest the window can be with every text whole and nothing over
// anything else (it depends on the figures it shows).
void statistics_minimum_size(const char* db_path, long now, int* width, int* height);
// What a person would find wrong with the window drawn at width x height:
// a part past the window or over another, a text cut or elided, a table's
// column narrower than its header or cells, texts of a chart over one
// another. Empty when there is none.
std::vector<std::string> statistics_layout_faults(const char* db_path, long now, int width, int height);

// What hovering a key of the heat map tells (UTF-8): its presses and misses
// with the miss rate, its mean key time, and the keys pressed instead.
//   "F：1,234回 ミス40回（3.2%）\n平均 210ミリ秒\n代わりに押したキー：G 12回、D 5回"
std::string key_hover_text(const records_store& store, run_selection selection, int vk);

// The heat map's tint of each key code. For the miss rate: white at none,
// full red at the top of the scale (a tenth, or the worst key's rate when
// that is higher); for the key time: white at the quickest key's mean, full
// blue at the slowest's. A key never pressed (for the key time: without a
// timed press) is UNPRACTISED_TINT, which the window hatches.
constexpr COLORREF UNPRACTISED_TINT = 0x00E4E4E4;
void heat_map_tints(const std::vector<key_total>& keys, bool key_time, COLORREF tints[256]);

// What the window's 「苦手なキーを練習」 (centre_vk 0) and a key's menu or a
// double-click on the heat map (that key) do: the tutor starts the
// weak-key drill, on the keys the records choose or centred on the key,
// and gets the keyboard. Nothing while the drill is not open.
void practise_weak_keys(int centre_vk);
// The window's line of a Japanese input method's weakest kana (UTF-8):
// 「ローマ字入力：し っ ゃ …」, worst first.
std::string weakest_kana_line(const records_store& store, int key_set);

// Tests: what a person does in the open window, through its own widgets.
// Presses 「苦手なキーを練習」 (false when it is greyed or no window is open);
// double-clicks the middle of a key of the heat map (false when the key is
// not on it).
bool press_weak_keys_button();
bool double_click_heat_map_key(int vk);
// Presses F1 with the window active (false when no window is open).
bool press_f1_in_statistics_window();

// How long the window takes from nothing to its first picture (the
// benchmark): built, its records read and drawn once, offscreen.
void draw_statistics_window_once(const char* db_path, long now, int width, int height);
