// One run record: what a learner typed in one run, as the recorder gathers it
// and the store keeps it.
#pragma once

#include <cstdint>
#include <string>

// What kind of run it was. The names are the ones the store and the
// exports use ("drill", "timed", "game", "japanese", "weak": the weak-key
// drill).
enum run_kind { RUN_DRILL, RUN_TIMED, RUN_GAME, RUN_JAPANESE, RUN_WEAK };
constexpr int RUN_KIND_COUNT = 5;
extern const char* const run_kind_names[RUN_KIND_COUNT];

// Where the Japanese course's phrases came from ("builtin", "list" for
// words-ja.txt, "own" for a text of one's own); the other runs have none
// (SOURCE_NONE, stored as NULL).
enum run_source { SOURCE_NONE, SOURCE_BUILTIN, SOURCE_LIST, SOURCE_OWN };
constexpr int RUN_SOURCE_COUNT = 4;
extern const char* const run_source_names[RUN_SOURCE_COUNT];  // "" for SOURCE_NONE

// How it ended ("typed", "time", "stopped", "left"). Only a run typed to its
// end is finished; the others are kept as well, never dropped.
enum run_ending {
  RUN_TYPED,    // every key of the run was typed
  RUN_TIME_UP,  // the time ran out first
  RUN_STOPPED,  // the lesson stopped it (too many misses)
  RUN_LEFT,     // the learner left it (Next, Previous, the menu, quitting)
};
constexpr int RUN_ENDING_COUNT = 4;
extern const char* const run_ending_names[RUN_ENDING_COUNT];

// A run without a level (every kind but the game and the Japanese course).
constexpr int NO_LEVEL = -1;
// A run that types no kana (every kind but the Japanese course).
constexpr int NO_KANA_SPEED = -1;

// The key_set of a run: the practice-key setting for the drills (101 letters
// and digits, 103 all keys, as the settings file has it), the input mode for
// the Japanese course.
constexpr int KEY_SET_ROMAJI = 201;
constexpr int KEY_SET_KANA = 202;

// Per key asked: how often it was typed right, how often another key came
// instead (the miss is charged to the key asked, as the drills count it),
// and the time from the key-down before it to each right press. The first
// key of a run has no key before it and is not timed.
struct run_key_stat {
  std::uint8_t vk;
  std::uint32_t presses;
  std::uint32_t misses;
  std::uint32_t timed;  // presses that have a time
  std::uint64_t total_ms;
};

// One kind of miss: the key asked, the key pressed instead, how often.
struct run_confusion {
  std::uint8_t asked;
  std::uint8_t pressed;
  std::uint32_t count;
};

// Per kana of the Japanese course, as its reading writes it (katakana kept
// as its hiragana, which the same keys type), by its Shift-JIS code: how
// often it was typed, how often a key was refused while it was the kana
// being typed, the time from the key-down that completed the kana before it
// to the one that completed it, and the key-downs of that time, a refused
// one included (し takes three by shi, two by si): the time over the keys
// is the learner's pace on the kana, whatever its spelling. A key-down
// that completes two kana (kya) gives each its share of the keys since the
// kana before, the first the rest of an uneven split (ky to き, a to ゃ),
// and of the time in the same measure; a kana with no key of its own is
// not timed, nor is the first kana of a run.
struct run_kana_stat {
  std::uint16_t kana;
  std::uint32_t presses;
  std::uint32_t misses;
  std::uint32_t timed;
  std::uint64_t total_ms;
  // The keys of the timed presses; 0 in the runs recorded before the keys
  // were counted, whose times then tell no pace.
  std::uint32_t keys = 0;
};

// At most this many different (asked, pressed) pairs are kept per run; a run
// with more still counts every miss, only the rarer pairs go unlisted.
constexpr int MAX_RUN_CONFUSIONS = 1024;
constexpr int MAX_RUN_KEYS = 256;
// Different kana in one run; a run has far fewer (its readings hold a few
// hundred kana at most), the rest would go unlisted.
constexpr int MAX_RUN_KANA = 256;

// Whether a number read back is a key code, which indexes tables of
// MAX_RUN_KEYS keys.
constexpr bool is_key_code(std::int64_t value) {
  return value >= 0 && value < MAX_RUN_KEYS;
}

struct run_record {
  std::int64_t started = 0;  // seconds since the epoch, UTC
  run_kind kind = RUN_DRILL;
  int step = 0;
  int stage = 0;  // 1..3 the guided, plain and unlabelled drill stages; 0 otherwise
  int key_set = 0;
  int level = NO_LEVEL;
  int keys = 0;    // every key-down the run judged
  int misses = 0;  // those that were not the key asked
  std::int64_t duration_ms = 0;
  int speed = 0;  // keys per minute
  // Kana per minute, for a Japanese run (its levels and targets count
  // kana); NO_KANA_SPEED for the other runs.
  int kana_per_minute = NO_KANA_SPEED;
  run_source source = SOURCE_NONE;
  bool passed = false;
  run_ending ended = RUN_LEFT;
  bool finished() const { return ended == RUN_TYPED; }

  // Ordered by key code.
  int key_count = 0;
  run_key_stat per_key[MAX_RUN_KEYS] = {};
  // Ordered by (asked, pressed).
  int confusion_count = 0;
  run_confusion confusions[MAX_RUN_CONFUSIONS] = {};
  // The Japanese course's runs only; ordered by kana code.
  int kana_count = 0;
  run_kana_stat per_kana[MAX_RUN_KANA] = {};
};

// A kana's Shift-JIS code (the lead byte in the high half) as the character
// in UTF-8, which the database keeps, and back (0 for a text that is not
// one character of the code page).
std::string kana_utf8(std::uint16_t kana);
std::uint16_t kana_from_utf8(const char* text);

// The kind, ending or source named so (-1 for none).
int run_kind_from_name(const char* name);
int run_ending_from_name(const char* name);
int run_source_from_name(const char* name);
