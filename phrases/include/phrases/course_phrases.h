// The phrases of a text of one's own that the course is handed: those the
// input method can type, in the course's Shift-JIS, in their order.
#pragma once

#include <string>
#include <vector>

#include "lessons/own_text.h"
#include "phrases/phrase_reader.h"

// The window's title, and the caption of what it says (UTF-8).
constexpr const char* OWN_TEXT_TITLE = "自分の文章で練習";

std::vector<own_text_phrase> phrases_for_course(input_mode mode, const std::vector<text_phrase>& phrases);

// What the learner is told when the method can type none of them (UTF-8).
std::string nothing_to_type_message(input_mode mode);
