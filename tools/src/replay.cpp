// zorvanta-replay [--config-dir DIR] [--data-dir DIR] SCRIPT
//
// Runs the real program headless and deterministic: the same start-up,
// window procedure and handlers as the tutor, driven by a script of events,
// one a line ("#" starts a comment). After start-up and after every event
// the message loop runs until no paint is pending, so each line sees the
// screen a person would see.
//
// Sections:
//   1. JSON output
//   2. The state line and the records
//   3. Script lines: words and numbers
//   4. Commands
//   5. main
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/home_row.h"
#include "lessons/japanese.h"
#include "lessons/own_text.h"
#include "lessons/row_lesson.h"
#include "lessons/row_lessons.h"
#include "lessons/weak_keys.h"
#include "lessons/word_game.h"
#include "owntext/own_text_window.h"
#include "panels/panels.h"
#include "phrases/course_phrases.h"
#include "phrases/text_file.h"
#include "platform/entry.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/generator.h"
#include "practice/timer.h"
#include "records/export.h"
#include "records/recorder.h"
#include "records/store.h"
#include "resources/resources.h"
#include "screen/metrics.h"
#include "stats/statistics_window.h"
#include "window/main_window.h"
#include "window/menu.h"
#include "window/records_menu.h"

namespace {

using zv_sjis::sjis_to_utf8;

// ---------------------------------------------------------------------------
// 1. JSON output
// ---------------------------------------------------------------------------

std::string json_string(const std::string& utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, a byte of a Japanese character would be negative and pass the < 0x20
    // test below, so the comparisons use the unsigned value.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Builds one JSON object, fields in the order they are added.
class JsonObject {
 public:
  // raw_value goes in unquoted and unchecked, so it must be finished JSON; plain text belongs in
  // text(). The opening brace comes with the first field and the closing one only in str().
  void field(const char* name, const std::string& raw_value) {
    text_ += text_.empty() ? "{" : ",";
    text_ += json_string(name) + ":" + raw_value;
  }
  void number(const char* name, long value) { field(name, std::to_string(value)); }
  void boolean(const char* name, bool value) { field(name, value ? "true" : "false"); }
  void text(const char* name, const std::string& utf8) { field(name, json_string(utf8)); }
  std::string str() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

// to_json gets one element and returns its finished JSON. A count of 0 gives [].
template <typename T, typename F>
std::string json_array(const T* values, int count, F to_json) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += to_json(values[i]);
  }
  return out + "]";
}

std::string json_number(long v) {
  return std::to_string(v);
}
std::string json_bool(bool v) {
  return v ? "true" : "false";
}

// Flushed line by line, so that someone feeding the script through a pipe can read the answer to
// one line before sending the next.
void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Main registers this as the platform's message box callback. The strings are code page 932 and
// must be converted before they are escaped, since a trail byte can equal a backslash.
void print_message_box(const platform_test::MessageBoxRecord& record) {
  JsonObject box;
  box.text("caption", sjis_to_utf8(record.caption));
  box.text("text", sjis_to_utf8(record.text));
  print_line("{\"messagebox\":" + box.str() + "}");
}

// ---------------------------------------------------------------------------
// 2. The state line and the records
// ---------------------------------------------------------------------------

// The three row lessons' state, keyed by their step numbers "2", "3", "4".
template <typename F>
std::string row_lesson_object(F to_json) {
  JsonObject object;
  for (const row_lesson* lesson : {&upper_row_lesson, &lower_row_lesson, &number_lesson})
    object.field(std::to_string(lesson->step).c_str(), to_json(state_of(*lesson)));
  return object.str();
}

bool menu_item_has(int command, UINT flag) {
  // GetMenuState answers 0xFFFFFFFF for an item that does not exist, which would look like every
  // flag set. Such an item counts as having no flag, so state_line reports it as enabled and
  // unchecked.
  UINT state = GetMenuState(GetMenu(main_window), command, MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && (state & flag) != 0;
}

std::string key_json(int vk) {
  return json_string(sjis_to_utf8(key_name(vk)));
}

std::string state_line() {
  JsonObject s;
  s.number("current_step", current_step);
  s.number("unlocked_step", unlocked_step);
  s.number("sub_step", sub_step);
  s.number("home_drill_phase", home_drill_phase);
  s.number("home_run_state", home_run_state);
  s.boolean("run_timed_out", run_timed_out);
  s.field("lesson_phase",
          row_lesson_object([](const row_lesson_state& r) { return json_number(r.lesson_phase); }));
  s.field("lesson_passed",
          row_lesson_object([](const row_lesson_state& r) { return json_bool(r.lesson_passed); }));
  s.number("game_state", game_state);
  s.number("level", level);
  s.number("result_kind", result_kind);
  s.text("game_text", sjis_to_utf8({game_text, strnlen(game_text, sizeof game_text)}));
  s.number("text_cursor", text_cursor);
  s.number("run_misses", run_misses);
  s.number("run_keystrokes", run_keystrokes);
  s.number("run_speed", run_speed);
  s.number("run_miss_rate", run_miss_rate);
  s.number("word_count", word_count);
  s.field("practice_string", json_array(practice_string, PRACTICE_LENGTH, json_number));
  s.number("practice_cursor", practice_cursor);
  s.field("miss_counts", json_array(miss_counts, PRACTICE_KEY_COUNT, json_number));
  s.number("key_count", key_count);
  s.number("remaining_seconds", remaining_seconds);
  s.boolean("timer_active", timer_active);
  s.boolean("sound_on", sound_on);
  s.number("practice_key_set", practice_key_set);
  // The course's step items, in its order.
  std::vector<std::string> enabled;
  for (const course_step& row : all_steps())
    if (row.in_course) enabled.push_back(json_bool(!menu_item_has(row.items[0].command, MF_GRAYED)));
  s.field("menu_enabled", json_array(enabled.data(), static_cast<int>(enabled.size()),
                                     [](const std::string& v) { return v; }));
  s.boolean("sound_checked", menu_item_has(SOUND_COMMAND, MF_CHECKED));

  s.number("sounds_played", static_cast<long>(platform_test::sounds_played().size()));
  s.boolean("help_opened", platform_test::help_requests() > 0);
  s.text("prompt_text", sjis_to_utf8({prompt_text, strnlen(prompt_text, sizeof prompt_text)}));
  s.number("client_width", client_width);
  s.number("client_height", client_height);
  s.number("key_width", key_width);
  s.number("row_height", row_height);
  s.number("keyboard_left", keyboard_left);
  s.number("keyboard_top", keyboard_top);
  s.number("hand_width", hand_width);
  s.number("hand_height", hand_height);
  bool japanese_enabled[2] = {!menu_item_has(JAPANESE_ROMAJI_COMMAND, MF_GRAYED),
                              !menu_item_has(JAPANESE_KANA_COMMAND, MF_GRAYED)};
  s.field("japanese_menu_enabled", json_array(japanese_enabled, 2, json_bool));
  s.text("ja_mode", ja.mode == input_mode::kana ? "kana" : "romaji");
  s.number("ja_state", ja.state);
  s.text("ja_text", sjis_to_utf8(japanese_text()));
  s.text("ja_reading", sjis_to_utf8(japanese_reading()));
  s.text("ja_guide", sjis_to_utf8(japanese_guide_shown()));
  s.text("ja_typed", sjis_to_utf8(japanese_typed_shown()));
  s.number("ja_done", ja.done);
  s.number("ja_phrases", static_cast<long>(ja.phrases.size()));
  s.number("ja_run_kana", ja.run_kana);
  s.number("ja_kana", japanese_kana_typed());
  s.number("ja_keys", ja.keys);
  s.number("ja_misses", ja.misses);
  s.number("ja_level", japanese_course_level());
  s.number("ja_lit_key", japanese_lit_key());
  s.number("ja_kana_speed", ja.kana_speed);
  s.number("ja_key_speed", ja.key_speed);
  s.number("ja_miss_rate", ja.miss_rate);
  s.number("ja_result_kind", ja.result_kind);
  s.text("last_result", sjis_to_utf8(platform_test::status_text()));
  // Smooth drawing, after the others.
  s.boolean("smooth_on", smooth_on);
  s.boolean("smooth_checked", menu_item_has(SMOOTH_COMMAND, MF_CHECKED));
  // The symbols drill's, on the row machine.
  s.number("symbols_phase", state_of(symbols_lesson).lesson_phase);
  s.boolean("symbols_passed", state_of(symbols_lesson).lesson_passed);
  s.boolean("symbols_menu_enabled", !menu_item_has(SYMBOLS_COMMAND, MF_GRAYED));
  // The text of one's own handed to the Japanese course, after the others.
  s.field("own_phrases", json_array(own_text_phrases().data(), static_cast<int>(own_text_phrases().size()),
                                    [](const own_text_phrase& p) {
                                      return "[" + json_string(sjis_to_utf8(p.text)) + "," +
                                             json_string(sjis_to_utf8(p.reading)) + "]";
                                    }));
  s.number("own_done", own_text_done());
  // The weak-key drill, after the others: its keys as per_key names them,
  // its text as the characters shown, and the cursor in it.
  const std::vector<int>& weak_keys = weak_drill_keys();
  s.field("weak_keys", json_array(weak_keys.data(), static_cast<int>(weak_keys.size()),
                                  [](int vk) { return key_json(vk); }));
  s.text("weak_text", sjis_to_utf8(weak_drill_text()));
  s.number("weak_cursor", weak_drill_cursor());
  // The line under the drawing as it reads now: a drill's count or result
  // in place of last_result while there is one.
  s.text("status_line", sjis_to_utf8(platform_test::status_shown()));
  return s.str();
}

// What was typed of a key or a kana: {"n":…,"miss":…,"mean_ms":…}.
template <typename Stat>
JsonObject typed_stat(const Stat& k) {
  JsonObject stat;
  stat.number("n", k.presses);
  stat.number("miss", k.misses);
  stat.field("mean_ms", k.timed == 0 ? "null" : json_number(static_cast<long>(k.total_ms / k.timed)));
  return stat;
}

// One run as the `records` command prints it; per_key and the confusions
// name the keys (A, ;, Space ...).
std::string record_json(const run_record& r) {
  JsonObject o;
  o.text("started", utc_timestamp(r.started));
  o.text("kind", run_kind_names[r.kind]);
  o.number("step", r.step);
  o.number("stage", r.stage);
  o.number("key_set", r.key_set);
  o.field("level", r.level == NO_LEVEL ? "null" : json_number(r.level));
  o.number("keys", r.keys);
  o.number("misses", r.misses);
  o.number("duration_ms", static_cast<long>(r.duration_ms));
  o.number("speed", r.speed);
  o.field("kana_per_minute", r.kana_per_minute == NO_KANA_SPEED ? "null" : json_number(r.kana_per_minute));
  o.boolean("passed", r.passed);
  o.boolean("finished", r.finished());
  o.text("ended", run_ending_names[r.ended]);
  std::string per_key = "{";
  for (int i = 0; i < r.key_count; ++i) {
    const run_key_stat& k = r.per_key[i];
    per_key += (i ? "," : "") + key_json(k.vk) + ":" + typed_stat(k).str();
  }
  o.field("per_key", per_key + "}");
  o.field("confusions", json_array(r.confusions, r.confusion_count, [](const run_confusion& c) {
            return "[" + key_json(c.asked) + "," + key_json(c.pressed) + "," + json_number(c.count) + "]";
          }));
  // The Japanese course's runs also name the kana typed.
  if (r.kind == RUN_JAPANESE) {
    std::string per_kana = "{";
    for (int i = 0; i < r.kana_count; ++i) {
      const run_kana_stat& k = r.per_kana[i];
      // and the keys its timed presses took
      JsonObject stat = typed_stat(k);
      stat.number("keys", k.keys);
      per_kana += (i ? "," : "") + json_string(kana_utf8(k.kana)) + ":" + stat.str();
    }
    o.field("per_kana", per_kana + "}");
  }
  o.field("source", r.source == SOURCE_NONE ? "null" : json_string(run_source_names[r.source]));
  return "{\"record\":" + o.str() + "}";
}

// Every run in the database, oldest first, after what has just ended.
void print_records() {
  commit_records();
  auto store = records_store::open(records_path(), nullptr);
  if (store == nullptr) return;
  store->for_each_run(true, [](const run_record& run) {
    print_line(record_json(run));
    return true;
  });
}

// ---------------------------------------------------------------------------
// 3. Script lines: words and numbers
// ---------------------------------------------------------------------------

// A script mistake: the runner stops with this message and status 2.
struct script_error {
  // Holds no position: main catches the error and puts the script's name and line number in front.
  std::string message;
};

struct script_line {
  int number;                      // 1-based, for messages
  std::string text;                // without the comment
  std::vector<std::string> words;  // split at blanks
};

script_line parse_line(int number, const std::string& raw) {
  // The first # cuts the line wherever it stands, in a type line or a file name too, so neither
  // can contain one. Without a # the whole line is kept.
  std::size_t comment = raw.find('#');
  script_line line{number, raw.substr(0, comment), {}};
  // A script with Windows line ends leaves a carriage return on each line, which a type line would
  // otherwise try to type.
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  // Blanks before a comment are layout, not text to type.
  if (comment != std::string::npos) {
    while (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == '\t')) line.text.pop_back();
  }
  std::istringstream words(line.text);
  for (std::string w; words >> w;) line.words.push_back(w);
  return line;
}

// Both limits are inclusive. The whole word must be a decimal number: "12x" is refused because
// strtol stops at the x.
long parse_number(const std::string& word, long low, long high) {
  // Strtol sets errno on overflow but never clears it, so an older ERANGE would make a good number
  // fail. For clock, whose limits are those of long itself, errno is the only sign of overflow.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 10);
  // An empty word needs its own test: strtol stops at once on the final NUL, which looks like a
  // number read to its end.
  if (word.empty() || *end != '\0' || errno == ERANGE || value < low || value > high) {
    throw script_error{"bad number '" + word + "' (expected " + std::to_string(low) + " to " +
                       std::to_string(high) + ")"};
  }
  return value;
}

void expect_words(const script_line& line, std::size_t low, std::size_t high) {
  // The command's own name is not an argument. The line must have at least one word, which
  // run_line makes sure of by skipping empty lines; otherwise the subtraction would wrap around.
  std::size_t n = line.words.size() - 1;
  if (n < low || n > high) {
    throw script_error{
        "'" + line.words[0] + "' takes " +
        (low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high)) +
        " argument(s), got " + std::to_string(n)};
  }
}

