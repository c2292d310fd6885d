// The Japanese course (step 7): words and phrases typed by romaji input or by
// JIS kana input. One source for both methods: what differs between them
// (the tables, the readings' form, the keys' legends) lives in kana/.
//
// Sections:
//   1. State, levels and texts
//   2. The words a run draws from
//   3. A run: its phrases, the guide on the keyboard, the keys typed
//   4. Drawing: the texts above the keyboard and the three screens
//   5. The step handler
#include "lessons/japanese.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "kana/keystrokes.h"
#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/japanese_words.h"
#include "lessons/own_text.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "practice/timer.h"
#include "records/recorder.h"
#include "records/weak_keys.h"
#include "resources/ids.h"
#include "screen/metrics.h"

// ---------------------------------------------------------------------------
// 1. State, levels and texts
// ---------------------------------------------------------------------------

japanese_course ja;

const int japanese_level_targets[JAPANESE_TOP_LEVEL + 1] = {30, 35, 40, 50, 60, 70, 80, 90, 105, 120};
const level_ladder japanese_ladder = {japanese_level_targets, JAPANESE_TOP_LEVEL};

namespace {

constexpr unsigned TICK_MILLISECONDS = 1000;
constexpr COLORREF TYPED_GREY = 0x00808080;
constexpr int ALL_ROWS = ROW_NUMBER | ROW_UPPER | ROW_HOME | ROW_LOWER;

// What differs between the two methods on the screen.
struct method_texts {
  int command;         // the menu item, whose text names the course
  const char* method;  // the input method alone
  const char* intro;
  const char* own_text_intro;  // on a text of one's own: its name, its phrases, the first of the run
};

const method_texts methods[JAPANESE_METHODS] = {
    {JAPANESE_ROMAJI_COMMAND, SJ("ローマ字入力"),
     SJ("\n\nローマ字入力で、日本語の単語と短い文を打つ練習をしましょう\n"
        "表示された読みを、その下のローマ字の通りにタイプしてください\n"
        "「し」は shi でも si でも打てます。打った書き方に案内が合わせます\n"
        "Spaceキーを押すと練習をスタートします\n\n\n"),
     SJ("\n\n自分の文章を、ローマ字入力で打つ練習をしましょう\n"
        "「%s」の %d 文を、%d 文目から文章の順に打ちます\n"
        "表示された読みを、その下のローマ字の通りにタイプしてください\n"
        "Spaceキーを押すと練習をスタートします\n\n\n")},
    {JAPANESE_KANA_COMMAND, SJ("かな入力"),
     SJ("\n\nかな入力で、日本語の単語と短い文を打つ練習をしましょう\n"
        "表示された読みを、キーに書かれたかなの通りにタイプしてください\n"
        "濁点と半濁点は、かなの後に ゛ と ゜ のキーを押します\n"
        "小さい「ゃ」や「っ」は Shiftキーを押しながら打ちます\n"
        "Spaceキーを押すと練習をスタートします\n\n\n"),
     SJ("\n\n自分の文章を、かな入力で打つ練習をしましょう\n"
        "「%s」の %d 文を、%d 文目から文章の順に打ちます\n"
        "表示された読みを、キーに書かれたかなの通りにタイプしてください\n"
        "Spaceキーを押すと練習をスタートします\n\n\n")},
};

int method_index(input_mode mode) {
  return mode == input_mode::kana ? 1 : 0;
}

int method_index() {
  return method_index(ja.mode);
}

const method_texts& method() {
  return methods[method_index()];
}

const char* method_name() {
  return japanese_course_name(ja.mode);
}

}  // namespace

const char* japanese_course_name(input_mode mode) {
  return item_name(methods[method_index(mode)].command);
}

input_mode japanese_method_mode(int method) {
  return method == method_index(input_mode::kana) ? input_mode::kana : input_mode::romaji;
}

int japanese_course_command(input_mode mode) {
  return methods[method_index(mode)].command;
}

const char* japanese_method_name(input_mode mode) {
  return methods[method_index(mode)].method;
}

int japanese_course_level() {
  return japanese_level[method_index()];
}

// ---------------------------------------------------------------------------
// 2. The words a run draws from
// ---------------------------------------------------------------------------

