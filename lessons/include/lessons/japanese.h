// The Japanese course: typing Japanese words and phrases by romaji input or
// by JIS kana input, on the drills' keyboard with the next key lit and the
// hand on it; runs as in the word game, with levels of their own.
#pragma once

#include <string>
#include <vector>

#include "kana/typing.h"
#include "lessons/word_game.h"
#include "platform/win.h"

constexpr int JA_INTRO = 0;
constexpr int JA_RUNNING = 1;
constexpr int JA_RESULT = 2;

// Targets in kana a minute for levels 0 to 9; above 9 the level is MAX.
constexpr int JAPANESE_TOP_LEVEL = 9;
extern const int japanese_level_targets[JAPANESE_TOP_LEVEL + 1];
extern const level_ladder japanese_ladder;

// A run is phrases drawn at random until their readings hold this many
// kana, or there are this many phrases.
constexpr int RUN_KANA = 40;
constexpr int RUN_MAX_PHRASES = 20;

struct japanese_phrase {
  const char* text;     // Shift-JIS
  const char* reading;  // Shift-JIS
};

struct japanese_course {
  input_mode mode = input_mode::romaji;
  int state = JA_INTRO;
  int result_kind = 0;
  std::vector<japanese_phrase> phrases;  // the run's
  int done = 0;                          // phrases finished in this run
  int run_kana = 0;                      // kana of all the run's readings
  int kana = 0;                          // kana of the phrases finished
  int keys = 0;                          // keystrokes, Shift on its own not counted
  int misses = 0;
  int kana_speed = 0, key_speed = 0, miss_rate = 0;  // as last worked out
  phrase_typing phrase;                              // the phrase being typed
  std::vector<sjis_char> phrase_kana;                // its reading's kana, as recorded
  int lit_stroke = -1;                               // the keystroke lit, -1 when none
  bool keyboard_saved = false;
  // The weakest kana of the method in the records, worst first, and whether
  // the runs draw phrases rich in them (W on the introduction) or the
  // course's usual ones (Space).
  std::vector<sjis_char> weak_kana;
  bool weak_runs = false;
};
extern japanese_course ja;

void japanese_step(HDC surface, int event, int key);

// The introduction's key that starts runs of phrases rich in the method's
// weakest kana, and how many of the weakest they are rich in.
constexpr int WEAK_KANA_KEY = 'W';
constexpr int WEAK_KANA_PRACTISED = 5;

// The phrases of the pool richest in the kana given (a learner's weakest):
// those that hold any of them, the densest first, the first quarter of
// them and at least RICH_PHRASES_KEPT; none when no phrase holds one.
constexpr std::size_t RICH_PHRASES_KEPT = 12;
std::vector<japanese_phrase> phrases_rich_in(const std::vector<japanese_phrase>& pool,
                                             const std::vector<sjis_char>& kana);

// The course's name for the input method, its menu item's text (Shift-JIS).
const char* japanese_course_name(input_mode mode);
// The input method alone, 「ローマ字入力」 or 「かな入力」 (Shift-JIS).
const char* japanese_method_name(input_mode mode);
// The input method of a method index (0 romaji, 1 kana: the order of the
// settings' japanese_level), and the menu command of its item.
input_mode japanese_method_mode(int method);
int japanese_course_command(input_mode mode);
// The level of the course's input method.
int japanese_course_level();
// The phrase shown (text and reading, Shift-JIS), "" when there is none.
const char* japanese_text();
const char* japanese_reading();
// The keys typed of the phrase and those still to type, as the screen shows
// them (Shift-JIS).
std::string japanese_typed_shown();
std::string japanese_guide_shown();
// The kana typed in this run so far.
int japanese_kana_typed();
// The key lit as the next one, 0 when none.
int japanese_lit_key();

// Back to the start values, for a fresh program in the same process.
void reset_japanese_state();