// ---------------------------------------------------------------------------
// 4. Commands
// ---------------------------------------------------------------------------

constexpr long MAX_KEY = 255;
constexpr long MAX_SIZE = 32767;
constexpr long MAX_SHOWN = 4096;  // logical pixels of a shown window
constexpr long MAX_TICKS = 1000000;
constexpr long MAX_WAIT_MS = 1000L * 60 * 60 * 24 * 365;
constexpr int STATS_WIDTH = 1100;
constexpr int STATS_HEIGHT = 820;
constexpr int TEXT_WINDOW_WIDTH = 960;
constexpr int TEXT_WINDOW_HEIGHT = 680;
constexpr int DEFAULT_WIDTH = 640;
constexpr int DEFAULT_HEIGHT = 480;

// Set only by settle and never cleared. From then on event sends nothing, tick stops and main
// reads no further line.
bool program_quit = false;
// Set by run_line before the first command that needs a window, and never cleared.
bool window_sized = false;
// Set once a show line has succeeded; size lines are refused from then on.
bool window_shown = false;

// Lets the program handle everything queued, paints included. Once the
// program has posted its quit message nothing more is run.
void settle() {
  if (program_quit) return;
  // A false result means the quit message was met.
  if (!platform_test::settle(dispatch_one)) program_quit = true;
}