namespace {

// words-ja.txt is read when the course is first entered, as words.txt is at
// the game's first run. The lines that a method cannot use are told once
// while the program runs, in one message for both methods, on the course's
// introduction: before any run, so that no key that closes the message box
// reaches one.
struct own_list {
  bool loaded = false;
  bool found = false;
  std::vector<listed_word> words;
  int first_unread = 0;  // the first line past the size read, 0 for none
  bool told = false;
};
own_list own;

// The phrases drawn from, run after run.
entry_bag bag;
// The bag of the runs rich in weak kana, apart, so that they leave the
// usual runs' order as it was.
entry_bag weak_bag;

void load_own_list() {
  if (own.loaded) return;
  own.loaded = true;
  own.found = read_own_word_list(own.words, &own.first_unread);
}

// The grade of the built-in words a level draws from: two levels a grade,
// every grade at MAX.
int grade_for(int course_level) {
  return course_level > JAPANESE_TOP_LEVEL ? 0 : course_level / 2 + 1;
}

std::vector<japanese_phrase> builtin_pool(int grade) {
  std::vector<japanese_phrase> pool;
  for (int i = 0; i < builtin_japanese_word_count; ++i) {
    const japanese_word& word = builtin_japanese_words[i];
    if (grade == 0 || word.grade == grade) pool.push_back({word.text, reading_of(word)});
  }
  return pool;
}

bool usable_in(input_mode mode, const listed_word& word) {
  return word.converted && is_usable(mode, word.text.c_str(), word.reading.c_str());
}

// The first line of the list a method cannot use (0 when it can use all),
// and whether it can use none.
struct unusable_lines {
  int first = 0;
  bool all = true;
};

unusable_lines unusable_in(input_mode mode) {
  unusable_lines lines;
  for (const listed_word& word : own.words) {
    if (usable_in(mode, word)) {
      lines.all = false;
    } else if (lines.first == 0) {
      lines.first = word.line;
    }
  }
  return lines;
}

// The lines each method cannot use, added to the message.
void add_unusable_lines(std::string& text, const unusable_lines* lines) {
  char part[256];
  if (!text.empty()) text += "\n";
  if (lines[0].first == lines[1].first) {
    std::snprintf(part, sizeof part, SJ("%s の %d 行目は、%sでも%sでも打てないので使いません。\n"),
                  OWN_WORD_LIST, lines[0].first, methods[0].method, methods[1].method);
    text += part;
  } else {
    for (int m = 0; m < JAPANESE_METHODS; ++m) {
      if (lines[m].first == 0) continue;
      std::snprintf(part, sizeof part, SJ("%s の %d 行目は、%sでは打てないので使いません。\n"), OWN_WORD_LIST,
                    lines[m].first, methods[m].method);
      text += part;
    }
  }
  std::snprintf(part, sizeof part, SJ("打てない文字がある行と、%d 文字より長い行は飛ばします。"),
                MAX_WORD_CHARS);
  text += part;
  if (lines[0].all && lines[1].all) {
    text += SJ("\n使える行がないので、内蔵の単語で練習します。");
  } else {
    for (int m = 0; m < JAPANESE_METHODS; ++m) {
      if (!lines[m].all) continue;
      std::snprintf(part, sizeof part, SJ("\n%sでは使える行がないので、内蔵の単語で練習します。"),
                    methods[m].method);
      text += part;
    }
  }
}

// One message names the line from which on the list is past the size read,
// and the first line each method cannot use; the others are skipped
// quietly. True when it was shown.
bool tell_unusable_lines() {
  load_own_list();
  if (!own.found || own.told) return false;
  const input_mode modes[JAPANESE_METHODS] = {input_mode::romaji, input_mode::kana};
  unusable_lines lines[JAPANESE_METHODS];
  for (int m = 0; m < JAPANESE_METHODS; ++m) lines[m] = unusable_in(modes[m]);
  bool unusable = lines[0].first != 0 || lines[1].first != 0;
  if (!unusable && own.first_unread == 0) return false;
  own.told = true;
  char part[256];
  std::string text;
  if (own.first_unread != 0) {
    std::snprintf(part, sizeof part, SJ("%s は初めの %d KiB だけを読むので、%d 行目から後は使いません。"),
                  OWN_WORD_LIST, OWN_WORD_LIST_LIMIT / 1024, own.first_unread);
    text += part;
  }
  if (unusable) add_unusable_lines(text, lines);
  MessageBox(nullptr, text.c_str(), method_name(), MB_OK);
  return true;
}

std::vector<japanese_phrase> own_pool() {
  std::vector<japanese_phrase> pool;
  for (const listed_word& word : own.words) {
    if (usable_in(ja.mode, word)) pool.push_back({word.text.c_str(), word.reading.c_str()});
  }
  return pool;
}

// Where the run's phrases come from, for its record.
run_source run_words = SOURCE_BUILTIN;

std::vector<japanese_phrase> word_pool() {
  run_words = SOURCE_BUILTIN;
  load_own_list();
  if (own.found) {
    std::vector<japanese_phrase> pool = own_pool();
    if (!pool.empty()) {
      run_words = SOURCE_LIST;
      return pool;
    }
  }
  return builtin_pool(grade_for(japanese_course_level()));
}

}  // namespace

