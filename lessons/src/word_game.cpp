// Step 5: the word game. Each run shows a text of random words in three
// lines; typing it through measures the speed and the miss rate against the
// target of the level, and a run that reaches it moves up one level.
//
// Sections:
//   1. State, level targets, result messages and the built-in words
//   2. The word list: loading "words.txt" and cutting it into entries
//   3. Building a run's text and walking it
//   4. Drawing: statistics, text lines and the three screens
//   5. The end of a run
//   6. The step handler: what each event does in each state
#include "lessons/word_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/drill_records.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "resources/ids.h"
#include "screen/metrics.h"

// ---------------------------------------------------------------------------
// 1. State, level targets, result messages and the built-in words
// ---------------------------------------------------------------------------

word_game_state word_game;

const int level_targets[11] = {60, 80, 100, 120, 150, 180, 210, 240, 270, 300, 360};
const level_ladder game_ladder = {level_targets, TOP_LEVEL};

// clang-format off
const char builtin_words[BUILTIN_WORDS_LENGTH + 1] =
    "all\r\n" "and\r\n" "apple\r\n" "are\r\n" "at\r\n" "baby\r\n" "big\r\n" "bird\r\n" "blue\r\n" "buy\r\n"
    "by\r\n" "can\r\n" "candy\r\n" "child\r\n" "coffee\r\n" "color\r\n" "come\r\n" "cool\r\n" "cut\r\n"
    "day\r\n" "display\r\n" "do\r\n" "does\r\n" "dog\r\n" "down\r\n" "ear\r\n" "easy\r\n" "eat\r\n" "egg\r\n"
    "end\r\n" "English\r\n" "error\r\n" "exit\r\n" "eye\r\n" "feel\r\n" "find\r\n" "fish\r\n" "flower\r\n"
    "fly\r\n" "for\r\n" "from\r\n" "game\r\n" "get\r\n" "give\r\n" "go\r\n" "good\r\n" "great\r\n" "green\r\n"
    "ground\r\n" "have\r\n" "head\r\n" "here\r\n" "holy\r\n" "home\r\n" "hot\r\n" "I\r\n" "ice\r\n" "idea\r\n"
    "in\r\n" "index\r\n" "information\r\n" "input\r\n" "is\r\n" "Japan\r\n" "job\r\n" "join\r\n" "joy\r\n"
    "just\r\n" "keep\r\n" "key\r\n" "kind\r\n" "kingdom\r\n" "know\r\n" "large\r\n" "like\r\n" "live\r\n"
    "local\r\n" "look\r\n" "love\r\n" "many\r\n" "may\r\n" "me\r\n" "middle\r\n" "move\r\n" "music\r\n"
    "name\r\n" "need\r\n" "new\r\n" "night\r\n" "no\r\n" "not\r\n" "note\r\n" "old\r\n" "on\r\n" "one\r\n"
    "or\r\n" "over\r\n" "paint\r\n" "paper\r\n" "park\r\n" "pay\r\n" "pen\r\n" "piano\r\n" "play\r\n"
    "please\r\n" "pretty\r\n" "put\r\n" "queen\r\n" "quick\r\n" "rain\r\n" "read\r\n" "real\r\n" "red\r\n"
    "reset\r\n" "right\r\n" "river\r\n" "road\r\n" "run\r\n" "safe\r\n" "say\r\n" "sea\r\n" "see\r\n"
    "sell\r\n" "signal\r\n" "sing\r\n" "sky\r\n" "some\r\n" "soon\r\n" "sorry\r\n" "spring\r\n" "summer\r\n"
    "take\r\n" "tell\r\n" "thank\r\n" "the\r\n" "time\r\n" "to\r\n" "today\r\n" "tomorrow\r\n" "tree\r\n"
    "two\r\n" "under\r\n" "up\r\n" "use\r\n" "value\r\n" "view\r\n" "visit\r\n" "what\r\n" "wind\r\n"
    "window\r\n" "winter\r\n" "with\r\n" "yes\r\n" "you\r\n" "zoo\r\n";
// clang-format on

