/*
 * Keeps a phrase only when it passes the check for the mode and its reading converts to Shift-JIS.
 */
#include "phrases/course_phrases.h"

#include "phrases/phrase_check.h"

std::vector<own_text_phrase> phrases_for_course(input_mode mode, const std::vector<text_phrase>& phrases) {
  std::vector<own_text_phrase> out;
  for (const text_phrase& p : phrases) {
    own_text_phrase kept{course_text(p.text), ""};
    // course_reading also fills kept.reading, so it has to run before the move.
    if (check_phrase(mode, p.text, p.reading).ok() && course_reading(p.reading, kept.reading))
      out.push_back(std::move(kept));
  }
  return out;
}

std::string nothing_to_type_message(input_mode mode) {
  return std::string("この文章には、") + (mode == input_mode::kana ? "かな入力" : "ローマ字入力") +
         "で打てる文がありません。\n打てない文は、読みをかなで書くと練習できます。";
}
