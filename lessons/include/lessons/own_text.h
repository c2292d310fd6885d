// The Japanese course on a text of one's own (自分の文章で練習): the phrases
// the learner kept, in the order of the text (or in an order shuffled once),
// taken a run at a time as the course takes its words, until their readings
// hold RUN_KANA kana or there are RUN_MAX_PHRASES; each run goes on where the
// last one stopped, and after the text's last phrase it starts again.
#pragma once

#include <string>
#include <vector>

#include "lessons/japanese.h"

struct own_text_phrase {
  std::string text;     // Shift-JIS
  std::string reading;  // Shift-JIS, typable by the input method it is for
};

// Hands a text to the course: the course's next start (the method's item,
// which the caller chooses next, posted or through the menu) opens its
// introduction on this text instead of the course's words. The same phrases
// handed again (their readings corrected or not) go on where the runs
// stopped; others start at the first.
// `name` is what the introduction calls the text (Shift-JIS).
void hand_over_own_text(const std::string& name, std::vector<own_text_phrase> phrases);
// The command of the method's item, which starts the course on it.
int own_text_command(input_mode mode);

// ---- for the course ----

// At the course's start: whether it runs on a text handed over since, which
// it then does until its item is chosen again.
bool take_own_text();
bool own_text_in_use();
// The next run's phrases, from where the last run stopped.
std::vector<japanese_phrase> next_own_run();
// One more phrase of the text typed to its end.
void own_phrase_typed();
// How far through the text the runs have come, and its length, in phrases.
int own_text_done();
int own_text_size();
const std::string& own_text_name();
const std::vector<own_text_phrase>& own_text_phrases();

void reset_own_text_state();
