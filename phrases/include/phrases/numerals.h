// Numbers in kanji and the counters after them, read as they are said.
//
// The dictionary reads a number a digit at a time and each counter on its
// own (三 さん + 百 ひゃく, 一 いち + 本 ほん, 三 さん + 日 にち), but Japanese
// changes the sounds where they meet: a numeral ending in ち, く or う turns
// that kana into っ before a counter of the k, s, t or h row (いっぽん,
// ろっかい, はっさい, じゅっぷん, ひゃっこ), an h-row counter after ん is
// voiced or half-voiced (さんびゃく, さんぼん, よんぷん), and some numbers
// with a counter are words of their own (ふつか, ひとり, はたち). These rows
// hold those changes (a counter of a span, 日間 or 分間, is its counter's
// row and かん); a number written in digits is typed as its digits,
// and only the month after it is read (3月 ３がつ, where the dictionary
// says つき).
#pragma once

#include <span>
#include <string>
#include <vector>

enum class numeral_match {
  last,         // the number's last numeral before one of the counters
  whole,        // the whole number before one of the counters: a word of its own
  after_month,  // as whole, and only after a month (四月一日 ついたち, but 良い一日 いちにち)
};

struct numeral_sound {
  // The numerals it applies to, any one of them (a number in digits is #);
  // for a word of its own, the whole number.
  const char* numerals;
  const char* counters;  // as written, a blank between them
  // What the numeral's reading becomes before them: "" as it is, "っ" its
  // last kana made っ (いち いっ, じゅう じゅっ, ひゃく ひゃっ), else this.
  const char* numeral;
  // The counter's reading after it ("" as it is); for a word of its own,
  // the reading of the whole word.
  const char* counter;
  numeral_match match;
};

extern const std::span<const numeral_sound> numeral_sounds;

constexpr const char* DOUBLED = "っ";

// The numerals that a number in kanji is made of, and the marks of the
// table above.
constexpr const char* KANJI_NUMERALS = "〇一二三四五六七八九十百千万億兆何";
constexpr const char* DIGITS_NUMERAL = "#";

// A token of the dictionary: as written, and its reading as typed.
struct numeral_part {
  std::string text;
  std::string reading;
};

// The reading of a number (its tokens, each one numeral or a run of digits)
// with the counter after it, if any ("" texts for none), the sound changes
// of the rows applied; after_month when the word before it names a month.
std::string numeral_reading(const std::vector<numeral_part>& number, const numeral_part& counter,
                            bool after_month);