// Each input event is settled before the next, as a person's keys would be.
void event(const std::function<void()>& send) {
  // The function runs before event returns, so a lambda may capture the caller's locals by
  // reference, as the show command does. After a quit it is not called at all, and whatever it
  // should have set keeps its old value.
  if (program_quit) return;
  send();
  settle();
}

// Two events, so the program handles and paints the key-down before the key-up comes. If the
// key-down makes the program quit, the key-up is not sent.
void press(int vk) {
  event([vk] { platform_test::key_down(vk); });
  event([vk] { platform_test::key_up(vk); });
}

int key_number(const std::string& word) {
  return static_cast<int>(parse_number(word, 0, MAX_KEY));
}

// The key that types a character of a `type` line: blank is Space, a
// lower-case letter its capital's key, anything else the practice key whose
// character it is.
int key_for_char(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  int vk = char_to_vk(c);
  if (vk == 0) throw script_error{std::string("no key types '") + c + "'"};
  return vk;
}

void run_type(const script_line& line) {
  // Works on the raw text because the word list has lost the number of blanks. One blank after the
  // command is the separator and the rest are typed: "type" followed by three blanks and an a
  // gives Space, Space, A. Blanks at the end of the line are typed too, unless a comment follows.
  std::string text = line.text.substr(line.text.find("type") + 4);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  std::vector<int> keys;
  for (char c : text) keys.push_back(key_for_char(c));  // check the whole line first
  for (int vk : keys) press(vk);
}

