// A libFuzzer target that runs the whole program headless, one fresh program
// per input, and checks the program's invariants after every event.
//
// An input is: a flags byte, the settings file's contents, the word list's
// contents, a clock, and then events until the input ends (see "The input"
// below for the bytes). The program is started exactly as the tutor starts,
// with those files in place, gets a 640 x 480 size message, and then each
// event goes in through the window-system layer as a person's would, the
// queued messages (paints included) being run after each one.
//
// Each input runs in a temporary working folder of its own (the word list is
// looked up in the current folder), so give libFuzzer absolute paths for its
// corpus and -artifact_prefix; fuzz/run.sh does.
//
// Sections:
//   1. The input
//   2. Files before start-up
//   3. The events
//   4. Invariants
//   5. One run per input
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "kana/keystrokes.h"
#include "keyboard/key_tables.h"
#include "lessons/drill_phases.h"
#include "lessons/home_row.h"
#include "lessons/japanese.h"
#include "lessons/japanese_words.h"
#include "lessons/row_lessons.h"
#include "lessons/weak_keys.h"
#include "lessons/word_game.h"
#include "platform/entry.h"
#include "platform/testing.h"
#include "practice/cursor.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "window/main_window.h"
#include "window/menu.h"
#include "window/program_state.h"

namespace {

// ---------------------------------------------------------------------------
// 1. The input
// ---------------------------------------------------------------------------
//
//   byte     flags: 1 settings file, 2 word list, 4 the settings file's path
//            is a folder, 8 the word list's path is a folder, 16 the
//            Japanese course's word list (words-ja.txt)
//   [u16 n, n bytes]  the settings file, when flag 1
//   [u16 n, n bytes]  the word list, when flag 2
//   [u16 n, n bytes]  words-ja.txt, when flag 16
//   u32      the clock, in seconds
//   events   an opcode byte and its argument bytes each (section 3)
//
// Numbers are little-endian; an input that ends early reads zeros.

constexpr int FLAG_SETTINGS = 1;
constexpr int FLAG_WORDS = 2;
constexpr int FLAG_SETTINGS_FOLDER = 4;
constexpr int FLAG_WORDS_FOLDER = 8;
constexpr int FLAG_JAPANESE_WORDS = 16;

// The work per input is bounded so that every input runs in about a second
// at most: so many events, so many timer ticks, and a window big enough to
// make every paint slow only once per input and only for a few events; after
// them the window is made an eighth as wide and high.
constexpr int MAX_EVENTS = 300;
constexpr int MAX_TICKS = 1000;
constexpr int MAX_WIDTH = 8000;
constexpr int MAX_HEIGHT = 5000;
constexpr long LARGE_AREA = 1600L * 1200L;
constexpr int MAX_LARGE_SIZES = 1;
constexpr int MAX_LARGE_EVENTS = 6;

class input_reader {
 public:
  input_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned peek() const { return at_ < size_ ? data_[at_] : 0; }
  unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned u16() {
    unsigned low = byte();
    return low | (byte() << 8);
  }
  uint32_t u32() {
    uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  std::string bytes(size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// ---------------------------------------------------------------------------
// 2. Files before start-up
// ---------------------------------------------------------------------------

std::string base_dir;     // made once per process
std::string config_dir;   // the settings file's folder
std::string working_dir;  // the current folder during a run, where words.txt is looked up
std::string home_dir;     // the current folder between runs, for libFuzzer's own files

void remove_tree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::abort();
  } else {
    ::unlink(path.c_str());
  }
}

void clear_folder(const std::string& folder) {
  remove_tree(folder);
  if (::mkdir(folder.c_str(), 0700) != 0) std::abort();
}

void put_file(const std::string& path, const std::string& contents, bool as_folder) {
  if (as_folder) {
    ::mkdir(path.c_str(), 0700);
    return;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fclose(file);
}

// Returns whether the program can write its settings file.
bool prepare_files(input_reader& in) {
  unsigned flags = in.byte();
  clear_folder(config_dir);
  clear_folder(working_dir);
  if (flags & FLAG_SETTINGS) {
    std::string text = in.bytes(in.u16());
    put_file(config_dir + "/ZORVAN.INI", text, flags & FLAG_SETTINGS_FOLDER);
  }
  if (flags & FLAG_WORDS) {
    std::string text = in.bytes(in.u16());
    put_file(working_dir + "/words.txt", text, flags & FLAG_WORDS_FOLDER);
  }
  if (flags & FLAG_JAPANESE_WORDS) {
    std::string text = in.bytes(in.u16());
    put_file(working_dir + "/" + OWN_WORD_LIST, text, false);
  }
  return !((flags & FLAG_SETTINGS) && (flags & FLAG_SETTINGS_FOLDER));
}

// ---------------------------------------------------------------------------
// 3. The events
// ---------------------------------------------------------------------------

enum opcode {
  OP_KEY_DOWN,      // code
  OP_KEY_UP,        // code
  OP_KEY_PRESS,     // code: down, then up
  OP_AUTO_REPEAT,   // code
  OP_TICKS,         // n: 1 to 40 ticks, while the timer runs
  OP_MENU,          // command (menu_commands), as a person chooses it; a dialog byte follows
  OP_COMMAND,       // command (menu_commands) posted as it is, greyed or not; a dialog byte follows
  OP_RESIZE,        // u16 width, u16 height
  OP_CLOCK,         // u32 seconds
  OP_RIGHT_KEYS,    // n: 1 to 32 presses of the key the screen waits for
  OP_CTRL_KEY,      // code, pressed with Ctrl held
  OP_KEY_SET,       // which: the practice-key dialog, a set chosen, OK
  OP_PRACTICE_KEY,  // index: a press of one of the 48 practice keys
  OP_COUNT
};

// The commands a menu event picks from: 0 to 13 by their own numbers, then
// the Japanese course's two.
constexpr int menu_commands[] = {0,
                                 1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 7,
                                 8,
                                 9,
                                 10,
                                 11,
                                 12,
                                 13,
                                 JAPANESE_ROMAJI_COMMAND,
                                 JAPANESE_KANA_COMMAND,
                                 SYMBOLS_COMMAND};
constexpr unsigned MENU_COMMAND_COUNT = sizeof menu_commands / sizeof menu_commands[0];

bool program_quit = false;
int large_sizes = 0;
int large_events_left = 0;  // events until a large window is made smaller
int ticks_left = 0;

void settle() {
  if (program_quit) return;
  if (!platform_test::settle(dispatch_one)) program_quit = true;
}

void press(int vk) {
  platform_test::key_down(vk);
  settle();
  if (program_quit) return;
  platform_test::key_up(vk);
  settle();
}

// The dialog steps that answer the next dialog at once.
std::vector<int> dialog_answer(unsigned which) {
  using namespace platform_test;
  switch (which % 10) {
    case 0:
      return {KEYSET_LETTERS_DIGITS, IDOK};
    case 1:
      return {KEYSET_ALL_KEYS, IDOK};
    case 2:
      return {KEYSET_LETTERS_DIGITS, IDCANCEL};
    case 3:
      return {KEYSET_ALL_KEYS, IDCANCEL};
    case 4:
      return {DIALOG_ESCAPE};
    case 5:
      return {DIALOG_ENTER};
    case 6:
      return {DIALOG_CLOSE};
    case 7:
      return {KEYSET_ALL_KEYS, KEYSET_LETTERS_DIGITS, IDOK};
    case 8:
      return {IDOK};
    default:
      return {};  // runs out: the dialog is cancelled
  }
}

// The key that types a character of the game's text, or 0.
int key_for_char(char c) {
  if (c == ' ') return KEY_SPACE;
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (vk_to_char(practice_key_codes[i]) == c) return practice_key_codes[i];
  }
  return 0;
}

// What the screen waits for: the expected key of a drill (the weak-key
// drill's with its Shift), the next
// character of the game, the key the Japanese course lights (with Shift when
// it asks for it), J or F in the basics' searches, else Space.
int right_key() {
  if (current_step == WEAK_KEYS_STEP && weak_drill_phase() == WEAK_PRACTICE &&
      weak_drill_cursor() < static_cast<int>(weak_drill_entries().size())) {
    const text_key& asked = weak_drill_entries()[static_cast<std::size_t>(weak_drill_cursor())];
    return keystroke(asked.vk, asked.shifted);
  }
  if (in_practice_phase() && practice_cursor >= 0 && practice_cursor < PRACTICE_LENGTH) return current_key();
  if (current_step == JAPANESE_STEP && ja.state == JA_RUNNING && ja.lit_stroke >= 0) return ja.lit_stroke;
  if (current_step == 5 && game_state == GAME_RUNNING) {
    int key = key_for_char(game_text[text_cursor]);
    return key != 0 ? key : KEY_SPACE;
  }
  if (current_step == 0 && sub_step == 1) return KEY_J;
  if (current_step == 0 && sub_step == 3) return KEY_F;
  return KEY_SPACE;
}

bool is_large(int w, int h) {
  return static_cast<long>(w) * h > LARGE_AREA;
}

void resize(unsigned width, unsigned height) {
  int w = static_cast<int>(width % (MAX_WIDTH + 1));
  int h = static_cast<int>(height % (MAX_HEIGHT + 1));
  if (is_large(w, h)) {
    if (large_sizes >= MAX_LARGE_SIZES) {
      w /= 8;
      h /= 8;
    } else {
      ++large_sizes;
      large_events_left = MAX_LARGE_EVENTS;
    }
  }
  platform_test::resize_client(w, h);
}

// Called before each event.
void limit_large_window() {
  if (large_events_left > 0 && --large_events_left == 0 &&
      is_large(platform_test::client_width(), platform_test::client_height())) {
    platform_test::resize_client(platform_test::client_width() / 8, platform_test::client_height() / 8);
    settle();
  }
}

bool tracing() {
  static const bool on = std::getenv("ZV_FUZZ_TRACE") != nullptr;
  return on;
}

void run_event(input_reader& in) {
  limit_large_window();
  unsigned op = in.byte() % OP_COUNT;
  if (tracing()) std::fprintf(stderr, "op %u, next byte %u\n", op, in.peek());
  switch (op) {
    case OP_KEY_DOWN:
      platform_test::key_down(static_cast<int>(in.byte()));
      break;
    case OP_KEY_UP:
      platform_test::key_up(static_cast<int>(in.byte()));
      break;
    case OP_KEY_PRESS:
      press(static_cast<int>(in.byte()));
      break;
    case OP_AUTO_REPEAT:
      platform_test::key_down(static_cast<int>(in.byte()), true);
      break;
    case OP_TICKS: {
      int n = static_cast<int>(in.byte() % 40) + 1;
      for (int i = 0; i < n && ticks_left > 0 && !program_quit; ++i, --ticks_left) {
        if (!platform_test::fire_timer()) break;
        settle();
      }
      break;
    }
    case OP_MENU:
    case OP_COMMAND: {
      int command = menu_commands[in.byte() % MENU_COMMAND_COUNT];
      platform_test::script_next_dialog(dialog_answer(in.byte()));
      if (op == OP_MENU) {
        platform_test::choose_menu_item(command);
      } else {
        PostMessage(main_window, WM_COMMAND, static_cast<WPARAM>(command), 0);
      }
      break;
    }
    case OP_RESIZE: {
      unsigned w = in.u16();
      resize(w, in.u16());
      break;
    }
    case OP_CLOCK:
      platform_test::set_clock(static_cast<long>(in.u32()));
      break;
    case OP_RIGHT_KEYS: {
      int n = static_cast<int>(in.byte() % 32) + 1;
      // In a large window every key redraws millions of pixels.
      if (large_events_left > 0) n = std::min(n, 4);
      for (int i = 0; i < n && !program_quit; ++i) {
        int stroke = right_key();
        if (keystroke_shifted(stroke)) platform_test::key_down(KEY_SHIFT);
        press(keystroke_key(stroke));
        if (keystroke_shifted(stroke) && !program_quit) platform_test::key_up(KEY_SHIFT);
      }
      break;
    }
    case OP_CTRL_KEY: {
      int key = static_cast<int>(in.byte());
      platform_test::key_down(VK_CONTROL);
      settle();
      press(key);
      if (!program_quit) platform_test::key_up(VK_CONTROL);
      break;
    }
    case OP_KEY_SET:
      platform_test::script_next_dialog({in.byte() % 2 ? KEYSET_ALL_KEYS : KEYSET_LETTERS_DIGITS, IDOK});
      platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND);
      break;
    case OP_PRACTICE_KEY:
      press(practice_key_codes[in.byte() % PRACTICE_KEY_COUNT]);
      break;
  }
  settle();
}

// ---------------------------------------------------------------------------
// 4. Invariants
// ---------------------------------------------------------------------------

[[noreturn]] void violated(const char* what, long value) {
  std::fprintf(stderr, "invariant broken: %s (value %ld)\n", what, value);
  std::fprintf(stderr,
               "  current_step %d, unlocked_step %d, sub_step %d, home_drill_phase %d, home_run_state %d,"
               " lesson phases %d %d %d, game_state %d, timer_active %d, layer timer %d\n",
               current_step, unlocked_step, sub_step, home_drill_phase, home_run_state,
               row_lessons[0].lesson_phase, row_lessons[1].lesson_phase, row_lessons[2].lesson_phase,
               game_state, timer_active, platform_test::timer_is_running());
  std::abort();
}

void expect(bool holds, const char* what, long value) {
  if (!holds) violated(what, value);
}

// The countdown runs only where something is timed: the home-row timed run
// while running, a row lesson's timed phase, or a run of the game.
bool timed_screen() {
  if (in_timed_phase()) return true;
  if (current_step == WORD_GAME_STEP) return game_state == GAME_RUNNING;
  if (current_step == JAPANESE_STEP) return ja.state == JA_RUNNING;
  return false;
}

// With ZV_FUZZ_TRACE set, one line of state after every event: to see how
// deep an input reaches.
void trace(int event) {
  if (!tracing()) return;
  std::fprintf(
      stderr,
      "event %d: step %d/%d sub %d home %d/%d rows %d %d %d game %d level %d cursor %d text %d timer %d"
      " japanese %d done %d/%d\n",
      event, current_step, unlocked_step, sub_step, home_drill_phase, home_run_state,
      row_lessons[0].lesson_phase, row_lessons[1].lesson_phase, row_lessons[2].lesson_phase, game_state,
      level, practice_cursor, text_cursor, timer_active, ja.state, ja.done,
      static_cast<int>(ja.phrases.size()));
}

void check_invariants() {
  expect(unlocked_step >= 0 && unlocked_step <= LAST_COURSE_STEP, "unlocked_step in 0..5", unlocked_step);
  const course_step* row = find_step(current_step);
  expect(row != nullptr, "current_step a row of the table", current_step);
  expect(row == nullptr || row->items[0].command == NO_COMMAND || unlocked_step >= row->opens_at,
         "a step with menu items only once it is open", unlocked_step);
  expect(ja.done >= 0 && ja.done <= static_cast<int>(ja.phrases.size()), "ja.done within the run", ja.done);
  expect(ja.misses >= 0 && ja.misses <= ja.keys, "Japanese misses within the keys", ja.misses);
  expect(practice_cursor >= 0 && practice_cursor <= PRACTICE_LENGTH, "practice_cursor in 0..30",
         practice_cursor);
  const key_plan* plan = current_key_plan();
  bool plan_draws_underscore = false;
  if (plan != nullptr)
    for (const key_group& group : plan->groups)
      for (int key : group.keys) plan_draws_underscore = plan_draws_underscore || key == 34;
  for (int entry : practice_string) {
    expect(entry >= 0 && entry < PRACTICE_KEY_COUNT, "practice_string entry in 0..47", entry);
    expect(entry != 34 || plan_draws_underscore,
           "practice_string holds no \"_\" (34) but in the symbols drill", entry);
  }
  // Once the window is closed its timer is gone with it; the shutdown
  // stops the program's side.
  if (!program_quit) {
    bool running = platform_test::timer_is_running();
    expect(running == timer_active, "timer_active matches the window's timer", timer_active);
    expect(!running || timed_screen(), "the timer runs only on a timed screen", current_step);
  }
  expect(level >= 0, "level >= 0", level);
  size_t length = strnlen(game_text, sizeof game_text);
  expect(length < sizeof game_text, "game_text is terminated", static_cast<long>(length));
  expect(text_cursor >= 0 && static_cast<size_t>(text_cursor) <= length, "text_cursor within game_text",
         text_cursor);
}

// What the settings file keeps. Every change the program makes to one of
// these is written through at once, so at the end of a run the file holds
// each value that differs from the start.
struct stored_values {
  int unlocked, level, key_set;
  bool sound;
  int japanese[JAPANESE_METHODS];
};

stored_values values_in_memory() {
  return {unlocked_step, level, practice_key_set, sound_on, {japanese_level[0], japanese_level[1]}};
}

bool file_says_on(const char* key) {
  char value[8];
  GetPrivateProfileString("nobody", key, "", value, sizeof value, settings_file);
  return std::strcmp(value, "on") == 0;
}

void check_settings_file(const stored_values& at_start) {
  stored_values now = values_in_memory();
  if (now.unlocked != at_start.unlocked) {
    int stored = static_cast<int>(GetPrivateProfileInt("nobody", "Step", -1, settings_file));
    expect(stored == now.unlocked, "the file holds the step opened", stored);
  }
  if (now.level != at_start.level) {
    int stored = static_cast<int>(GetPrivateProfileInt("nobody", "Level", -1, settings_file));
    expect(stored == now.level, "the file holds the level reached", stored);
  }
  for (int method = 0; method < JAPANESE_METHODS; ++method) {
    if (now.japanese[method] == at_start.japanese[method]) continue;
    int stored =
        static_cast<int>(GetPrivateProfileInt("nobody", japanese_level_key[method], -1, settings_file));
    expect(stored == now.japanese[method], "the file holds the Japanese course's level", stored);
  }
  if (now.sound != at_start.sound)
    expect(file_says_on("Sound") == now.sound, "the file holds Sound", now.sound);
  if (now.key_set != at_start.key_set) {
    expect(file_says_on("Symbol") == (now.key_set == KEYSET_ALL_KEYS), "the file holds Symbol", now.key_set);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. One run per input
// ---------------------------------------------------------------------------

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  platform_init_headless(*argc, *argv);
  char pattern[] = "/tmp/zorvanta-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  base_dir = pattern;
  config_dir = base_dir + "/config";
  working_dir = base_dir + "/work";
  platform_test::set_config_dir(config_dir);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) std::abort();
  home_dir = here;
  std::atexit([] { remove_tree(base_dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input_reader in(data, size);
  reset_program_state();
  platform_test::enable_scripted_mode();
  // The working folder is emptied and made anew, so go back into it.
  bool settings_writable = prepare_files(in);
  if (::chdir(working_dir.c_str()) != 0) std::abort();
  platform_test::set_clock(static_cast<long>(in.u32()));
  program_quit = false;
  large_sizes = 0;
  large_events_left = 0;
  ticks_left = MAX_TICKS;

  // The layer's reset freed the instance of the previous input.
  if (app_start(CreateInstance(&zorvanta_resources), nullptr, SW_SHOWNORMAL) != -2) {
    if (::chdir(home_dir.c_str()) != 0) std::abort();
    return 0;
  }
  // The exact drawing, whatever the settings file says.
  set_smooth_drawing(false);
  check_invariants();
  const stored_values at_start = values_in_memory();
  platform_test::resize_client(640, 480);
  settle();
  check_invariants();
  for (int n = 0; n < MAX_EVENTS && !in.done() && !program_quit; ++n) {
    run_event(in);
    check_invariants();
    trace(n);
  }
  if (settings_writable) check_settings_file(at_start);
  app_shutdown();
  if (::chdir(home_dir.c_str()) != 0) std::abort();
  return 0;
}
