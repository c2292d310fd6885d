// The weak-key drill (苦手なキーの練習), on the row lessons' machine.
//
// Sections:
//   1. The texts that name the keys and their figures
//   2. State, and the keys chosen from the records
//   3. The text the machine types
//   4. The phases: the introduction, the run, the result
//   5. The step handler
#include "lessons/weak_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/drill_texts.h"
#include "lessons/lessons.h"
#include "lessons/row_lesson.h"
#include "platform/sjis.h"
#include "practice/cursor.h"
#include "practice/weak_text.h"
#include "records/recorder.h"
#include "records/weak_keys.h"
#include "resources/ids.h"

// ---------------------------------------------------------------------------
// 1. The texts that name the keys and their figures
// ---------------------------------------------------------------------------

namespace {

bool has_presses(const key_total* k) {
  return k != nullptr && k->presses + k->misses > 0;
}

bool has_time(const key_total* k) {
  return has_presses(k) && k->timed > 0;
}

// Whole percents and milliseconds, cut toward zero as a person reads them.
std::int64_t miss_percent(const key_total& k) {
  return k.misses * 100 / (k.presses + k.misses);
}

std::int64_t mean_ms(const key_total& k) {
  return k.total_ms / k.timed;
}

// A key as the texts name it: a symbol key in 「」, so that 「:」：ミス率 reads
// apart from the colon after it; letters, digits and named keys as they are.
std::string shown_name(int vk) {
  std::string name = key_name(vk);
  bool symbol = name.size() == 1 && !std::isalnum(static_cast<unsigned char>(name[0]));
  return symbol ? SJ("「") + name + SJ("」") : name;
}

std::string figure(const char* format, std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

}  // namespace

std::string weak_key_result_line(int vk, const key_total* before, const key_total* now) {
  const std::string none = SJ("―");
  const std::string arrow = SJ(" → ");
  std::string line = shown_name(vk) + SJ("：ミス率 ");
  line += (has_presses(before) ? figure("%lld%%", miss_percent(*before)) : none) + arrow;
  line += has_presses(now) ? figure("%lld%%", miss_percent(*now)) : none;
  if (has_time(before) && has_time(now)) {
    line += SJ("、平均 ") + figure("%lldms", mean_ms(*before)) + arrow + figure("%lldms", mean_ms(*now));
  }
  return line;
}

std::string weak_keys_named(const std::vector<int>& keys) {
  std::string text = SJ("今回の苦手なキー：");
  for (std::size_t i = 0; i < keys.size(); ++i) text += (i > 0 ? " " : "") + shown_name(keys[i]);
  return text;
}

// ---------------------------------------------------------------------------
// 2. State, and the keys chosen from the records
// ---------------------------------------------------------------------------

namespace {

struct weak_drill {
  row_lesson_state machine{};
  int next_centre = 0;
  int centre = 0;  // the key this start practises, 0 for the records' choice
  std::vector<int> keys;
  std::vector<key_total> before;  // the records of the keys when it was chosen
  std::vector<text_key> text;
  int cursor = 0;
  int misses = 0;
  std::string intro, result;
};
weak_drill weak;

std::vector<weighed_key> practisable(std::vector<weighed_key> keys) {
  std::erase_if(keys, [](const weighed_key& k) { return !is_weak_drill_key(k.key); });
  return keys;
}

// The totals of every run, as if each run weighed the same.
std::vector<weighed_key> unweighed(const std::vector<key_total>& totals) {
  std::vector<weighed_key> keys;
  for (const key_total& t : totals) {
    weighed_key k{t.vk, t.presses};
    k.right = static_cast<double>(t.presses);
    k.missed = static_cast<double>(t.misses);
    k.timed = static_cast<double>(t.timed);
    k.ms = static_cast<double>(t.total_ms);
    k.keys = k.timed;
    keys.push_back(k);
  }
  return keys;
}

// The records' choice from the recent runs; when none of their keys can be
// judged yet (the last runs were of other kinds), from all the runs.
std::vector<int> keys_from_records() {
  const records_store* store = records_in_use();
  if (store == nullptr) return {};
  std::vector<int> chosen = choose_weak_keys(practisable(read_weighed_keys(*store)));
  if (chosen.empty()) chosen = choose_weak_keys(practisable(unweighed(read_scored_key_totals(*store))));
  return chosen;
}

void choose_keys() {
  weak.keys = weak.centre != 0 ? std::vector<int>{weak.centre} : keys_from_records();
  const records_store* store = records_in_use();
  weak.before = store != nullptr ? read_scored_key_totals(*store) : std::vector<key_total>{};
}

}  // namespace

// Asked at every change of the step menu (after each run written): two
// reads of the totals, a few hundred rows.
bool weak_drill_open() {
  const records_store* store = records_in_use();
  if (store == nullptr || read_scored_presses(*store) < WEAK_DRILL_OPENS_AT_PRESSES) return false;
  return !choose_weak_keys(practisable(unweighed(read_scored_key_totals(*store)))).empty();
}

void centre_next_weak_drill_on(int vk) {
  weak.next_centre = vk;
}

// ---------------------------------------------------------------------------
// 3. The text the machine types
// ---------------------------------------------------------------------------

namespace {

bool in_text() {
  return weak.cursor >= 0 && weak.cursor < static_cast<int>(weak.text.size());
}

int text_current() {
  return in_text() ? weak.text[static_cast<std::size_t>(weak.cursor)].vk : 0;
}

bool text_shifted() {
  return in_text() && weak.text[static_cast<std::size_t>(weak.cursor)].shifted;
}

int text_advance() {
  weak.cursor += 1;
  return text_current();
}

void text_miss() {
  weak.misses += 1;
}

bool text_passed() {
  return passes(weak.cursor, weak.misses);
}

void text_renew(bool) {
  weak.text = make_weak_text(weak.keys);
  weak.cursor = 0;
  weak.misses = 0;
}

void text_start_run(int step, int) {
  record_start({RUN_WEAK, step, 0, NO_LEVEL, practice_key_set});
}

const drill_text weak_text = {text_current, text_shifted, text_advance,  text_miss,
                              text_passed,  text_renew,   text_start_run};

}  // namespace

int weak_drill_phase() {
  return weak.machine.lesson_phase;
}

const std::vector<int>& weak_drill_keys() {
  return weak.keys;
}

std::string weak_drill_text() {
  std::string shown;
  for (const text_key& k : weak.text) shown += k.shifted ? shifted_char_of(k.vk) : vk_to_char(k.vk);
  return shown;
}

const std::vector<text_key>& weak_drill_entries() {
  return weak.text;
}

int weak_drill_cursor() {
  return weak.cursor;
}

// ---------------------------------------------------------------------------
// 4. The phases
// ---------------------------------------------------------------------------

namespace {

// The introduction, the guided run of the text (passed or not, on to the
// result) and the result, whose Space chooses the keys again.
const int weak_next[WEAK_PHASE_COUNT] = {WEAK_PRACTICE, WEAK_RESULT, WEAK_INTRO};
const int weak_prev[WEAK_PHASE_COUNT] = {LEFT_TO_PREVIOUS, WEAK_INTRO, WEAK_INTRO};
const row_phase weak_phases[WEAK_PHASE_COUNT] = {
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},
    {PROMPT_GUIDED, WEAK_RESULT, STRIKE_NONE},
    {PROMPT_NONE, NO_PHASE, STRIKE_NONE},
};
const char* const weak_messages[WEAK_PHASE_COUNT] = {nullptr, text_watch_then_read, nullptr};
const phase_table weak_table = {WEAK_PHASE_COUNT, weak_next, weak_prev, weak_phases, weak_messages};

// Every row labelled, the whole window repainted on every entry.
const phase_entry weak_entries[WEAK_PHASE_COUNT] = {
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},
    {ANY_PHASE, LESSON_LABELS, true, false, ANY_PHASE, ANY_PHASE},
    {ANY_PHASE, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},
};