namespace {

constexpr int TEXT_SIZE = sizeof game_text;  // the text and its terminator
constexpr int LINE_LENGTH = 40;
constexpr int TEXT_LINES = 3;

const char* const result_messages[5] = {
    SJ("ミスが多すぎます！！\n\nもっと正確にタイプしてください\n\n\nもう一度トライしましょう\nSpaceキーを押し"
       "てください"),
    SJ("\nもっと速くタイプできるように\n\n頑張ってください\n\n\nもう一度トライしましょう\nSpaceキーを押してく"
       "ださい"),
    SJ("\nおめでとうございます！目標達成です！！\n\n次のレベルに進みます\n\n次の目標は毎分 %d "
       "字です。\n\nSpaceキーを押して練習を始めてください"),
    SJ("\n最高レベルをクリアしました！！\n\nすばらしいタイピングです\n\nこの後はレベルアップはありませんが\nS"
       "pace"
       "キーを押して練習を続けることができます"),
    SJ("\n\nSpaceキーを押すと、練習を続けます"),
};

// ---------------------------------------------------------------------------
// 2. The word list
// ---------------------------------------------------------------------------

// Cuts the n bytes of word_buffer into entries, one a line. A line ends at
// LF, CR LF or a lone CR, since word lists come from every kind of editor;
// blanks at either end of a line are dropped, blanks inside it stay. A line
// of 120 characters or more could never stand in a text, so it is left out
// rather than stopping every text that draws it. Lines beyond the table's
// room are ignored.
void split_word_list(int n) {
  word_count = 0;
  int p = 0;
  for (int line = 0; p < n && line < WORD_TABLE_SIZE; ++line) {
    int start = p;
    while (p < n && word_buffer[p] != '\r' && word_buffer[p] != '\n') ++p;
    int next = p;
    if (p < n) next = (word_buffer[p] == '\r' && p + 1 < n && word_buffer[p + 1] == '\n') ? p + 2 : p + 1;

    int end = p;
    while (end > start && word_buffer[end - 1] == ' ') --end;
    word_buffer[end] = '\0';
    while (word_buffer[start] == ' ') ++start;

    if (std::strlen(word_buffer + start) < TEXT_SIZE) word_table[word_count++] = word_buffer + start;
    p = next;
  }
}

bool has_typable_entry() {
  for (int k = 0; k < word_count; ++k) {
    if (word_table[k][0] != '\0') return true;
  }
  return false;
}

// Upper-cases the list (trail bytes of double-byte characters stay as they
// are) and cuts it into entries.
void prepare_word_list(int n) {
  word_buffer[n] = '\0';
  AnsiUpperBuff(word_buffer, static_cast<UINT>(n));
  split_word_list(n);
}

// A list saved as UTF-8, as every Linux editor writes it, becomes Shift-JIS,
// the code page of every text of the program: a byte-order mark goes, and a
// line holding a character Shift-JIS has not is left empty. A list in
// Shift-JIS stays as it is: its kana and kanji are almost never well-formed
// UTF-8. Returns the new length, which is never more than the old.
int utf8_words_to_sjis(int n) {
  std::string_view bytes(word_buffer, static_cast<size_t>(n));
  bytes = zv_sjis::without_utf8_bom(bytes);
  if (!zv_sjis::is_utf8(bytes)) return n;
  std::string out;
  while (!bytes.empty()) {
    size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
    size_t next = std::min(bytes.find_first_not_of("\r\n", end), bytes.size());
    std::string line;
    if (zv_sjis::utf8_to_sjis(bytes.substr(0, end), line)) out += line;
    out += bytes.substr(end, next - end);
    bytes.remove_prefix(next);
  }
  std::memcpy(word_buffer, out.data(), out.size());
  return static_cast<int>(out.size());
}

// Only the first WORD_BUFFER_SIZE bytes are read, and of them the lines
// that end there: a line the limit cuts would be a broken word (or half a
// character). The byte after the limit tells: the file ends there, or a
// line end follows, and the last line is whole. Returns the bytes kept.
int whole_lines(int n) {
  if (n < WORD_BUFFER_SIZE) return n;
  char next = '\0';
  if (_lread(words_file, &next, 1) != 1 || next == '\r' || next == '\n') return n;
  while (n > 0 && word_buffer[n - 1] != '\r' && word_buffer[n - 1] != '\n') --n;
  return n;
}

void use_builtin_words() {
  std::memcpy(word_buffer, builtin_words, sizeof builtin_words);
  prepare_word_list(BUILTIN_WORDS_LENGTH);
}

// The list is loaded once; the file stays open until close_word_list. A
// file that cannot be read, or that leaves no entry to type, gives way to
// the built-in words, so that a text can always be built.
void load_word_list() {
  words_file = _lopen("words.txt", OF_READ);
  if (words_file == HFILE_ERROR) {
    use_builtin_words();
    return;
  }
  UINT n = _lread(words_file, word_buffer, WORD_BUFFER_SIZE);
  if (n == 0xFFFFFFFFu || n > static_cast<UINT>(WORD_BUFFER_SIZE)) {
    MessageBox(nullptr, "can't read words", "Warning", MB_OK);
    use_builtin_words();
    return;
  }
  prepare_word_list(utf8_words_to_sjis(whole_lines(static_cast<int>(n))));
  if (!has_typable_entry()) use_builtin_words();
}

// ---------------------------------------------------------------------------
// 3. Building a run's text and walking it
// ---------------------------------------------------------------------------

// Words drawn at random, one blank after each, until the first one that
// does not fit; the blank after the last word becomes the terminator. The
// list always holds an entry shorter than the buffer, so at least one word
// goes in.
void build_game_text() {
  platform_srand(static_cast<unsigned>(platform_time() & 0xFFFF));
  int placed = 0;
  for (;;) {
    const char* word = word_table[static_cast<long>(word_count) * platform_rand() / 32768];
    int length = static_cast<int>(std::strlen(word));
    if (placed + length >= TEXT_SIZE) break;
    if (length == 0) continue;
    std::memcpy(game_text + placed, word, length);
    game_text[placed + length] = ' ';
    placed += length + 1;
  }
  game_text[placed - 1] = '\0';
  text_cursor = 0;
}

}  // namespace