void run_dialog(const script_line& line) {
  const std::string& which = line.words[1];
  if (which == "keyset" && line.words.size() == 4) {
    int button = static_cast<int>(parse_number(line.words[2], 0, 65535));
    const std::string& close = line.words[3];
    if (close != "ok" && close != "cancel") throw script_error{"dialog keyset ends with ok or cancel"};
    platform_test::script_next_dialog({button, close == "ok" ? IDOK : IDCANCEL});
    event([] { platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND); });
  } else if (which == "version" && line.words.size() == 3 && line.words[2] == "ok") {
    platform_test::script_next_dialog({IDOK});
    event([] { platform_test::choose_menu_item(VERSION_COMMAND); });
  } else if (which == "export" && line.words.size() == 3) {
    platform_test::script_next_save_file(line.words[2] == "cancel" ? "" : line.words[2]);
    event([] { platform_test::choose_menu_item(EXPORT_RECORDS_COMMAND); });
  } else {
    throw script_error{
        "expected 'dialog keyset ID ok|cancel', 'dialog version ok' or 'dialog export FILE|cancel'"};
  }
}

// Chooses the course's menu item and starts its first run, as Space on its
// introduction would.
void run_course(const script_line& line) {
  const std::string& method = line.words[1];
  if (method != "romaji" && method != "kana") throw script_error{"expected 'course romaji' or 'course kana'"};
  int command = method == "romaji" ? JAPANESE_ROMAJI_COMMAND : JAPANESE_KANA_COMMAND;
  event([command] { platform_test::choose_menu_item(command); });
  if (current_step != JAPANESE_STEP) throw script_error{"the Japanese course is not open yet (Step below 5)"};
  press(KEY_SPACE);
}

