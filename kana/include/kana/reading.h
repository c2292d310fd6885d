// Readings as the two input methods type them.
//
// A reading is hiragana or katakana (with ー, punctuation and full-width
// digits and letters). Both methods type katakana with the keys of the
// hiragana, so a reading is first brought to hiragana; ヴ, ヵ and ヶ have no
// hiragana in the code page and stay. Kana input types a voiced or
// semi-voiced kana as the kana and then its mark, so there が becomes か and
// ゛. Blanks are not typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kana/keystrokes.h"

enum class input_mode { romaji, kana };

// One symbol to type, and how many characters of the reading it completes:
// a kana whose mark was split off is complete only with its mark.
struct reading_symbol {
  sjis_char code;
  int completes;
};

std::vector<reading_symbol> typing_symbols(input_mode mode, const char* reading);

// The reading's length in characters, blanks not counted: what the speed in
// kana per minute counts.
int reading_length(const char* reading);

// The reading's characters as the course counts them (blanks left out) and
// as the records keep them (katakana as their hiragana): the i-th is the
// one being typed while i characters are done (phrase_typing::kana_typed).
std::vector<sjis_char> reading_kana(const char* reading);

// A text read in UTF-8 (a word list's line), in Shift-JIS. ゔ, which input
// methods write for "vu" in hiragana but the code page lacks, becomes ヴ,
// which both methods type. False when another character has no Shift-JIS
// form.
bool kana_text_to_sjis(std::string_view utf8, std::string& sjis);

// A katakana's hiragana, or the character itself.
sjis_char to_hiragana(sjis_char c);

// The voiced kana and their unvoiced kana with the mark, for kana input.
struct voiced_kana {
  const char* voiced;    // Shift-JIS, one kana after the other
  const char* unvoiced;  // the same number of kana
  const char* mark;      // ゛ or ゜
};
extern const voiced_kana voiced_kana_table[2];
