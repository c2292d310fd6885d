// What the course can type of a phrase of one's own, and why not.
#include "phrases/phrase_check.h"

#include "characters.h"
#include "kana/typing.h"
#include "platform/sjis.h"

namespace {

using namespace phrase_chars;

// Called for a character that is_typable or the conversion has refused, so it only sorts the
// refusal by kind. A digit refused in romaji mode falls through to the general fault.
phrase_problem fault_of(input_mode mode, std::uint32_t c) {
  if (is_latin(c)) return phrase_problem::latin;
  if (is_kanji(c)) return phrase_problem::kanji;
  if (is_digit(c) && mode == input_mode::kana) return phrase_problem::digits_in_kana;
  return phrase_problem::character;
}

}  // namespace

// Counts characters, not bytes: かな is 2. The reader measures its pieces with it against the same
// MAX_WORD_CHARS that check_phrase enforces.
int character_count(const std::string& utf8) {
  return static_cast<int>(chars_of(utf8).size());
}

std::string course_text(const std::string& text) {
  std::string sjis;
  for (const utf8_char& c : chars_of(text)) {
    // Each character is converted alone, so one the code page lacks costs a single 〓 and the rest
    // of the text stays.
    if (!zv_sjis::utf8_to_sjis(text.substr(c.at, c.length), sjis)) sjis += SJ("〓");
  }
  return sjis;
}

// Unlike course_text it puts in no 〓: a reading that does not convert is refused, and sjis is then
// not to be used.
bool course_reading(const std::string& reading, std::string& sjis) {
  sjis.clear();
  return zv_sjis::utf8_to_sjis(reading, sjis);
}

phrase_check check_phrase(input_mode mode, const std::string& text, const std::string& reading) {
  std::vector<utf8_char> chars = chars_of(reading);
  bool any = false;
  // A reading of blanks alone counts as no reading, like an empty one.
  for (const utf8_char& c : chars) any = any || !is_blank(c.code);
  if (!any) return {phrase_problem::no_reading, ""};
  if (character_count(text) > MAX_WORD_CHARS || static_cast<int>(chars.size()) > MAX_WORD_CHARS)
    return {phrase_problem::too_long, ""};
  std::string sjis;
  if (course_reading(reading, sjis) && is_typable(mode, sjis.c_str())) return {};
  // The first character the method cannot type on its own names the fault.
  for (const utf8_char& c : chars) {
    if (is_blank(c.code)) continue;
    std::string bytes = reading.substr(c.at, c.length), one;
    if (!course_reading(bytes, one) || !is_typable(mode, one.c_str())) return {fault_of(mode, c.code), bytes};
  }
  // Reached when the whole reading is refused though each character passes alone or is blank. The
  // empty character makes problem_text speak of the whole reading.
  return {phrase_problem::character, ""};
}

// A fault in romaji gives the reason even when kana fails too; the reason stays empty when both
// can type the phrase.
phrase_status status_of(const std::string& text, const std::string& reading) {
  phrase_check romaji = check_phrase(input_mode::romaji, text, reading);
  phrase_check kana = check_phrase(input_mode::kana, text, reading);
  phrase_status status{romaji.ok(), kana.ok(), ""};
  if (!romaji.ok()) {
    status.reason = problem_text(romaji);
  } else if (kana.problem == phrase_problem::digits_in_kana) {
    status.reason = problem_text(kana);
  } else if (!kana.ok()) {
    // Romaji can type the phrase here, so the message limits the fault to kana input.
    status.reason = kana.character.empty() ? "かな入力では打てません"
                                           : "かな入力では「" + kana.character + "」を打てません";
  }
  return status;
}

std::string problem_text(const phrase_check& check) {
  switch (check.problem) {
    case phrase_problem::none:
      return "";
    case phrase_problem::no_reading:
      return "読みがありません。読みを書いてください";
    case phrase_problem::too_long:
      return "長すぎます（" + std::to_string(MAX_WORD_CHARS) + " 文字まで）";
    case phrase_problem::latin:
      return "英字は打てません。読みをかなで書いてください";
    case phrase_problem::kanji:
      return "読みに漢字があります。かなで書いてください";
    case phrase_problem::digits_in_kana:
      return "かな入力では数字を打てません";
    case phrase_problem::character:
      if (check.character.empty()) return "この読みは打てません";
      return "「" + check.character + "」は打てません";
  }
  return "";
}