std::string intro_text() {
  if (weak.keys.empty())
    return SJ(
        "まだ苦手なキーを選べるほどの記録がありません\n\n ほかの練習をしてから、もう一度選んでください");
  // A key asked for from the statistics window need not be a weak one.
  std::string named =
      weak.centre != 0 ? SJ("今回練習するキー：") + shown_name(weak.centre) : weak_keys_named(weak.keys);
  std::string why = weak.centre != 0 ? shown_name(weak.centre) + SJ(" とそのまわりのキーを練習します")
                                     : SJ("これまでの記録から、ミスの多いキーと時間のかかるキーを選びました");
  return named + "\n\n " + why +
         SJ("\n 色が変わるキーを表示された指で押してください\n\n "
            "Spaceキーを押すと、練習を開始します");
}

// A key's figures among totals; Shift without its side stands for both.
key_total figures_of(int vk, const std::vector<key_total>& totals) {
  key_total sum{vk, 0, 0, 0, 0};
  for (const key_total& t : totals) {
    bool counted = t.vk == vk || (vk == KEY_SHIFT && is_side_shift(t.vk));
    if (!counted) continue;
    sum.presses += t.presses;
    sum.misses += t.misses;
    sum.timed += t.timed;
    sum.total_ms += t.total_ms;
  }
  return sum;
}

