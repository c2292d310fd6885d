// Whether the course can type a phrase of one's own, and if not, why: the
// reason the window shows beside the phrase. Texts and readings are UTF-8;
// the course itself holds them in Shift-JIS.
#pragma once

#include <string>

#include "kana/reading.h"
#include "lessons/japanese_words.h"

enum class phrase_problem {
  none,
  no_reading,      // nothing to type
  too_long,        // the text or the reading has more than MAX_WORD_CHARS
  latin,           // Latin letters in the reading
  kanji,           // a kanji left in the reading
  digits_in_kana,  // digits, which kana input has no keys for
  character,       // another character neither method types (☆, an emoji, …)
};

struct phrase_check {
  phrase_problem problem = phrase_problem::none;
  std::string character;  // the first character at fault (UTF-8), where there is one
  bool ok() const { return problem == phrase_problem::none; }
};

phrase_check check_phrase(input_mode mode, const std::string& text, const std::string& reading);

// The reason as the window says it (UTF-8); "" when there is none.
std::string problem_text(const phrase_check& check);

// A phrase as the window shows it, for both methods at once: whether each
// can type it, and the reason for what cannot ("" when both can). What
// romaji input cannot type, kana input cannot either.
struct phrase_status {
  bool romaji = false;
  bool kana = false;
  std::string reason;
};
phrase_status status_of(const std::string& text, const std::string& reading);

// The phrase in the course's Shift-JIS: the text with 〓 for a character
// the code page has not (an emoji), so that it can still be shown; the
// reading exactly, false when it cannot be.
std::string course_text(const std::string& text);
bool course_reading(const std::string& reading, std::string& sjis);

// Characters counted as the course counts them, one a code point.
int character_count(const std::string& utf8);