void read_words() {
  if (words_file == 0) load_word_list();
  build_game_text();
}

void close_word_list() {
  if (words_file != 0 && words_file != HFILE_ERROR) _lclose(words_file);
  words_file = 0;
}

// The terminator never matches, whatever a key's character is, so the
// cursor never passes the end of the text.
bool text_key_matches(int key) {
  return game_text[text_cursor] != '\0' && vk_to_char(key) == game_text[text_cursor];
}

bool advance_text() {
  if (game_text[text_cursor] != '\0') text_cursor += 1;
  return game_text[text_cursor] == '\0';
}

// Each run is one record; going anywhere else leaves the run still open.
void start_run(HDC surface, int new_state) {
  record_leave();
  if (new_state == GAME_RUNNING) {
    read_words();
    remaining_seconds = 0;
    run_misses = 0;
    run_keystrokes = 0;
    start_timer(1000);
    record_start({RUN_GAME, WORD_GAME_STEP, 0, level, practice_key_set});
    remember_practised(STEPS_PRACTISED);
  }
  invalidate_all(surface);
}

// ---------------------------------------------------------------------------
// 4. Drawing
// ---------------------------------------------------------------------------

namespace {

void draw_number(HDC surface, int x, int y, int value) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  TextOut(surface, x, y, digits, n);
}

void draw_level_title(HDC surface, int shown_level) {
  char title[64];
  format_level_title(title, sizeof title, game_ladder, shown_level);
  draw_title(surface, title);
}

int char_advance(HDC surface, char c) {
  ABC widths{};
  UINT code = static_cast<unsigned char>(c);
  GetCharABCWidths(surface, code, code, &widths);
  return widths.abcA + static_cast<int>(widths.abcB) + widths.abcC;
}

// The elapsed seconds and the miss count, in the blanks before "秒" and
// "回". There is room for two digits from 4.5 key widths; a longer number
// (a slow beginner's run takes over 100 seconds) starts one digit further
// left for each digit beyond two, so that its cells never cover the kanji.
int count_x(HDC surface, int value) {
  int digits = 1;
  for (int rest = value / 10; rest != 0; rest /= 10) ++digits;
  int x = key_width * 9 / 2;
  if (digits > 2) x -= (digits - 2) * char_advance(surface, '0');
  return x;
}