std::vector<key_total> run_totals(const run_record& run) {
  std::vector<key_total> totals;
  for (int i = 0; i < run.key_count; ++i) {
    const run_key_stat& k = run.per_key[i];
    totals.push_back({k.vk, k.presses, k.misses, k.timed, static_cast<std::int64_t>(k.total_ms)});
  }
  return totals;
}

std::string result_text() {
  std::vector<key_total> now = run_totals(record_current());
  std::string text = SJ("苦手なキーの結果です（これまでの記録 → 今回）\n");
  for (int vk : weak.keys) {
    key_total before = figures_of(vk, weak.before), typed = figures_of(vk, now);
    text += "\n " + weak_key_result_line(vk, &before, &typed);
  }
  return text + SJ("\n\n Spaceキーを押すと、もう一度苦手なキーを選んで練習します");
}

void entered(int phase) {
  if (phase == WEAK_INTRO) {
    choose_keys();
    weak.intro = intro_text();
  }
  if (phase == WEAK_RESULT) weak.result = result_text();
}

const char* message(int phase) {
  if (phase == WEAK_INTRO) return weak.intro.c_str();
  if (phase == WEAK_RESULT) return weak.result.c_str();
  return nullptr;
}

// The introduction shows the keys lit; a Shift of one side lights alone.
void paint(HDC surface, int phase) {
  if (phase != WEAK_INTRO) return;
  for (int vk : weak.keys) {
    if (vk == static_cast<int>(VK_LSHIFT)) {
      press_shift_for(surface, 'J');
    } else if (vk == static_cast<int>(VK_RSHIFT)) {
      press_shift_for(surface, 'F');
    } else {
      press_key(surface, vk);
    }
  }
}

const row_lesson weak_lesson = {
    .step = WEAK_KEYS_STEP,
    .state = &weak.machine,
    .follows_current_step = false,
    .intro = "",
    .timed_intro = "",
    .entries = weak_entries,
    .weighted_after = 0,
    .start_last_hides_labels = false,
    .keyset_plain_and_stop = false,
    .table = &weak_table,
    .text = &weak_text,
    .guided_miss_sounds = true,
    .entered = entered,
    .message = message,
    .paint = paint,
};

}  // namespace

const char* weak_drill_message() {
  return row_message(weak_lesson, weak.machine.lesson_phase);
}

// ---------------------------------------------------------------------------
// 5. The step handler
// ---------------------------------------------------------------------------

namespace {

// A key set that leaves out a key being practised (英字と数字のみ and a
// symbol key) sends a run back to the introduction, which chooses again
// among the keys the set allows; a key the statistics window asked for
// gives way to the records' choice.
bool keyset_leaves_out_a_key(HDC surface) {
  if (weak.centre != 0 && !is_weak_drill_key(weak.centre)) weak.centre = 0;
  bool all_allowed = std::all_of(weak.keys.begin(), weak.keys.end(), is_weak_drill_key);
  if (all_allowed || weak.machine.lesson_phase != WEAK_PRACTICE) return false;
  weak.machine.lesson_phase = WEAK_INTRO;
  enter_phase(weak_lesson, surface, WEAK_PRACTICE, WEAK_INTRO);
  return true;
}

}  // namespace

// Each start takes the key the statistics window asked for, if any. Without
// keys to practise the introduction stays.
void weak_keys_step(HDC surface, int event, int key) {
  if (event == EV_START) {
    weak.centre = weak.next_centre;
    weak.next_centre = 0;
  }
  if (event == EV_KEYSET_CHANGED && keyset_leaves_out_a_key(surface)) return;
  bool starts_run = (event == EV_KEYDOWN && key == KEY_SPACE) || event == EV_NEXT;
  if (starts_run && weak.machine.lesson_phase == WEAK_INTRO && weak.keys.empty()) return;
  row_lesson_step(weak_lesson, surface, event, key);
}

void reset_weak_drill_state() {
  weak = weak_drill{};
}