// Reads FILE as the window of one's own texts does (the same split and
// readings, the phrases the method cannot type left out), hands it to the
// course and starts its first run as `course` does. A file refused, or a
// text with nothing to type, is told in a message box, as the window tells
// it, and nothing starts.
void run_own_text(const script_line& line) {
  const std::string& method = line.words[2];
  if (method != "romaji" && method != "kana") throw script_error{"expected 'owntext FILE romaji|kana'"};
  input_mode mode = method == "romaji" ? input_mode::romaji : input_mode::kana;
  auto tell = [](const std::string& utf8) {
    std::string text, caption;
    zv_sjis::utf8_to_sjis(utf8, text);
    zv_sjis::utf8_to_sjis(OWN_TEXT_TITLE, caption);
    event([&] { MessageBox(main_window, text.c_str(), caption.c_str(), MB_OK); });
  };
  text_file file = read_text_file(line.words[1]);
  if (file.problem != text_file_problem::none) return tell(text_file_message(file.problem));
  std::vector<own_text_phrase> phrases = phrases_for_course(mode, phrase_reader().read(file.utf8));
  if (phrases.empty()) return tell(nothing_to_type_message(mode));
  std::string name = phrases[0].text;
  hand_over_own_text(name, std::move(phrases));
  int command = own_text_command(mode);
  event([command] { platform_test::choose_menu_item(command); });
  if (current_step != JAPANESE_STEP) throw script_error{"the Japanese course is not open yet (Step below 5)"};
  press(KEY_SPACE);
}