void draw_count(HDC surface, int y, int value) {
  draw_number(surface, count_x(surface, value), y, value);
}

}  // namespace

// ---- the level ladder, shared with the Japanese course ----

void format_level(char* text, int size, const level_ladder& ladder, int level) {
  if (level > ladder.top_level) {
    std::snprintf(text, static_cast<std::size_t>(size), "%s", SJ("レベル MAX"));
  } else {
    std::snprintf(text, static_cast<std::size_t>(size), SJ("レベル %d"), level);
  }
}

void format_level_title(char* title, int size, const level_ladder& ladder, int shown_level) {
  char level[32];
  format_level(level, sizeof level, ladder, shown_level);
  if (shown_level > ladder.top_level) {
    std::snprintf(title, static_cast<std::size_t>(size), SJ("%s --- 目標:無限"), level);
  } else {
    std::snprintf(title, static_cast<std::size_t>(size), SJ("%s --- 目標:毎分 %d 字"), level,
                  ladder.targets[shown_level]);
  }
}

int judge_run(const level_ladder& ladder, int run_level, int speed, int miss_rate) {
  if (run_level > ladder.top_level) return RESULT_MAX_LEVEL;
  if (miss_rate > 10) return RESULT_TOO_MANY_MISSES;
  if (speed < ladder.targets[run_level]) return RESULT_TOO_SLOW;
  return run_level == ladder.top_level ? RESULT_TOP_CLEARED : RESULT_LEVEL_UP;
}

bool is_level_up(int kind) {
  return kind == RESULT_LEVEL_UP || kind == RESULT_TOP_CLEARED;
}

// A run reaches its level's target; above the top, where there is none, a
// run as accurate as a pass must be.
bool run_passed(int kind, int miss_rate) {
  return kind == RESULT_MAX_LEVEL ? miss_rate <= 10 : is_level_up(kind);
}

// The title names the level just cleared after a level-up, the level being
// played otherwise.
int result_title_level(int kind, int level_now) {
  return is_level_up(kind) ? level_now - 1 : level_now;
}

void draw_result_message(HDC surface, const level_ladder& ladder, int kind, int level_now) {
  char message[256];
  if (kind == RESULT_LEVEL_UP) {
    std::snprintf(message, sizeof message, result_messages[RESULT_LEVEL_UP], ladder.targets[level_now]);
  } else {
    std::snprintf(message, sizeof message, "%s", result_messages[kind]);
  }
  HFONT displaced = SelectObject(surface, medium_kana_font);
  SetTextColor(surface, DARK_BLUE);
  RECT area{key_width, 5 * row_height, client_width - key_width, client_height - row_height};
  DrawText(surface, message, -1, &area, DT_CENTER);
  SelectObject(surface, displaced);
}

int speed_now() {
  return text_cursor * 60 / remaining_seconds;
}

void draw_stats(HDC surface) {
  HFONT displaced = SelectObject(surface, medium_kana_font);
  SetTextColor(surface, CAPTION_RED);
  const char* time_label = SJ("経過時間:    秒      タイプスピード:     文字/分");
  const char* miss_label = SJ("ミス回数:    回          ミス率:     %");
  int time_y = row_height * 3 / 2;
  int miss_y = row_height * 3;
  TextOut(surface, key_width, time_y, time_label, static_cast<int>(std::strlen(time_label)));
  TextOut(surface, key_width, miss_y, miss_label, static_cast<int>(std::strlen(miss_label)));

  draw_count(surface, time_y, remaining_seconds);
  if (remaining_seconds != 0) {
    run_speed = speed_now();
    draw_number(surface, 13 * key_width, time_y, run_speed);
  }
  draw_count(surface, miss_y, run_misses);
  if (run_keystrokes != 0) {
    run_miss_rate = static_cast<int>(static_cast<long>(run_misses) * 100 / run_keystrokes);
    draw_number(surface, 12 * key_width, miss_y, run_miss_rate);
  }
  SelectObject(surface, displaced);
}

