// The window 自分の文章で練習: an ordinary window of the toolkit's own,
// beside the tutor's, where the learner
//   1. pastes a text or opens a text file (UTF-8 or Shift-JIS, at most
//      1 MiB), which is split into phrases and read by MeCab while the
//      window goes on answering;
//   2. sees each phrase with its reading in a table, corrects a reading in
//      place (a reading that cannot be typed is red, with the reason beside
//      it) or leaves a phrase out;
//   3. starts the Japanese course on the phrases, by romaji input or by kana
//      input, in the order of the text or shuffled;
//   4. finds the texts kept before (phrases/kept_texts.h) to open again,
//      rename or delete.
// What was pasted stays, in the window and in a file, until it is replaced
// or cleared.
//
// The program loads it as a module when the item is first chosen; the
// runner and the tests link this library and hand own_text_hooks() to the
// main window's item (window/own_text_menu.h).
#pragma once

#include <string>
#include <vector>

#include "kana/reading.h"
#include "window/own_text_menu.h"

own_text_window_hooks own_text_hooks();

void open_own_text_window(HWND owner);
void close_own_text_window();

// ---- what a person does in the open window, for the tests and the runner ----

// Pastes the text over the box's (UTF-8).
void own_text_paste(const std::string& text);
std::string own_text_pasted();
// 読みを付ける: the box's text read in the background (a kept text opened
// is checked there too); and waiting, the toolkit's events handled
// meanwhile, until that is done (false after a minute).
void own_text_read();
bool own_text_busy();
bool own_text_wait();
// ファイルを開く... with that file chosen.
void own_text_open_file(const std::string& path);
// 消す: the box emptied and the pasted text forgotten.
void own_text_clear();

// The table as it shows: each phrase, its reading, the reason it cannot be
// typed ("" when it can), whether it is used and whether its reading is red.
struct own_text_row {
  std::string text, reading, reason;
  bool used = true;
  bool red = false;
};
std::vector<own_text_row> own_text_rows();
// A reading written over in the table, a phrase left out or taken back.
void own_text_edit_reading(int row, const std::string& reading);
void own_text_use(int row, bool used);
// The line above the table (UTF-8).
std::string own_text_status();

// ローマ字入力で練習 / かな入力で練習, with 順番をばらばらにする as given.
void own_text_start(input_mode mode, bool shuffled);

// The kept texts as listed, the one shown, and what their buttons do.
std::vector<std::string> own_text_kept();
std::string own_text_shown();
void own_text_open_kept(const std::string& name);
// 名前を変える on the text chosen, the new name written in the list.
void own_text_rename_kept(const std::string& name, const std::string& to);
// Deleting: the text chosen in the list, 削除… pressed, and 削除する; or
// each step on its own, the question asked ("" while none is) and answered
// by 削除する (true) or やめる.
void own_text_delete_kept(const std::string& name);
void own_text_choose_kept(const std::string& name);
void own_text_press_delete();
std::string own_text_delete_question();
void own_text_answer_delete(bool yes);

// The window as it is, drawn offscreen at width x height, as a PNG (the
// runner's `textwindow`). False when it cannot be written.
bool save_own_text_picture(const std::string& png, int width, int height);