std::vector<japanese_phrase> phrases_rich_in(const std::vector<japanese_phrase>& pool,
                                             const std::vector<sjis_char>& kana) {
  struct rated {
    const japanese_phrase* phrase;
    int hits, length;
  };
  std::vector<rated> candidates;
  for (const japanese_phrase& phrase : pool) {
    std::vector<sjis_char> chars = reading_kana(phrase.reading);
    int hits = 0;
    for (sjis_char c : chars) hits += std::count(kana.begin(), kana.end(), c) > 0 ? 1 : 0;
    if (hits > 0) candidates.push_back({&phrase, hits, static_cast<int>(chars.size())});
  }
  // The densest first (hits / length, compared without dividing), then the
  // longer of two equally dense.
  std::stable_sort(candidates.begin(), candidates.end(), [](const rated& a, const rated& b) {
    long left = static_cast<long>(a.hits) * b.length, right = static_cast<long>(b.hits) * a.length;
    return left != right ? left > right : a.hits > b.hits;
  });
  std::size_t keep = std::max<std::size_t>(RICH_PHRASES_KEPT, candidates.size() / 4);
  std::vector<japanese_phrase> rich;
  for (std::size_t i = 0; i < candidates.size() && i < keep; ++i) rich.push_back(*candidates[i].phrase);
  return rich;
}