namespace {

// The progress lines from place `first` of the text on: for each line that
// holds a place from `first` up to the cursor, its places from there (or
// from the line's start) and its two blanks, as draw_text_lines draws them.
// Every character is a cell of its own (OPAQUE), so the lines come out as a
// whole redraw leaves them: a key redraws from the place before the one it
// changed, whose cell also takes away what a glyph changed there may have
// left over its edge.
void draw_progress_from(HDC surface, int first, int wrong_key) {
  const int left = 2 * key_width;
  SetTextColor(surface, DARK_BLUE);
  for (int k = 0; k < TEXT_LINES; ++k) {
    const int line_start = LINE_LENGTH * k;
    const int line_end = line_start + LINE_LENGTH;  // exclusive
    // A line wholly before `first` stays as it is; places past the cursor
    // draw nothing, and a line that begins past it has nothing to show.
    if (line_end <= first) continue;
    if (line_start > text_cursor) break;
    const int y = (2 * k + 5) * row_height + row_height * 2 / 3;
    int advance = 0;
    for (int i = line_start; i < line_end && i <= text_cursor; ++i) {
      char shown = '_';
      if (i < text_cursor) {
        shown = game_text[i];
      } else if (wrong_key != 0) {
        shown = practice_char(practice_index(wrong_key));
        SetTextColor(surface, CAPTION_RED);
      }
      if (i >= first) TextOut(surface, left + advance, y, &shown, 1);
      advance += char_advance(surface, shown);
    }
    TextOut(surface, left + advance, y, "  ", 2);
  }
}

// What a key changes of the progress: the place at the cursor before the
// key, and the one after it when the key matched.
void draw_progress_of_key(HDC surface, int changed_place, int wrong_key) {
  HFONT displaced = SelectObject(surface, medium_fixed_font);
  draw_progress_from(surface, changed_place > 0 ? changed_place - 1 : 0, wrong_key);
  SelectObject(surface, displaced);
}

// The longest numbers the statistics show: a speed of 120 characters in a
// second is 7200 a minute, a miss rate 100 %.
constexpr int SPEED_DIGITS = 4;
constexpr int RATE_DIGITS = 3;

// The statistics a key or a tick may change: a tick, the elapsed seconds
// and the speed; a miss, the speed (the cursor may have moved since the
// last repaint), the miss count and the miss rate. Each number is asked to
// be repainted over the cells it may take, one more cell at its right for
// what a glyph may leave over its edge: a count from where its new length
// makes it begin (it only grows, and a longer one begins further left) to
// the end of two digits, a speed or a rate over their longest. The paint
// draws everything clipped to that, so what it leaves is what a repaint of
// the whole text area would, and a miss puts a few digits on the screen,
// not two lines.
void invalidate_stats(HDC surface, bool miss) {
  HFONT displaced = SelectObject(surface, medium_kana_font);
  const int advance = char_advance(surface, '0');
  const int height = 2 * row_height / 3;  // the cells of medium_kana_font
  const int time_y = row_height * 3 / 2, miss_y = row_height * 3;
  const int count_end = key_width * 9 / 2 + 3 * advance;
  auto number = [&](int x, int y, int end) { invalidate_rectangle(x, y, end, y + height); };
  number(13 * key_width, time_y, 13 * key_width + (SPEED_DIGITS + 1) * advance);
  if (miss) {
    number(count_x(surface, run_misses), miss_y, count_end);
    number(12 * key_width, miss_y, 12 * key_width + (RATE_DIGITS + 1) * advance);
  } else {
    number(count_x(surface, remaining_seconds), time_y, count_end);
  }
  SelectObject(surface, displaced);
}

}  // namespace

void draw_text_lines(HDC surface, int wrong_key) {
  HFONT displaced = SelectObject(surface, medium_fixed_font);
  SetTextColor(surface, DARK_BLUE);
  int length = static_cast<int>(std::strlen(game_text));
  int left = 2 * key_width;
  for (int k = 0; k < TEXT_LINES; ++k) {
    int start = LINE_LENGTH * k;
    int count = length - start < LINE_LENGTH ? length - start : LINE_LENGTH;
    if (count > 0) TextOut(surface, left, (2 * k + 5) * row_height, game_text + start, count);
  }
  // Under each line, what has been typed and, at the cursor, "_" or the
  // wrong key in red.
  draw_progress_from(surface, 0, wrong_key);
  SelectObject(surface, displaced);
}

