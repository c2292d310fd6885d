// The texts of one's own the window keeps, each a file in the words-ja.txt
// form under $XDG_DATA_HOME/zorvanta/texts/, named by its first phrase:
//
//   # 自分の文章で練習: 表記<TAB>よみ; 使わない文は「#-」の行
//   今日は雨が降っています。<TAB>きょうはあめがふっています。
//   #-<TAB>☆彡です<TAB>☆彡です
//
// so that the file also serves as a words-ja.txt (the phrases left out are
// comments there); and the text last pasted, kept until it is replaced or
// deleted, in pasted.txt beside the folder. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

struct kept_phrase {
  std::string text;
  std::string reading;
  bool used = true;  // false: left out of the practice
};

struct kept_text {
  std::string name;  // the file's name without ".txt"
  std::vector<kept_phrase> phrases;
};

// The folder of the kept texts; "" without a data folder (no home folder).
std::string kept_texts_folder();

// The names of the kept texts, the one changed last first.
std::vector<std::string> kept_text_names();
// False when there is no such text or it cannot be read.
bool load_kept_text(const std::string& name, kept_text& text);
// Writes the text under its name, the file replaced whole. False when it
// cannot be written.
bool save_kept_text(const kept_text& text);
// A name for a new text: its first phrase, without what a file name cannot
// hold (a slash as ／, no dot or blank at its start), at most 32 characters, and a number after it when a
// text has the name already ("雨です。 (2)").
std::string new_kept_text_name(const std::vector<kept_phrase>& phrases);
// The kept text of the same phrases (their texts, in order), the one
// changed last when there are several, whatever its name: a text read again
// comes back with the readings corrected in it. False when there is none.
bool find_kept_text(const std::vector<kept_phrase>& phrases, kept_text& found);
// Both false when the text is not there, or the new name is another's or
// cannot be a file's.
bool rename_kept_text(const std::string& from, const std::string& to);
bool delete_kept_text(const std::string& name);

// The text as the file holds it, and back.
std::string kept_text_file(const std::vector<kept_phrase>& phrases);
std::vector<kept_phrase> parse_kept_text(const std::string& file);

// The text pasted last ("" when none), and keeping it.
std::string read_pasted_text();
bool write_pasted_text(const std::string& text);