// ---- the commands, one handler each ----

void run_size(const script_line& line) {
  if (window_shown) throw script_error{"the window is shown: its client size is the window's, no size line"};
  int w = static_cast<int>(parse_number(line.words[1], 0, MAX_SIZE));
  int h = static_cast<int>(parse_number(line.words[2], 0, MAX_SIZE));
  event([w, h] { platform_test::resize_client(w, h); });
}

void run_down(const script_line& line) {
  int vk = key_number(line.words[1]);
  event([vk] { platform_test::key_down(vk); });
}

void run_up(const script_line& line) {
  int vk = key_number(line.words[1]);
  event([vk] { platform_test::key_up(vk); });
}

void run_repeat(const script_line& line) {
  int vk = key_number(line.words[1]);
  event([vk] { platform_test::key_down(vk, true); });
}

void run_key(const script_line& line) {
  press(key_number(line.words[1]));
}

void run_ctrl(const script_line& line) {
  int vk = key_number(line.words[1]);
  event([] { platform_test::key_down(VK_CONTROL); });
  press(vk);
  event([] { platform_test::key_up(VK_CONTROL); });
}

void run_menu(const script_line& line) {
  int command = static_cast<int>(parse_number(line.words[1], 0, 65535));
  event([command] { platform_test::choose_menu_item(command); });
}

void run_smooth(const script_line& line) {
  const std::string& value = line.words[1];
  if (value != "on" && value != "off") throw script_error{"smooth takes on or off, not '" + value + "'"};
  event([on = value == "on"] { set_smooth_drawing(on); });
}

void run_posted_command(const script_line& line) {
  WPARAM command = static_cast<WPARAM>(parse_number(line.words[1], 0, 65535));
  event([command] { PostMessage(main_window, WM_COMMAND, command, 0); });
}

void run_quit(const script_line& line) {
  int code = static_cast<int>(parse_number(line.words[1], 0, 255));
  event([code] { PostQuitMessage(code); });
}

void run_tick(const script_line& line) {
  long n = line.words.size() == 2 ? parse_number(line.words[1], 0, MAX_TICKS) : 1;
  for (long i = 0; i < n && !program_quit && platform_test::timer_is_running(); ++i) {
    event([] { platform_test::fire_timer(); });
  }
}

void run_clock(const script_line& line) {
  platform_test::set_clock(parse_number(line.words[1], LONG_MIN, LONG_MAX));
}

void run_wait(const script_line& line) {
  platform_test::advance_clock(parse_number(line.words[1], 0, MAX_WAIT_MS));
}