namespace {

void paint_intro(HDC surface, int) {
  draw_title(surface, SJ("ゾルヴァンタ！"));
  draw_centered_lines(
      surface, SJ("\n\nそれではタイプのスピードを上げる練習をしましょう\n 表示された文字列をタイプしてくだ"
                  "さい\n Spaceキーを押すと練習をスタートします\n\n\n"));
}

void paint_running(HDC surface, int) {
  draw_level_title(surface, level);
  draw_stats(surface);
  draw_text_lines(surface, 0);
}

void paint_result(HDC surface, int) {
  draw_level_title(surface, result_title_level(result_kind, level));
  draw_stats(surface);
  draw_result_message(surface, game_ladder, result_kind, level);
}

// ---------------------------------------------------------------------------
// 5. The end of a run
// ---------------------------------------------------------------------------

// Decided on the speed and miss rate of the statistics' last repaint.
void end_run(HDC surface) {
  stop_timer();
  result_kind = judge_run(game_ladder, level, run_speed, run_miss_rate);
  // The speed recorded is the one the decision took, so that the record and
  // the result line agree with 合格 or 不合格.
  record_end(RUN_TYPED, run_passed(result_kind, run_miss_rate), run_speed);
  if (is_level_up(result_kind)) {
    level += 1;
    write_setting_number("Level", level);
  }
  game_state = GAME_RESULT;
  start_run(surface, GAME_RESULT);
}

// ---------------------------------------------------------------------------
// 6. The step handler
// ---------------------------------------------------------------------------

// Every key-down counts as a keystroke, Shift and keys that type nothing
// included; the shift state plays no part in the match.
void type_key(HDC surface, int key) {
  run_keystrokes += 1;
  int asked = char_to_vk(game_text[text_cursor]);
  record_key(asked, recorded_key(key, asked));
  const int place = text_cursor;
  if (text_key_matches(key)) {
    if (advance_text()) {
      end_run(surface);
    } else {
      draw_progress_of_key(surface, place, 0);
    }
    return;
  }
  run_misses += 1;
  draw_progress_of_key(surface, place, key);
  invalidate_stats(surface, true);
}

void enter_state(HDC surface, int state) {
  game_state = state;
  start_run(surface, state);
}

void show_intro(HDC surface, int) {
  enter_state(surface, GAME_INTRO);
}
void begin_run(HDC surface, int) {
  enter_state(surface, GAME_RUNNING);
}
void begin_run_on_space(HDC surface, int key) {
  if (key == KEY_SPACE) begin_run(surface, key);
}
void restart_state(HDC surface, int) {
  start_run(surface, game_state);
}
void leave_backwards(HDC, int) {
  prev_step();
}
void abandon_run(HDC surface, int key) {
  stop_timer();
  show_intro(surface, key);
}
void count_second(HDC surface, int) {
  remaining_seconds += 1;
  invalidate_stats(surface, false);
}

using game_action = void (*)(HDC surface, int key);

struct game_event {
  int event;
  game_action in_state[3];  // introduction, running, result
};

constexpr game_event game_events[] = {
    {EV_PAINT, {paint_intro, paint_running, paint_result}},
    {EV_KEYDOWN, {begin_run_on_space, type_key, begin_run_on_space}},
    {EV_TIMER, {count_second, count_second, count_second}},
    {EV_START, {show_intro, show_intro, show_intro}},
    {EV_START_LAST, {begin_run, begin_run, begin_run}},
    {EV_NEXT, {begin_run, begin_run, begin_run}},
    {EV_PREV, {leave_backwards, abandon_run, begin_run}},
    {EV_KEYSET_CHANGED, {restart_state, restart_state, restart_state}},
};

}  // namespace

void word_game_step(HDC surface, int event, int key) {
  for (const game_event& row : game_events) {
    if (row.event == event) {
      row.in_state[game_state](surface, key);
      return;
    }
  }
}

void reset_word_game_state() {
  close_word_list();
  word_game = word_game_state{};
}
