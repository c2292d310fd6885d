// The words of the Japanese course: the built-in list, graded from short
// words of plain kana to phrases, and a list of one's own, words-ja.txt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kana/reading.h"

struct japanese_word {
  int grade;                      // 1 to JAPANESE_GRADES
  const char* text;               // Shift-JIS, as written
  const char* reading = nullptr;  // Shift-JIS kana; none when the text is its own reading
};

constexpr int JAPANESE_GRADES = 5;
extern const japanese_word builtin_japanese_words[];
extern const int builtin_japanese_word_count;

const char* reading_of(const japanese_word& word);

// An entry stands in a run of the method when every character of its
// reading can be typed and both fit their lines above the keyboard.
constexpr int MAX_WORD_CHARS = 20;
bool is_usable(input_mode mode, const char* text, const char* reading);

// One entry of words-ja.txt: "表記<TAB>よみ", or a line of kana alone, which
// is its own reading. `converted` is false when the line is not UTF-8 or
// holds a character the code page cannot; such an entry is never usable.
struct listed_word {
  int line;  // from 1
  bool converted;
  std::string text, reading;  // Shift-JIS
};

// The file's lines as entries: a byte-order mark is dropped, lines end in
// LF, CR LF or CR, "#" starts a comment, blanks at either end of the text
// and of the reading are dropped, and empty lines give no entry.
std::vector<listed_word> parse_word_list(std::string_view bytes);

constexpr const char* OWN_WORD_LIST = "words-ja.txt";
constexpr int OWN_WORD_LIST_LIMIT = 256 * 1024;  // bytes read, at most
// Reads words-ja.txt from the current folder; false when there is none. Of
// a file longer than the limit only the whole lines within it are read,
// and *first_unread_line is the first line left out (0 when none is).
bool read_own_word_list(std::vector<listed_word>& words, int* first_unread_line = nullptr);

// The order a run takes the entries of its pool in: a shuffled bag, every
// entry once before any comes again, and never the same one twice in a
// row, from one bag to the next too. A pool of other entries starts a new
// bag; the same pool goes on with the bag from one run to the next.
class entry_bag {
 public:
  // The index of the next entry; `entries` names them (their texts).
  std::size_t draw(const std::vector<const char*>& entries);

 private:
  void refill();
  std::vector<const char*> entries_;
  std::vector<std::size_t> order_;
  std::size_t next_ = 0;
  std::size_t last_ = 0;
  bool drawn_ = false;  // last_ holds an entry drawn from this pool
};