void run_show(const script_line& line) {
  int w = static_cast<int>(parse_number(line.words[1], 1, MAX_SHOWN));
  int h = static_cast<int>(parse_number(line.words[2], 1, MAX_SHOWN));
  bool shown = false;
  event([w, h, &shown] { shown = platform_test::show_window(w, h); });
  if (!shown) throw script_error{"the window cannot be shown with a client area of that size"};
  window_shown = true;
}

void write_picture(const script_line& line, bool (*save)(const std::string& path)) {
  if (!save(line.words[1])) throw script_error{"cannot write " + line.words[1]};
}

void run_window_picture(const script_line& line) {
  write_picture(line, platform_test::save_window_png);
}

void run_shot(const script_line& line) {
  write_picture(line, platform_test::save_client_png);
}

void run_state(const script_line&) {
  print_line(state_line());
}

void run_records(const script_line&) {
  print_records();
}

void run_stats(const script_line& line) {
  if (line.words.size() == 3) throw script_error{"'stats' takes a file, or a file, a width and a height"};
  int w = line.words.size() == 4 ? static_cast<int>(parse_number(line.words[2], 200, MAX_SIZE)) : STATS_WIDTH;
  int h =
      line.words.size() == 4 ? static_cast<int>(parse_number(line.words[3], 200, MAX_SIZE)) : STATS_HEIGHT;
  commit_records();
  int least_w = 0, least_h = 0;
  statistics_minimum_size(records_path(), platform_time(), &least_w, &least_h);
  if (w < least_w || h < least_h)
    throw script_error{"the statistics window cannot be drawn at " + std::to_string(w) + " x " +
                       std::to_string(h) + ": it needs at least " + std::to_string(least_w) + " x " +
                       std::to_string(least_h)};
  if (!save_statistics_picture(records_path(), platform_time(), line.words[1], w, h))
    throw script_error{"cannot write " + line.words[1]};
}

// ---- the table of commands ----

// What a command needs of the window before it runs: most need the first
// size message (a 640 x 480 client area unless a size or show line came
// first); size and show make it themselves; setting the clock needs no
// window, so a script may seed the generator first, and smooth drawing
// chosen before the first size message is in force for the first paint.
enum class needs { sized_window, own_size, nothing };

constexpr std::size_t ANY_COUNT = ~std::size_t{0};

struct runner_command {
  const char* name;
  std::size_t low, high;  // its arguments; a type line takes the rest of the line
  void (*run)(const script_line& line);
  needs window = needs::sized_window;
};

// The window of one's own texts with TEXTFILE opened and read in it, drawn
// offscreen at W x H (default 960 x 680) into a PNG.
void run_text_window(const script_line& line) {
  if (line.words.size() == 4)
    throw script_error{"'textwindow' takes a text file and a PNG, and a width and a height"};
  int w = line.words.size() == 5 ? static_cast<int>(parse_number(line.words[3], 200, MAX_SIZE))
                                 : TEXT_WINDOW_WIDTH;
  int h = line.words.size() == 5 ? static_cast<int>(parse_number(line.words[4], 200, MAX_SIZE))
                                 : TEXT_WINDOW_HEIGHT;
  event([&] {
    own_text_open_file(line.words[1]);
    own_text_wait();
  });
  if (!save_own_text_picture(line.words[2], w, h)) throw script_error{"cannot write " + line.words[2]};
}