namespace {

// Phrases from the bag until the run has its kana.
void draw_phrases(const std::vector<japanese_phrase>& pool, entry_bag& bag) {
  platform_srand(static_cast<unsigned>(platform_time() & 0xFFFF));
  ja.phrases.clear();
  ja.run_kana = 0;
  std::vector<const char*> texts;
  for (const japanese_phrase& phrase : pool) texts.push_back(phrase.text);
  while (ja.run_kana < RUN_KANA && static_cast<int>(ja.phrases.size()) < RUN_MAX_PHRASES) {
    const japanese_phrase& pick = pool[bag.draw(texts)];
    ja.phrases.push_back(pick);
    ja.run_kana += reading_length(pick.reading);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. A run
// ---------------------------------------------------------------------------

namespace {

bool has_phrase() {
  return ja.done < static_cast<int>(ja.phrases.size());
}

const japanese_phrase* shown_phrase() {
  if (ja.phrases.empty()) return nullptr;
  int index = has_phrase() ? ja.done : static_cast<int>(ja.phrases.size()) - 1;
  return &ja.phrases[static_cast<std::size_t>(index)];
}

// The next key lit with the hand on it, and the other hand's Shift lit with
// it when it is struck with Shift (either Shift is taken). Drawing it again
// changes nothing, so every key-up may.
void show_guide(HDC surface) {
  ja.lit_stroke = ja.phrase.next_keystroke();
  if (ja.lit_stroke < 0) return;
  int key = keystroke_key(ja.lit_stroke);
  press_key(surface, key);
  show_hand(surface, key);
  if (keystroke_shifted(ja.lit_stroke)) press_shift_for(surface, key);
}

void hide_guide(HDC surface) {
  if (ja.lit_stroke < 0) return;
  clear_key_marks(surface, keystroke_key(ja.lit_stroke));
  if (keystroke_shifted(ja.lit_stroke)) release_shift_for(surface, keystroke_key(ja.lit_stroke));
  ja.lit_stroke = -1;
}

void work_out_speeds(int seconds) {
  int kana = japanese_kana_typed();
  if (seconds > 0) {
    ja.kana_speed = kana * 60 / seconds;
    ja.key_speed = (ja.keys - ja.misses) * 60 / seconds;
  }
  if (ja.keys > 0) ja.miss_rate = static_cast<int>(static_cast<long>(ja.misses) * 100 / ja.keys);
}

// The texts between the title and the keyboard, repainted when the phrase
// changes.
void invalidate_texts() {
  invalidate_rectangle(key_width, row_height, client_width - key_width, keyboard_top - row_height);
}

// Parts of one line in their colours, centred between the side margins, in
// the font given or in kana_font when the line is too wide for it.
struct coloured_part {
  std::string text;
  COLORREF colour;
};

// Where a line's characters stand, as draw_centred_parts puts them.
struct placed_char {
  int x, width;
  sjis_char code;
  COLORREF colour;
};

// A line's characters measured once, in the font it is drawn in (selected
// into the surface), each at its place, and where each part starts.
struct centred_line {
  HFONT font;
  std::vector<placed_char> chars;
  std::vector<int> part_x;
};

centred_line centre_parts(HDC surface, HFONT font, const std::vector<coloured_part>& parts) {
  std::vector<std::size_t> part_ends;  // the end of each part's characters
  auto measure = [&](HFONT in) {
    SelectObject(surface, in);
    centred_line line{in, {}, {}};
    part_ends.clear();
    for (const coloured_part& part : parts) {
      for (sjis_char c : sjis_chars(part.text.c_str())) {
        ABC abc{};
        GetCharABCWidths(surface, c, c, &abc);
        line.chars.push_back({0, abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, c, part.colour});
      }
      part_ends.push_back(line.chars.size());
    }
    return line;
  };
  auto width_of = [](const centred_line& line) {
    int width = 0;
    for (const placed_char& c : line.chars) width += c.width;
    return width;
  };
  const int room = client_width - 2 * key_width;
  centred_line line = measure(font);
  int width = width_of(line);
  if (width > room && font != kana_font) {
    line = measure(kana_font);
    width = width_of(line);
  }
  int x = key_width + (room - width) / 2;
  std::size_t next = 0;
  for (std::size_t end : part_ends) {
    line.part_x.push_back(x);
    for (; next < end; ++next) {
      line.chars[next].x = x;
      x += line.chars[next].width;
    }
  }
  return line;
}

void draw_centred_parts(HDC surface, HFONT font, int y, const std::vector<coloured_part>& parts) {
  HFONT displaced = SelectObject(surface, font);
  const centred_line line = centre_parts(surface, font, parts);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SetTextColor(surface, parts[i].colour);
    TextOut(surface, line.part_x[i], y, parts[i].text.data(), static_cast<int>(parts[i].text.size()));
  }
  SelectObject(surface, displaced);
}

// A line of the texts above the keyboard: its parts, centred, in a font,
// with its cells' top at y.
struct text_line {
  HFONT font;
  int y;
  std::vector<coloured_part> parts;
};

text_line stats_line() {
  char stats[160];
  std::snprintf(stats, sizeof stats, SJ("経過 %d 秒　　毎分 %d 字・%d 打　　ミス %d 回（%d%%）　　%d / %d"),
                remaining_seconds, ja.kana_speed, ja.key_speed, ja.misses, ja.miss_rate, ja.done,
                static_cast<int>(ja.phrases.size()));
  return {kana_font, row_height * 11 / 10, {{stats, CAPTION_RED}}};
}

// The phrase as written, its reading, and the keys: those typed in grey,
// those still to type in dark blue.
std::vector<text_line> phrase_lines() {
  std::vector<text_line> lines;
  lines.push_back({medium_kana_font, row_height * 17 / 10, {{japanese_text(), DARK_BLUE}}});
  // A word written in kana is its own reading, shown once.
  if (std::strcmp(japanese_text(), japanese_reading()) != 0)
    lines.push_back({kana_font, row_height * 5 / 2, {{japanese_reading(), DARK_BLUE}}});
  HFONT keys_font = ja.mode == input_mode::romaji ? medium_fixed_font : medium_kana_font;
  std::string typed = japanese_typed_shown(), guide = japanese_guide_shown();
  if (ja.mode == input_mode::kana && !typed.empty() && !guide.empty()) typed += " ";
  lines.push_back({keys_font, row_height * 31 / 10, {{typed, TYPED_GREY}, {guide, DARK_BLUE}}});
  return lines;
}

struct placed_line {
  int top = 0, bottom = 0;
  std::vector<placed_char> chars;
};

placed_line place(HDC surface, const text_line& line) {
  HFONT displaced = SelectObject(surface, line.font);
  centred_line centred = centre_parts(surface, line.font, line.parts);
  SelectObject(surface, displaced);
  return {line.y, line.y + font_cell_height(centred.font), std::move(centred.chars)};
}

// The lines of a run's screen as its paint draws them: the speeds worked
// out as the paint works them out.
std::vector<placed_line> placed_lines(HDC surface) {
  if (remaining_seconds > 0 || ja.keys > 0) work_out_speeds(remaining_seconds);
  std::vector<placed_line> placed{place(surface, stats_line())};
  for (const text_line& line : phrase_lines()) placed.push_back(place(surface, line));
  return placed;
}

// Asks for the characters that differ between two placings of a line to be
// repainted, with a margin for ink over a cell's edge: where every
// character stands where it stood, those whose character or colour
// changed; else the whole of both.
void invalidate_changes(const placed_line& before, const placed_line& after) {
  bool same_places =
      before.chars.size() == after.chars.size() && before.top == after.top && before.bottom == after.bottom;
  for (std::size_t i = 0; same_places && i < after.chars.size(); ++i)
    same_places = before.chars[i].x == after.chars[i].x && before.chars[i].width == after.chars[i].width;
  int left = client_width, right = 0;
  auto take = [&](const placed_char& c) {
    left = std::min(left, c.x);
    right = std::max(right, c.x + c.width);
  };
  for (std::size_t i = 0; i < after.chars.size(); ++i) {
    const placed_char &was = same_places ? before.chars[i] : after.chars[i], &is = after.chars[i];
    if (!same_places || was.code != is.code || was.colour != is.colour) take(is);
  }
  if (!same_places)
    for (const placed_char& c : before.chars) take(c);
  if (left >= right) return;
  const int margin = std::max(after.bottom - after.top, before.bottom - before.top) / 4 + 1;
  invalidate_rectangle(std::max(key_width, left - margin), std::min(before.top, after.top),
                       std::min(client_width - key_width, right + margin),
                       std::max(before.bottom, after.bottom));
}

// What a key or a tick changed of the lines, from how they stood before it.
void invalidate_line_changes(HDC surface, const std::vector<placed_line>& before) {
  std::vector<placed_line> after = placed_lines(surface);
  if (after.size() != before.size()) {
    invalidate_texts();
    return;
  }
  for (std::size_t i = 0; i < after.size(); ++i) invalidate_changes(before[i], after[i]);
}

void start_phrase() {
  if (!has_phrase()) return;
  const char* reading = ja.phrases[static_cast<std::size_t>(ja.done)].reading;
  ja.phrase.start(ja.mode, reading);
  ja.phrase_kana = reading_kana(reading);
}

// Every run is recorded, a run left before its end as left.
void record_run_start() {
  record_start({RUN_JAPANESE, JAPANESE_STEP, 0, japanese_course_level(),
                ja.mode == input_mode::kana ? KEY_SET_KANA : KEY_SET_ROMAJI});
  record_source(run_words);
}

// A key taken is right whichever spelling it follows, and so is the Shift
// held for it when it wanted one. A key refused is charged to the key the
// guide asked for; the right key in the wrong Shift state is charged to the
// Shift a touch typist holds for it when Shift was wanted, and to the key,
// as struck with the Shift held, when it was not.
void record_typed_key(int asked, int stroke, bool taken) {
  int key = keystroke_key(stroke);
  if (taken) {
    record_key(key, key);
    if (keystroke_shifted(stroke)) record_shift_held(held_shift_for(key));
  } else if (asked >= 0 && keystroke_key(asked) == key) {
    if (keystroke_shifted(asked)) {
      record_key(shift_of_other_hand(key), key);
    } else {
      record_key(key, held_shift_for(key));
    }
  } else {
    record_key(asked >= 0 ? keystroke_key(asked) : 0, key);
  }
}

// The kana the key-down completed, or, when it was refused, the kana being
// typed: the reading's character after those already typed.
void record_typed_kana(int kana_before, bool taken) {
  const std::vector<sjis_char>& kana = ja.phrase_kana;
  auto count = static_cast<int>(kana.size());
  if (!taken) {
    if (kana_before < count) record_kana_miss(kana[static_cast<std::size_t>(kana_before)]);
    return;
  }
  int kana_after = std::min(ja.phrase.kana_typed(), count);
  if (kana_after > kana_before)
    record_kana_typed(&kana[static_cast<std::size_t>(kana_before)], kana_after - kana_before);
}

void enter_intro(HDC surface);

// The method's weakest kana in the records, for the introduction and the
// runs rich in them.
void choose_weak_kana() {
  ja.weak_kana.clear();
  const records_store* store = records_in_use();
  if (store == nullptr) return;
  int key_set = ja.mode == input_mode::kana ? KEY_SET_KANA : KEY_SET_ROMAJI;
  for (int kana : weakest_kana(*store, key_set, WEAK_KANA_PRACTISED))
    ja.weak_kana.push_back(static_cast<sjis_char>(kana));
}

// The phrases of the level's list rich in the weak kana; of the whole
// built-in list when none of those holds one; the level's own when no
// phrase at all does.
std::vector<japanese_phrase> weak_kana_pool() {
  std::vector<japanese_phrase> usual = word_pool();
  std::vector<japanese_phrase> rich = phrases_rich_in(usual, ja.weak_kana);
  if (rich.empty()) rich = phrases_rich_in(builtin_pool(0), ja.weak_kana);
  return rich.empty() ? usual : rich;
}

// A text of one's own is taken in order, the course's words at random.
void take_phrases() {
  if (!own_text_in_use()) {
    if (ja.weak_runs) choose_weak_kana();
    if (ja.weak_runs && !ja.weak_kana.empty()) {
      draw_phrases(weak_kana_pool(), weak_bag);
    } else {
      draw_phrases(word_pool(), bag);
    }
    return;
  }
  ja.phrases = next_own_run();
  run_words = SOURCE_OWN;
  ja.run_kana = 0;
  for (const japanese_phrase& p : ja.phrases) ja.run_kana += reading_length(p.reading);
}

// A run starts only once the list's unusable lines have been told, on the
// introduction; a text of one's own uses no list.
void start_run(HDC surface) {
  if (!own_text_in_use() && tell_unusable_lines()) {
    enter_intro(surface);
    return;
  }
  take_phrases();
  ja.state = JA_RUNNING;
  ja.done = ja.kana = ja.keys = ja.misses = 0;
  ja.kana_speed = ja.key_speed = ja.miss_rate = 0;
  ja.lit_stroke = -1;
  ja.keyboard_saved = false;
  start_phrase();
  set_row_labels(ALL_ROWS);
  remaining_seconds = 0;
  start_timer(TICK_MILLISECONDS);
  record_run_start();
  remember_practised(method_index());
  invalidate_all(surface);
}

// A run that took less than a second counts as one second.
void end_run(HDC surface) {
  stop_timer();
  work_out_speeds(remaining_seconds > 0 ? remaining_seconds : 1);
  int course_level = japanese_course_level();
  ja.result_kind = judge_run(japanese_ladder, course_level, ja.kana_speed, ja.miss_rate);
  if (is_level_up(ja.result_kind)) {
    japanese_level[method_index()] = course_level + 1;
    write_setting_number(japanese_level_key[method_index()], course_level + 1);
  }
  ja.state = JA_RESULT;
  record_end(RUN_TYPED, run_passed(ja.result_kind, ja.miss_rate), ja.key_speed, ja.kana_speed);
  invalidate_all(surface);
}

void finish_phrase(HDC surface) {
  ja.kana += reading_length(ja.phrases[static_cast<std::size_t>(ja.done)].reading);
  ja.done += 1;
  if (own_text_in_use()) own_phrase_typed();
  if (!has_phrase()) {
    end_run(surface);
    return;
  }
  start_phrase();
  show_guide(surface);
  invalidate_texts();
}

// Shift on its own types nothing: it is the state the next key is struck
// in. Every other key-down counts.
void type_key(HDC surface, int key) {
  if (key == KEY_SHIFT) return;
  std::vector<placed_line> before = placed_lines(surface);
  ja.keys += 1;
  int stroke = keystroke(key, GetKeyState(KEY_SHIFT) < 0);
  int asked = ja.phrase.next_keystroke();
  int kana_before = ja.phrase.kana_typed();
  bool taken = ja.phrase.type(stroke);
  record_typed_key(asked, stroke, taken);
  record_typed_kana(kana_before, taken);
  if (taken) {
    hide_guide(surface);
    if (ja.phrase.finished()) {
      finish_phrase(surface);
      return;
    }
    show_guide(surface);
  } else {
    ja.misses += 1;
    press_key(surface, key);
    play_miss_sound();
  }
  invalidate_line_changes(surface, before);
}

}  // namespace

int japanese_kana_typed() {
  return ja.kana + (has_phrase() ? ja.phrase.kana_typed() : 0);
}

const char* japanese_text() {
  const japanese_phrase* p = shown_phrase();
  return p != nullptr ? p->text : "";
}

const char* japanese_reading() {
  const japanese_phrase* p = shown_phrase();
  return p != nullptr ? p->reading : "";
}

namespace {

// Romaji reads as the word it spells; kana input's keys stand apart, so
// that a mark reads as the key of its own that it is.
std::string shown(const std::vector<int>& strokes) {
  if (ja.mode == input_mode::romaji) return shown_keys(ja.mode, strokes);
  std::string text;
  for (int stroke : strokes) text += (text.empty() ? "" : " ") + shown_keys(ja.mode, {stroke});
  return text;
}

}  // namespace

std::string japanese_typed_shown() {
  return shown(ja.phrase.typed());
}

std::string japanese_guide_shown() {
  return shown(ja.phrase.guide());
}

int japanese_lit_key() {
  return ja.state == JA_RUNNING && ja.lit_stroke >= 0 ? keystroke_key(ja.lit_stroke) : 0;
}

// ---------------------------------------------------------------------------
// 4. Drawing
// ---------------------------------------------------------------------------

namespace {

bool in_weak_kana_runs() {
  return ja.weak_runs && !ja.weak_kana.empty() && !own_text_in_use();
}

void draw_title_with_level(HDC surface, int shown_level) {
  char level_title[64];
  format_level_title(level_title, sizeof level_title, japanese_ladder, shown_level);
  char title[128];
  std::snprintf(title, sizeof title, "%s%s%s%s", method_name(), SJ("　"),
                in_weak_kana_runs() ? SJ("苦手な文字　") : "", level_title);
  draw_title(surface, title);
}

// The introduction's line that offers the runs rich in the weakest kana,
// after the line of Space; none without weak kana.
std::string intro_with_weak_kana(const char* intro) {
  std::string text = intro;
  if (ja.weak_kana.empty()) return text;
  std::string kana;
  for (sjis_char c : ja.weak_kana) {
    if (!kana.empty()) kana += " ";
    append_sjis_char(kana, c);
  }
  std::string line = SJ("Wキーを押すと、苦手な文字（") + kana + SJ("）の多い文で練習します\n");
  const std::string after = SJ("Spaceキーを押すと練習をスタートします\n");
  std::size_t at = text.find(after);
  return at == std::string::npos ? text + line : text.insert(at + after.size(), line);
}

void draw_line(HDC surface, const text_line& line) {
  draw_centred_parts(surface, line.font, line.y, line.parts);
}

void draw_course_stats(HDC surface) {
  draw_line(surface, stats_line());
}

void draw_phrase(HDC surface) {
  for (const text_line& line : phrase_lines()) draw_line(surface, line);
}

// A text of one's own is named by its first characters.
std::string short_name(const std::string& name) {
  constexpr std::size_t SHOWN = 12;
  std::vector<sjis_char> chars = sjis_chars(name.c_str());
  std::string shown;
  for (std::size_t i = 0; i < chars.size() && i < SHOWN; ++i) append_sjis_char(shown, chars[i]);
  return chars.size() > SHOWN ? shown + SJ("…") : shown;
}

void paint_intro(HDC surface, int) {
  draw_title(surface, method_name());
  if (!own_text_in_use()) {
    draw_centered_lines(surface, intro_with_weak_kana(method().intro).c_str());
    return;
  }
  int first = own_text_done() < own_text_size() ? own_text_done() + 1 : 1;
  char intro[512];
  std::snprintf(intro, sizeof intro, method().own_text_intro, short_name(own_text_name()).c_str(),
                own_text_size(), first);
  draw_centered_lines(surface, intro);
}

void paint_running(HDC surface, int) {
  draw_keyboard(surface);
  if (window_resized || !ja.keyboard_saved) {
    save_keyboard(surface);
    ja.keyboard_saved = true;
  }
  if (remaining_seconds > 0 || ja.keys > 0) work_out_speeds(remaining_seconds);
  draw_title_with_level(surface, japanese_course_level());
  draw_course_stats(surface);
  draw_phrase(surface);
  // A paint of a few characters above the keyboard leaves the guide as it
  // is on the screen.
  if (reaches_keyboard(surface)) {
    show_guide(surface);
  } else {
    ja.lit_stroke = ja.phrase.next_keystroke();
  }
}

void paint_result(HDC surface, int) {
  draw_title_with_level(surface, result_title_level(ja.result_kind, japanese_course_level()));
  draw_course_stats(surface);
  // How far through a text of one's own the runs have come.
  if (own_text_in_use()) {
    char done[32];
    std::snprintf(done, sizeof done, SJ("%d/%d 文"), own_text_done(), own_text_size());
    draw_centred_parts(surface, medium_kana_font, row_height * 17 / 10, {{done, DARK_BLUE}});
  }
  draw_result_message(surface, japanese_ladder, ja.result_kind, japanese_course_level());
}

// ---------------------------------------------------------------------------
// 5. The step handler
// ---------------------------------------------------------------------------

void enter_intro(HDC surface) {
  stop_timer();
  record_leave();
  ja.state = JA_INTRO;
  choose_weak_kana();
  invalidate_all(surface);
}

// The actions of the handler's table, each for one event in one state.
void begin_run(HDC surface, int) {
  start_run(surface);
}
void begin_run_on_space(HDC surface, int key) {
  if (key == KEY_SPACE) start_run(surface);
}
// On the introduction Space starts the usual runs, W (when the records
// have weak kana of the method) runs rich in them; the result's Space goes
// on with the runs it followed.
void begin_chosen_runs(HDC surface, int key) {
  bool weak = key == WEAK_KANA_KEY && !ja.weak_kana.empty() && !own_text_in_use();
  if (key != KEY_SPACE && !weak) return;
  ja.weak_runs = weak;
  start_run(surface);
}
void leave_run(HDC surface, int) {
  enter_intro(surface);
}
void nothing(HDC, int) {}

// A key-up puts the key back and the guide over it again where that took
// it away, as the coloured drill stage does: the lit key when it is the one
// let go, the other hand's Shift when Shift is, the hand where it lay over
// the key.
void key_up(HDC surface, int key) {
  if (ja.lit_stroke < 0) {
    release_key(surface, key);
    show_guide(surface);
    return;
  }
  const int target = keystroke_key(ja.lit_stroke);
  release_beside_target(surface, key, target);
  if (keystroke_shifted(ja.lit_stroke) && key == KEY_SHIFT) press_shift_for(surface, target);
}

void count_second(HDC surface, int) {
  if (ja.state != JA_RUNNING) {
    remaining_seconds += 1;
    return;
  }
  std::vector<placed_line> before = placed_lines(surface);
  remaining_seconds += 1;
  invalidate_line_changes(surface, before);
}

// The item chosen names the method; the course starts at its introduction.
void start(HDC surface, int command) {
  if (command == JAPANESE_ROMAJI_COMMAND) ja.mode = input_mode::romaji;
  if (command == JAPANESE_KANA_COMMAND) ja.mode = input_mode::kana;
  ja.weak_runs = false;
  take_own_text();
  enter_intro(surface);
  if (!own_text_in_use()) tell_unusable_lines();
}

// Previous from the introduction goes back to the step the course's row
// names, the word game.
void back_from_intro(HDC, int) {
  prev_step();
}

using course_action = void (*)(HDC surface, int key);

struct course_event {
  int event;
  course_action in_state[3];  // introduction, running, result
};

// As the word game's table: Next starts a new run anywhere; Previous leaves
// a run, and after one starts the next.
constexpr course_event course_events[] = {
    {EV_PAINT, {paint_intro, paint_running, paint_result}},
    {EV_KEYDOWN, {begin_chosen_runs, type_key, begin_run_on_space}},
    {EV_KEYUP, {nothing, key_up, nothing}},
    {EV_TIMER, {count_second, count_second, count_second}},
    {EV_START, {start, start, start}},
    {EV_START_LAST, {begin_run, begin_run, begin_run}},
    {EV_NEXT, {begin_run, begin_run, begin_run}},
    {EV_PREV, {back_from_intro, leave_run, begin_run}},
};

}  // namespace

void japanese_step(HDC surface, int event, int key) {
  for (const course_event& row : course_events) {
    if (row.event == event) {
      row.in_state[ja.state](surface, key);
      return;
    }
  }
}

void reset_japanese_state() {
  ja = japanese_course{};
  own = own_list{};
  bag = entry_bag{};
  weak_bag = entry_bag{};
  reset_own_text_state();
}