constexpr runner_command runner_commands[] = {
    {"size", 2, 2, run_size, needs::own_size},
    {"down", 1, 1, run_down},
    {"up", 1, 1, run_up},
    {"key", 1, 1, run_key},
    {"repeat", 1, 1, run_repeat},
    {"type", 0, ANY_COUNT, run_type},
    {"ctrl", 1, 1, run_ctrl},
    {"menu", 1, 1, run_menu},
    {"command", 1, 1, run_posted_command},
    {"quit", 1, 1, run_quit},
    {"tick", 0, 1, run_tick},
    {"clock", 1, 1, run_clock, needs::nothing},
    {"wait", 1, 1, run_wait, needs::nothing},
    {"dialog", 2, 3, run_dialog},
    {"shot", 1, 1, run_shot},
    {"state", 0, 0, run_state},
    {"records", 0, 0, run_records},
    {"course", 1, 1, run_course},
    {"owntext", 2, 2, run_own_text},
    {"textwindow", 2, 4, run_text_window},
    {"smooth", 1, 1, run_smooth, needs::nothing},
    {"stats", 1, 3, run_stats},
    {"show", 2, 2, run_show, needs::own_size},
    {"window", 1, 1, run_window_picture},
};

const runner_command* find_command(const std::string& name) {
  for (const runner_command& command : runner_commands)
    if (name == command.name) return &command;
  return nullptr;
}

bool is_known_command(const std::string& name) {
  return find_command(name) != nullptr;
}

void run_line(const script_line& line) {
  if (line.words.empty()) return;
  const std::string& name = line.words[0];
  if (!is_known_command(name)) throw script_error{"unknown command '" + name + "'"};
  const runner_command& command = *find_command(name);
  if (command.high != ANY_COUNT) expect_words(line, command.low, command.high);
  if (command.window == needs::sized_window && !window_sized) {
    event([] { platform_test::resize_client(DEFAULT_WIDTH, DEFAULT_HEIGHT); });
  }
  if (command.window != needs::nothing) window_sized = true;
  command.run(line);
}

// ---------------------------------------------------------------------------
// 5. main
// ---------------------------------------------------------------------------

constexpr int STATUS_SCRIPT_ERROR = 2;

// Wrong arguments give the same status 2 as a script mistake.
int usage() {
  std::fputs("usage: zorvanta-replay [--config-dir DIR] [--data-dir DIR] SCRIPT\n", stderr);
  return STATUS_SCRIPT_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  keep_running_past_file_size_limit();
  std::string config_dir;
  std::string data_dir;
  std::string script_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--config-dir" && i + 1 < argc) {
      config_dir = argv[++i];
    } else if (arg == "--data-dir" && i + 1 < argc) {
      data_dir = argv[++i];
    } else if (script_path.empty() && !arg.empty() && arg[0] != '-') {
      script_path = arg;
    } else {
      return usage();
    }
  }
  if (script_path.empty()) return usage();
  std::ifstream script(script_path);
  if (!script) {
    std::fprintf(stderr, "zorvanta-replay: cannot read %s\n", script_path.c_str());
    return STATUS_SCRIPT_ERROR;
  }

  platform_init_headless(argc, argv);
  if (!config_dir.empty()) platform_test::set_config_dir(config_dir);
  // Without --data-dir the records go beside the settings.
  if (!data_dir.empty()) platform_test::set_data_dir(data_dir);
  platform_test::on_message_box(print_message_box);
  statistics_window = statistics_hooks();
  own_text_window = own_text_hooks();

  int started = app_start(CreateInstance(&zorvanta_resources), nullptr, SW_SHOWNORMAL);
  if (started != GO_ON_TO_LOOP) return started;
  settle();

  // Each line is run as it is read, so a script may also come through a
  // pipe, a line at a time.
  int number = 0;
  for (std::string raw; !program_quit && std::getline(script, raw);) {
    number += 1;
    try {
      run_line(parse_line(number, raw));
    } catch (const script_error& error) {
      std::fprintf(stderr, "zorvanta-replay: %s:%d: %s\n", script_path.c_str(), number,
                   error.message.c_str());
      return STATUS_SCRIPT_ERROR;
    }
  }
  // The status is the program's own, as WinMain's would be: the exit code of
  // its quit message when it quit by itself (the menu's Exit and the
  // window's close give 0); 0 when the script ends with the program running.
  app_shutdown();
  return program_quit ? platform_test::quit_code() : 0;
}
