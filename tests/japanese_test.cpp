// The Japanese course: its word lists, whole runs through the scripted
// runner in both input methods, the keyboard guide, the levels and the
// records of its runs.
//
// Sections:
//   1. Helpers: scripts of keystrokes, the program in-process
//   2. The built-in list and words-ja.txt
//   3. Runs through the runner: spellings, misses, the guide, levels
//   4. The screen and the records, in-process
#include "lessons/japanese.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "kana/keystrokes.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/japanese_words.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "records/recorder.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/keystrokes.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

std::vector<int> romaji_strokes(const std::string& romaji) {
  std::vector<int> strokes;
  for (char c : romaji) strokes.push_back(char_keystroke(c));
  return strokes;
}

std::string romaji_script(const std::string& romaji) {
  return strokes_script(romaji_strokes(romaji));
}

// The keys of kana input, written as their legends (UTF-8).
std::string kana_script(const std::string& legends) {
  // kana_keystroke() takes one Shift-JIS character, hence the conversion. A voiced kana is written
  // as its two legends: "か゛" gives two strokes, the kana and then the mark. A failed conversion
  // fails the test but still returns a script, built from whatever is in sjis.
  std::string sjis;
  EXPECT_TRUE(zv_sjis::utf8_to_sjis(legends, sjis));
  std::vector<int> strokes;
  for (sjis_char c : sjis_chars(sjis.c_str())) strokes.push_back(kana_keystroke(c));
  return strokes_script(strokes);
}

// Step=5 is what opens the course: with Step=4 its menu items are greyed. A test that assigns its
// own ini replaces this one entirely and has to repeat the Step line.
replay_options course_options(const std::string& words, int ja_level = 0) {
  replay_options o;
  o.ini = "[nobody]\nStep=5\nJaLevel=" + std::to_string(ja_level) + "\n";
  // With no words the list file is left out altogether, rather than written empty.
  if (!words.empty()) o.files = {{OWN_WORD_LIST, words}};
  return o;
}

// The real program in this process, in a folder of its own that holds
// words-ja.txt, with the word game's step open.
class course_program {
 public:
  explicit course_program(const std::string& words, const std::string& ini = "[nobody]\nStep=5\n") {
    char* here = getcwd(nullptr, 0);
    previous_ = here;
    free(here);
    EXPECT_EQ(chdir(folder_.path().c_str()), 0);
    write_file(folder_.file(OWN_WORD_LIST), words);
    write_file(config_.file("ZORVAN.INI"), ini);
    reset_japanese_state();
    start_program(config_.path(), course_table());
  }
  ~course_program() {
    stop_program();
    reset_japanese_state();
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
  void begin(int command) {
    platform_test::choose_menu_item(command);
    settle();
    press(KEY_SPACE);
  }
  void press(int vk) {
    platform_test::key_down(vk);
    settle();
    platform_test::key_up(vk);
    settle();
  }
  void strike(int stroke) {
    if (keystroke_shifted(stroke)) platform_test::key_down(KEY_SHIFT);
    press(keystroke_key(stroke));
    if (keystroke_shifted(stroke)) platform_test::key_up(KEY_SHIFT);
    settle();
  }
  void type(const std::string& romaji) {
    for (int stroke : romaji_strokes(romaji)) strike(stroke);
  }

 private:
  temp_dir folder_, config_;
  std::string previous_;
};

// True when at least one bit of the mask is set on the key; code is a virtual key code such as 'A'
// or KEY_SHIFT.
bool flag_set(int code, int flag) {
  return (key_of(code).flags & flag) != 0;
}

// ---------------------------------------------------------------------------
// 2. The built-in list and words-ja.txt
// ---------------------------------------------------------------------------

bool contains_any(const char* reading, const char* kana) {
  std::vector<sjis_char> set = sjis_chars(kana);
  for (sjis_char c : sjis_chars(reading)) {
    c = to_hiragana(c);
    for (sjis_char k : set) {
      if (c == k) return true;
    }
  }
  return false;
}

TEST(japanese_words, the_built_in_list_is_graded_and_every_reading_types_in_both_methods) {
  ASSERT_GE(builtin_japanese_word_count, 400);
  // Each grade brings in what the one before it keeps out: grade 1 is
  // written in kana and has none of these, and grades 2 to 4 each have
  // their own and none of the later ones. Grade 5 is phrases, of any kana.
  struct grade_rule {
    const char* brings;  // kana each entry has one of; nullptr for none
    const char* keeps_out;
  };
  const char* voiced = SJ("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽヴ");
  const char* small = SJ("ぁぃぅぇぉゃゅょゎ");
  const char* sound_marks = SJ("んっー");
  const std::string after_one = std::string(voiced) + sound_marks + small,
                    after_two = std::string(sound_marks) + small;
  const grade_rule rules[JAPANESE_GRADES + 1] = {
      {},
      {nullptr, after_one.c_str()},
      {voiced, after_two.c_str()},
      {sound_marks, small},
      {small, ""},
      {nullptr, ""},
  };
  int per_grade[JAPANESE_GRADES + 1] = {};
  std::set<std::pair<std::string, std::string>> seen;
  int previous_grade = 1;
  for (int i = 0; i < builtin_japanese_word_count; ++i) {
    const japanese_word& word = builtin_japanese_words[i];
    const char* reading = reading_of(word);
    SCOPED_TRACE(i);
    ASSERT_GE(word.grade, previous_grade) << "sorted by grade";
    ASSERT_LE(word.grade, JAPANESE_GRADES);
    previous_grade = word.grade;
    per_grade[word.grade] += 1;
    EXPECT_TRUE(seen.insert({word.text, reading}).second) << "listed twice";
    EXPECT_TRUE(is_usable(input_mode::romaji, word.text, reading));
    EXPECT_TRUE(is_usable(input_mode::kana, word.text, reading));
    EXPECT_TRUE(word.grade > 1 || word.reading == nullptr) << "grade 1 is written in kana";
    const grade_rule& rule = rules[word.grade];
    EXPECT_TRUE(rule.brings == nullptr || contains_any(reading, rule.brings)) << "what its grade brings in";
    EXPECT_FALSE(contains_any(reading, rule.keeps_out)) << "what a later grade brings in";
  }
  for (int grade = 1; grade <= JAPANESE_GRADES; ++grade) EXPECT_GE(per_grade[grade], 40) << grade;
}

// The phrases of a weak-kana run: those holding the weak kana, the densest
// first; a katakana counts as its hiragana.
TEST(japanese_words, the_phrases_richest_in_the_weak_kana_come_first) {
  const std::vector<japanese_phrase> pool = {{SJ("仕方"), SJ("しかた")},
                                             {SJ("高い"), SJ("たかい")},
                                             {SJ("シャツ"), SJ("シャツ")},
                                             {SJ("獅子"), SJ("しし")}};
  std::vector<sjis_char> weak = sjis_chars(SJ("しつ"));
  std::vector<std::string> rich;
  for (const japanese_phrase& p : phrases_rich_in(pool, weak)) rich.push_back(zv_sjis::sjis_to_utf8(p.text));
  EXPECT_EQ(rich, (std::vector<std::string>{"獅子", "シャツ", "仕方"}));
  EXPECT_TRUE(phrases_rich_in(pool, sjis_chars(SJ("ぬ"))).empty());

  std::vector<japanese_phrase> many(100, japanese_phrase{SJ("仕方"), SJ("しかた")});
  EXPECT_EQ(phrases_rich_in(many, weak).size(), 25u) << "a quarter of them";
}

TEST(japanese_words, words_ja_txt_lines_give_their_entries) {
  struct expected {
    int line;
    bool converted;
    const char* text;  // UTF-8
    const char* reading;
  };
  struct list_case {
    std::string bytes;
    std::vector<expected> words;
  };
  const list_case cases[] = {
      {"\xEF\xBB\xBF猫\tねこ\r\n犬\tいぬ\n", {{1, true, "猫", "ねこ"}, {2, true, "犬", "いぬ"}}},
      {"# 動物\n\n  猫 \t ねこ  # 短い\r\n\r\nさかな",
       {{3, true, "猫", "ねこ"}, {5, true, "さかな", "さかな"}}},
      {"　コーヒー　\nａ\rb\tび",
       {{1, true, "コーヒー", "コーヒー"}, {2, true, "ａ", "ａ"}, {3, true, "b", "び"}}},
      {"\x94\x4c\tねこ\n😀\tえ\nいぬ\n", {{1, false, "", ""}, {2, false, "", ""}, {3, true, "いぬ", "いぬ"}}},
      // ゔ, outside the code page, is read as ヴ.
      {"ゔぁいおりん\nゔ\tゔ\n", {{1, true, "ヴぁいおりん", "ヴぁいおりん"}, {2, true, "ヴ", "ヴ"}}},
      // Nothing written before the tab: the reading is the written form.
      {"\tねこ\n 　\tいぬ\n", {{1, true, "ねこ", "ねこ"}, {2, true, "いぬ", "いぬ"}}},
      {"", {}},
  };
  for (const list_case& c : cases) {
    std::vector<listed_word> words = parse_word_list(c.bytes);
    ASSERT_EQ(words.size(), c.words.size()) << c.bytes;
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(words[i].line, c.words[i].line) << c.bytes;
      EXPECT_EQ(words[i].converted, c.words[i].converted) << c.bytes;
      if (!c.words[i].converted) continue;
      std::string text, reading;
      ASSERT_TRUE(zv_sjis::utf8_to_sjis(c.words[i].text, text));
      ASSERT_TRUE(zv_sjis::utf8_to_sjis(c.words[i].reading, reading));
      EXPECT_EQ(words[i].text, text) << c.bytes;
      EXPECT_EQ(words[i].reading, reading) << c.bytes;
    }
  }
  std::vector<listed_word> vu = parse_word_list("ゔぁいおりん\n");
  ASSERT_EQ(vu.size(), 1u);
  for (input_mode mode : {input_mode::romaji, input_mode::kana})
    EXPECT_TRUE(is_usable(mode, vu[0].text.c_str(), vu[0].reading.c_str()))
        << "ゔ types as ヴ in both methods";
}

TEST(japanese_words, lines_a_method_cannot_type_are_skipped_with_one_message_naming_the_first) {
  // Line 2 has kanji with no reading; line 4 has digits, which kana input
  // cannot type; line 5 is longer than a line of the screen.
  const std::string words = "# mine\n日本\nねこ\n１２３\n" +
                            std::string("あいうえおかきくけこさしすせそたちつてとな") + "\n\xFF\xFE\n";
  // Two runs per method, the second started with Ctrl+N (78). The unusable lines are the same for
  // both, and the message must not come up again.
  for (const char* method : {"romaji", "kana"}) {
    replay_result r = run_replay("clock 1000\ncourse " + std::string(method) + "\nstate\nctrl 78\nstate\n",
                                 course_options(words));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    auto boxes = r.message_boxes();
    ASSERT_EQ(boxes.size(), 1u) << method << ": one message, also for the second run";
    EXPECT_NE(boxes[0].text.find("words-ja.txt の 2 行目"), std::string::npos) << boxes[0].text;
    // The message also names the input method, since the same line can be usable in one and not in
    // the other: １２３ is skipped in kana input alone.
    EXPECT_NE(boxes[0].text.find(std::string(method) == "kana" ? "かな入力" : "ローマ字入力"),
              std::string::npos);
    std::set<std::string> seen;
    for (const json& s : r.states()) seen.insert(s["ja_text"].as_string());
    std::set<std::string> usable = {"ねこ"};
    if (std::string(method) == "romaji") usable.insert("１２３");
    // A subset, not equality: two runs show only two first words, and nothing here fixes which of
    // the usable ones they are. std::includes needs both ranges sorted, which std::set provides.
    EXPECT_TRUE(std::includes(usable.begin(), usable.end(), seen.begin(), seen.end())) << method;
  }
  // Nothing usable: the built-in words, after the message that says so.
  replay_result r = run_replay("clock 1000\ncourse kana\nstate\n", course_options("日本\n"));
  // 日本 has no reading, which leaves the list without a usable word. The run must still have
  // phrases, taken from the built-in list.
  ASSERT_EQ(r.message_boxes().size(), 1u);
  EXPECT_NE(r.message_boxes()[0].text.find("内蔵の単語"), std::string::npos);
  EXPECT_GT(r.last_state()["ja_phrases"].as_int(), 0);
}

// A list longer than the limit is read to the last whole line within it,
// and the learner is told once which lines are left out, never that the
// line the limit cut cannot be typed.
TEST(japanese_words, a_list_past_the_limit_is_read_to_its_last_whole_line_and_says_so) {
  const std::string line = "ねこ\n";  // 7 bytes
  const int whole_lines = OWN_WORD_LIST_LIMIT / static_cast<int>(line.size());
  ASSERT_NE(OWN_WORD_LIST_LIMIT % line.size(), 0u) << "the limit falls inside a line";
  std::string words;
  for (int i = 0; i < whole_lines + 50; ++i) words += line;
  replay_result r = run_replay("clock 1000\ncourse kana\nstate\nctrl 78\nstate\n", course_options(words));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto boxes = r.message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "words-ja.txt は初めの 256 KiB だけを読むので、" +
                               std::to_string(whole_lines + 1) + " 行目から後は使いません。");
  EXPECT_EQ(r.last_state()["ja_text"].as_string(), "ねこ");

  // A list within the limit says nothing.
  words.resize(static_cast<std::size_t>(OWN_WORD_LIST_LIMIT) / line.size() * line.size());
  EXPECT_TRUE(run_replay("clock 1000\ncourse kana\nstate\n", course_options(words)).message_boxes().empty());
}

// ---------------------------------------------------------------------------
// 3. Runs through the runner
// ---------------------------------------------------------------------------

TEST(japanese_runs, every_accepted_spelling_finishes_its_word_and_the_run_ends_on_the_last) {
  // しんや three kana at a time: a run of 14, each typed another way.
  const std::vector<std::string> spellings = {"shinnya", "shin'ya", "sinnya", "shixnya", "cinnya", "sinn'ya"};
  // A list of one word makes the whole run predictable: しんや comes 14 times, 14 x 3 = 42 kana. One
  // state is taken before the first key and one after each word, hence 15 in all.
  std::string script = "clock 1000\ncourse romaji\nstate\n";
  for (int i = 0; i < 14; ++i) {
    std::string spelling = spellings[static_cast<std::size_t>(i) % spellings.size()];
    if (spelling == "sinn'ya") spelling = "sixnya";  // "nn" is ん already: no apostrophe after it
    script += romaji_script(spelling) + "state\n";
  }
  replay_result r = run_replay(script, course_options("しんや\n"));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 15u);
  EXPECT_EQ(states[0]["ja_phrases"].as_int(), 14);
  EXPECT_EQ(states[0]["ja_run_kana"].as_int(), 42);
  // The 14th word is left out here because it ends the run and shows the result instead of another
  // word. The guide is back at "shinnya" each time, whichever spelling finished the word before.
  for (int i = 1; i < 14; ++i) {
    EXPECT_EQ(states[static_cast<std::size_t>(i)]["ja_done"].as_int(), i);
    EXPECT_EQ(states[static_cast<std::size_t>(i)]["ja_typed"].as_string(), "")
        << "the next word starts afresh";
    EXPECT_EQ(states[static_cast<std::size_t>(i)]["ja_guide"].as_string(), "shinnya");
  }
  const json& last = states.back();
  EXPECT_EQ(last["ja_state"].as_int(), JA_RESULT);
  EXPECT_EQ(last["ja_done"].as_int(), 14);
  EXPECT_EQ(last["ja_misses"].as_int(), 0);
  EXPECT_EQ(last["ja_kana"].as_int(), 42);
  EXPECT_EQ(last["timer_active"].as_bool(), false);
}

// A refused key adds a miss and leaves the typed text and the guide as they were. After "sin" the
// guide asks for a second n, so y is refused; the apostrophe finishes ん in its place and the guide
// shrinks from "nya" to "ya". The lit key is the first letter of the guide.
TEST(japanese_runs, a_wrong_key_is_a_miss_where_it_falls_and_the_guide_follows_the_spelling) {
  struct step {
    std::string keys;  // romaji to type
    const char* typed;
    const char* guide;
    int lit;
    int misses;
  };
  const std::vector<step> steps = {
      {"", "", "shinnya", 'S', 0}, {"s", "s", "hinnya", 'H', 0}, {"i", "si", "nnya", 'N', 0},
      {"n", "sin", "nya", 'N', 0}, {"y", "sin", "nya", 'N', 1},  {"'", "sin'", "ya", 'Y', 1},
      {"a", "sin'", "ya", 'Y', 2}, {"y", "sin'y", "a", 'A', 2},
  };
  std::string script = "clock 1000\ncourse romaji\nstate\n";
  // Step 0 has no keys: it describes the state before typing, which the script has already asked
  // for.
  for (std::size_t i = 1; i < steps.size(); ++i) script += romaji_script(steps[i].keys) + "state\n";
  replay_result r = run_replay(script, course_options("しんや\n"));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(states[i]["ja_reading"].as_string(), "しんや");
    EXPECT_EQ(states[i]["ja_typed"].as_string(), steps[i].typed);
    EXPECT_EQ(states[i]["ja_guide"].as_string(), steps[i].guide);
    EXPECT_EQ(states[i]["ja_lit_key"].as_int(), steps[i].lit);
    EXPECT_EQ(states[i]["ja_misses"].as_int(), steps[i].misses);
  }
  // Refused keys count as keystrokes too: s, i, n, y, ', a, y are seven, two of them misses.
  EXPECT_EQ(states.back()["ja_keys"].as_int(), 7);
  EXPECT_EQ(states.back()["sounds_played"].as_int(), 0) << "the miss sound is off";
}

TEST(japanese_runs, kana_input_types_each_legend_and_its_mark_with_shift_for_the_small_kana) {
  replay_options o = course_options("学校\tがっこう\n");
  // The whole ini is replaced to switch the sound on, so the Step line is repeated to keep the
  // course open.
  o.ini = "[nobody]\nStep=5\nSound=on\n";
  std::string script = "clock 1000\ncourse kana\nstate\n" + kana_script("か゛") + "state\n" +
                       "key 90\nstate\n" +  // つ where っ is asked: a miss
                       kana_script("っ") + "state\n" + kana_script("こう") + "state\n";
  replay_result r = run_replay(script, o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[0]["ja_mode"].as_string(), "kana");
  EXPECT_EQ(states[0]["ja_text"].as_string(), "学校");
  EXPECT_EQ(states[0]["ja_guide"].as_string(), "か ゛ っ こ う");
  // 84 is the T key, where か lies.
  EXPECT_EQ(states[0]["ja_lit_key"].as_int(), 84);
  EXPECT_EQ(states[1]["ja_typed"].as_string(), "か ゛");
  EXPECT_EQ(states[1]["ja_guide"].as_string(), "っ こ う");
  // The lit key says nothing about Shift: 90, the Z key, is lit for っ, and striking that same key
  // without Shift is the miss that follows.
  EXPECT_EQ(states[1]["ja_lit_key"].as_int(), 90);
  EXPECT_EQ(states[2]["ja_misses"].as_int(), 1);
  EXPECT_EQ(states[2]["sounds_played"].as_int(), 1) << "a miss sounds as in the drills";
  EXPECT_EQ(states[3]["ja_typed"].as_string(), "か ゛ っ");
  // が takes two strokes but is one kana, so with っ the count is 2 and not 3.
  EXPECT_EQ(states[3]["ja_kana"].as_int(), 2);
  EXPECT_EQ(states[4]["ja_done"].as_int(), 1);
  // Six keys: か, ゛, the refused つ, っ, こ and う.
  EXPECT_EQ(states[4]["ja_keys"].as_int(), 6) << "Shift on its own is no keystroke";
}

// The same keys, each 100 ms after the one before.
std::string paced(const std::string& script) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t line; (line = script.find('\n', at)) != std::string::npos; at = line + 1) {
    std::string text = script.substr(at, line + 1 - at);
    out += (text.rfind("key ", 0) == 0 ? "wait 100\n" : "") + text;
  }
  return out;
}

// Each kana of the reading as written (a katakana as its hiragana): the
// keys that completed it, the misses while it was being typed, the time
// since the kana before and the keys of that time, a refused one included
// (kana completed together share them: ky to き, a to ゃ, the time in the
// same measure).
TEST(japanese_records, each_kana_typed_is_recorded_with_its_misses_time_and_keys) {
  std::string script = "clock 1000\ncourse romaji\n" +
                       paced(romaji_script("gakya") + "key 90\n" + romaji_script("kka")) +
                       "menu 20\ncourse kana\n" +
                       paced(kana_script("か") + "key 90\n" + kana_script("゛き")) + "menu 21\nrecords\n";
  replay_result r = run_replay(script, course_options("ガきゃっか\n"));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> records = r.records();
  ASSERT_EQ(records.size(), 2u);
  struct expected_kana {
    const char* kana;
    long n, miss, mean_ms, keys;  // mean -1: not timed
  };
  const std::vector<expected_kana> romaji = {{"か", 1, 0, 100, 1},
                                             {"が", 1, 0, -1, 0},
                                             {"き", 1, 0, 200, 2},
                                             {"っ", 1, 1, 300, 3},
                                             {"ゃ", 1, 0, 100, 1}};
  const std::vector<expected_kana> kana = {{"が", 1, 1, -1, 0}, {"き", 1, 0, 100, 1}};
  for (std::size_t run = 0; run < 2; ++run) {
    const json& per_kana = records[run]["per_kana"];
    const std::vector<expected_kana>& expected = run == 0 ? romaji : kana;
    EXPECT_EQ(per_kana.size(), expected.size()) << run;
    for (const expected_kana& k : expected) {
      SCOPED_TRACE(k.kana);
      EXPECT_EQ(per_kana[k.kana]["n"].as_int(), k.n);
      EXPECT_EQ(per_kana[k.kana]["miss"].as_int(), k.miss);
      if (k.mean_ms < 0) {
        EXPECT_TRUE(per_kana[k.kana]["mean_ms"].is_null());
      } else {
        EXPECT_EQ(per_kana[k.kana]["mean_ms"].as_int(), k.mean_ms);
      }
      EXPECT_EQ(per_kana[k.kana]["keys"].as_int(), k.keys);
    }
  }
  EXPECT_EQ(records[0]["misses"].as_int(), 1);
  EXPECT_EQ(records[1]["key_set"].as_int(), KEY_SET_KANA);
}

TEST(japanese_runs, a_level_is_passed_exactly_at_its_target) {
  // 14 words of 3 kana: 42 kana, and at 84 seconds 30 a minute, level 0's
  // target; one second more is 29.
  struct level_case {
    const char* method;
    int seconds;
    int result_kind;
    const char* level_key;
  };
  const level_case cases[] = {
      {"romaji", 84, RESULT_LEVEL_UP, "JaLevel=1"},
      {"romaji", 85, RESULT_TOO_SLOW, "JaLevel=0"},
      {"kana", 84, RESULT_LEVEL_UP, "KanaLevel=1"},
  };
  for (const level_case& c : cases) {
    SCOPED_TRACE(c.seconds);
    bool kana = std::string(c.method) == "kana";
    std::string one = kana ? kana_script("しんや") : romaji_script("shinnya");
    std::string script = "clock 1000\ncourse " + std::string(c.method) + "\n";
    // The first 13 words are struck before the clock moves, and the tick falls just before the
    // last word, so the run lasts exactly c.seconds.
    for (int i = 0; i < 13; ++i) script += one;
    script += "tick " + std::to_string(c.seconds) + "\n" + one + "state\n";
    replay_result r = run_replay(script, course_options("しんや\n"));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    const json s = r.last_state();
    EXPECT_EQ(s["ja_state"].as_int(), JA_RESULT);
    // Integer division decides the case: 42 * 60 / 84 is 30, while 42 * 60 / 85 is 29.6 and is cut
    // to 29, under the target. Rounding up would let the 85-second run pass.
    EXPECT_EQ(s["ja_kana_speed"].as_int(), 42 * 60 / c.seconds);
    EXPECT_EQ(s["ja_result_kind"].as_int(), c.result_kind);
    EXPECT_EQ(s["ja_level"].as_int(), c.result_kind == RESULT_LEVEL_UP ? 1 : 0);
    // Each input method keeps its level under a key of its own: a run in kana input raises
    // KanaLevel, not JaLevel.
    EXPECT_NE(r.ini().find(c.level_key), std::string::npos) << r.ini();
    // The result line names the course as its menu item and the level as
    // the screen titled the run.
    std::string course = kana ? "日本語(かな入力)" : "日本語(ローマ字入力)";
    // rfind() from position 0 compared with 0 is a test for the beginning of the string. The line
    // says level 0 even after a pass, when ja_level is already 1: it names the level that was
    // played.
    EXPECT_EQ(s["last_result"].as_string().rfind("前回：" + course + " レベル 0 ― ", 0), 0u)
        << s["last_result"].as_string();
  }
}

TEST(japanese_runs, the_course_opens_with_the_word_game_and_its_menu_items_follow_the_step) {
  replay_options locked;
  locked.ini = "[nobody]\nStep=4\n";
  replay_result r = run_replay("state\nmenu 20\nstate\ncourse kana\n", locked);
  EXPECT_EQ(r.exit_status, 2) << "course refuses a course not yet open";
  auto states = r.states();
  // The runner stops at the refused course command, but the two states taken before it are still
  // returned.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["japanese_menu_enabled"].as_bool_vector(), (std::vector<bool>{false, false}));
  EXPECT_EQ(states[0]["menu_enabled"].size(), 6u);
  EXPECT_EQ(states[1]["current_step"].as_int(), 6) << "a greyed item does nothing";

  // Menu items 20 and 21 are romaji and kana input, key 32 is Space and Ctrl+P (80) is Previous.
  // Previous has two stages: out of a run it goes to the course's introduction, and from there to
  // the word game.
  replay_result open = run_replay(
      "state\nmenu 21\nstate\nkey 32\nstate\nctrl 80\nstate\nmenu 20\nctrl 80\nstate\n", course_options(""));
  ASSERT_EQ(open.exit_status, 0) << open.errors;
  auto s = open.states();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0]["japanese_menu_enabled"].as_bool_vector(), (std::vector<bool>{true, true}));
  EXPECT_EQ(s[1]["current_step"].as_int(), JAPANESE_STEP);
  EXPECT_EQ(s[1]["ja_mode"].as_string(), "kana");
  EXPECT_EQ(s[1]["ja_state"].as_int(), JA_INTRO);
  EXPECT_EQ(s[2]["ja_state"].as_int(), JA_RUNNING) << "Space starts a run";
  EXPECT_TRUE(s[2]["timer_active"].as_bool());
  EXPECT_EQ(s[3]["ja_state"].as_int(), JA_INTRO) << "Previous leaves the run";
  EXPECT_FALSE(s[3]["timer_active"].as_bool());
  EXPECT_EQ(s[4]["current_step"].as_int(), WORD_GAME_STEP) << "Previous on the introduction: the word game";
  // Leaving the course does not undo the choice of method: menu item 20 set romaji just before.
  EXPECT_EQ(s[4]["ja_mode"].as_string(), "romaji");
}

// ---------------------------------------------------------------------------
// 4. The screen and the records, in-process
// ---------------------------------------------------------------------------

TEST(japanese_menu, its_two_items_follow_the_steps_after_a_separator_and_open_with_the_word_game) {
  course_program program("", "[nobody]\nStep=4\n");
  const std::vector<std::string> items = {"基礎事項(&P)",
                                          "中段の練習(asdf...)(&A)",
                                          "上段の練習(qwer...)(&Q)",
                                          "下段の練習(zxcv...)(&Z)",
                                          "数字の練習(1234...)(&1)",
                                          "スピードアップ！(&S)",
                                          "-",
                                          "日本語(ローマ字入力)(&R)",
                                          "日本語(かな入力)(&K)",
                                          "自分の文章で練習...(&O)",
                                          "-",
                                          "記号の練習(!\"#$...)(&Y)",
                                          "苦手なキーの練習(&W)",
                                          "-",
                                          "終了(&X)"};
  EXPECT_EQ(platform_test::popup_items(0), items);
  EXPECT_TRUE(menu_item_greyed(JAPANESE_ROMAJI_COMMAND));
  EXPECT_TRUE(menu_item_greyed(JAPANESE_KANA_COMMAND));
  EXPECT_TRUE(menu_item_greyed(OWN_TEXT_COMMAND));
  EXPECT_FALSE(platform_test::choose_menu_item(JAPANESE_KANA_COMMAND));
  // Passing the number drill opens the word game, and the course with it.
  select_step(4);
  settle();
  complete_step();
  EXPECT_EQ(unlocked_step, WORD_GAME_STEP);
  EXPECT_FALSE(menu_item_greyed(JAPANESE_ROMAJI_COMMAND));
  EXPECT_FALSE(menu_item_greyed(JAPANESE_KANA_COMMAND));
  EXPECT_FALSE(menu_item_greyed(OWN_TEXT_COMMAND));
  EXPECT_TRUE(platform_test::choose_menu_item(JAPANESE_KANA_COMMAND));
  EXPECT_EQ(current_step, JAPANESE_STEP);
}

// The list's lines that a method cannot use are told in one message, once
// while the program runs, on the introduction of whichever method is
// entered first: no run is going while the box is open, and the key-up of
// the key that closed it reaches only the introduction.
TEST(japanese_words, unusable_lines_are_told_once_on_the_introduction_before_any_run) {
  struct told_case {
    const char* words;
    std::vector<std::string> told;  // UTF-8
  };
  const told_case cases[] = {
      {"日本\nねこ\n１２３\n",
       {"words-ja.txt の 1 行目は、ローマ字入力でもかな入力でも打てないので使いません。"}},
      {"ねこ\n１２３\n", {"words-ja.txt の 2 行目は、かな入力では打てないので使いません。"}},
      {"１２３\n", {"1 行目は、かな入力では", "かな入力では使える行がないので、内蔵の単語で練習します。"}},
  };
  for (const told_case& c : cases) {
    SCOPED_TRACE(c.words);
    course_program program(c.words);
    struct moment {
      int state;
      bool recording;
    };
    std::vector<moment> shown;
    platform_test::on_message_box([&](const platform_test::MessageBoxRecord&) {
      shown.push_back({ja.state, record_is_open()});
    });
    platform_test::choose_menu_item(JAPANESE_ROMAJI_COMMAND);
    settle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].state, JA_INTRO);
    EXPECT_FALSE(shown[0].recording);
    std::string text = zv_sjis::sjis_to_utf8(platform_test::message_boxes().back().text);
    for (const std::string& part : c.told) EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_EQ(text.find("ローマ字入力では打てない"), std::string::npos) << text;
    for (int key : {KEY_SPACE, 13})
      platform_test::key_up(key);  // the key that closed the box: Space or Enter
    settle();
    EXPECT_EQ(ja.state, JA_INTRO);
    program.press(KEY_SPACE);
    EXPECT_EQ(ja.state, JA_RUNNING);
    EXPECT_EQ(ja.keys, 0);
    EXPECT_EQ(ja.misses, 0);
    // Neither method tells it again.
    for (int command : {JAPANESE_KANA_COMMAND, JAPANESE_ROMAJI_COMMAND}) program.begin(command);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(ja.state, JA_RUNNING);
    platform_test::on_message_box({});
  }
}

// Every entry once before any comes again, and never one twice in a row,
// from bag to bag; a pool of other entries starts a bag of its own.
TEST(japanese_words, a_run_draws_its_phrases_from_a_shuffled_bag) {
  const char* texts[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  const std::vector<const char*> eleven(std::begin(texts), std::end(texts));
  for (unsigned seed : {1u, 7u, 4242u}) {
    platform_srand(seed);
    entry_bag bag;
    std::size_t last = eleven.size();
    for (int round = 0; round < 20; ++round) {
      std::set<std::size_t> one_bag;
      for (std::size_t i = 0; i < eleven.size(); ++i) {
        std::size_t drawn = bag.draw(eleven);
        ASSERT_LT(drawn, eleven.size());
        EXPECT_NE(drawn, last) << "seed " << seed << ", round " << round;
        last = drawn;
        one_bag.insert(drawn);
      }
      EXPECT_EQ(one_bag.size(), eleven.size()) << "seed " << seed << ", round " << round;
    }
    const std::vector<const char*> two(eleven.begin(), eleven.begin() + 2);
    std::set<std::size_t> first_two = {bag.draw(two), bag.draw(two)};
    EXPECT_EQ(first_two.size(), 2u) << "a new pool, a new bag";
  }
  // A run of 11 words of 3 kana: 14 phrases, the first 11 all different.
  course_program program(
      "さかな\nつくえ\nくるま\nさくら\nあたま\nこころ\nうしろ\nみなみ\nあした\nとけい\nさいふ\n");
  program.begin(JAPANESE_ROMAJI_COMMAND);
  ASSERT_EQ(ja.phrases.size(), 14u);
  std::set<std::string> first;
  for (std::size_t i = 0; i < 11; ++i) first.insert(ja.phrases[i].text);
  EXPECT_EQ(first.size(), 11u);
  for (std::size_t i = 1; i < ja.phrases.size(); ++i)
    EXPECT_STRNE(ja.phrases[i].text, ja.phrases[i - 1].text) << i;
}

TEST(japanese_screen, the_next_key_is_lit_with_the_hand_on_it_and_shift_with_a_shifted_kana) {
  course_program program("ちゃ\tちゃ\n");
  program.begin(JAPANESE_KANA_COMMAND);
  ASSERT_EQ(ja.state, JA_RUNNING);
  // ち is A; ゃ is Shift and 7.
  EXPECT_TRUE(flag_set('A', pressed_flag));
  EXPECT_TRUE(flag_set('A', hand_flag));
  EXPECT_FALSE(flag_set(KEY_SHIFT, pressed_flag));
  const key_info& a = key_of('A');
  // The key's top left corner in the client area: its column counts quarter widths and its row
  // whole rows, each added to the keyboard's own offset.
  int left = a.column * quarter_width + keyboard_left, top = a.row * row_height + keyboard_top;
  // Near the lower left corner of the key, away from what is drawn on its face. Either of two reds
  // counts as lit.
  COLORREF face = platform_test::client_pixel(left + 2, top + row_height - 3);
  EXPECT_TRUE(face == RGB(255, 64, 64) || face == RGB(255, 0, 64)) << std::hex << face << ": lit red";

  program.press('Q');  // た: a miss, lit red while it is down
  EXPECT_EQ(ja.misses, 1);
  EXPECT_TRUE(flag_set('A', pressed_flag)) << "the guide stays on the key asked";

  program.press('A');
  EXPECT_FALSE(flag_set('A', hand_flag));
  EXPECT_FALSE(flag_set('A', pressed_flag));
  EXPECT_TRUE(flag_set('7', pressed_flag));
  EXPECT_TRUE(flag_set('7', hand_flag));
  EXPECT_TRUE(flag_set(KEY_SHIFT, pressed_flag));
  // Shift is lit along with the key, but japanese_lit_key() names only the key that types the
  // kana.
  EXPECT_EQ(japanese_lit_key(), '7');

  program.press('7');  // without Shift: や, not ゃ
  EXPECT_EQ(ja.misses, 2);
  EXPECT_TRUE(flag_set(KEY_SHIFT, pressed_flag)) << "lit again after the key-up";
  // Here Shift is really held, and releasing it must leave no light behind: the next word begins
  // with ち, which needs no Shift.
  program.strike(keystroke('7', true));
  EXPECT_EQ(ja.done, 1);
  EXPECT_TRUE(flag_set('A', pressed_flag)) << "the next word's first key";
  EXPECT_FALSE(flag_set('7', hand_flag));
  EXPECT_FALSE(flag_set(KEY_SHIFT, pressed_flag));
}

// A touch typist strikes Shift with the other hand: the Shift opposite the
// hand that the key's finger belongs to is lit, the other stays as it was.
TEST(japanese_screen, a_shifted_kana_lights_the_shift_of_the_other_hand_alone) {
  // The flag of KEY_SHIFT is set in both cases and cannot tell the two Shift keys apart, so the
  // test reads pixels. ゃ on 7 belongs to the right hand and lights the left Shift; ぁ on 3 belongs
  // to the left hand and lights the right one.
  struct shift_case {
    const char* words;
    int first_key, shifted_key;  // ゃ on 7 (right hand), ぁ on 3 (left hand)
    bool left_shift_lit;
  };
  const shift_case cases[] = {
      {"ちゃ\tちゃ\n", 'A', '7', true},
      {"ふぁ\tふぁ\n", '2', '3', false},
  };
  for (const shift_case& c : cases) {
    SCOPED_TRACE(c.words);
    course_program program(c.words);
    program.begin(JAPANESE_KANA_COMMAND);
    // Inside each Shift key, clear of its legend and of the hand.
    int top = keyboard_top + 3 * row_height, bottom = top + row_height;
    // Takes the left edge of a Shift key and captures bottom by reference; both Shift keys are in
    // the same row, so only the x position differs.
    auto lit = [&](int left) {
      COLORREF face = platform_test::client_pixel(left + 2, bottom - 3);
      return face == RGB(255, 64, 64) || face == RGB(255, 0, 64);
    };
    int left_shift = keyboard_left, right_shift = keyboard_left + 53 * quarter_width;
    // The first kana of both words is typed without Shift, so neither Shift may be lit yet.
    EXPECT_FALSE(lit(left_shift));
    EXPECT_FALSE(lit(right_shift));
    program.press(c.first_key);
    ASSERT_EQ(japanese_lit_key(), c.shifted_key);
    EXPECT_TRUE(flag_set(KEY_SHIFT, pressed_flag));
    EXPECT_EQ(lit(left_shift), c.left_shift_lit);
    EXPECT_EQ(lit(right_shift), !c.left_shift_lit);
    // The key-up of a wrong key draws the guide again, the same Shift alone.
    program.press(c.shifted_key);
    EXPECT_EQ(lit(left_shift), c.left_shift_lit);
    EXPECT_EQ(lit(right_shift), !c.left_shift_lit);
    program.strike(keystroke(c.shifted_key, true));
    // The finished word brings up the next one, which again starts with an unshifted kana, so both
    // Shift keys go dark.
    EXPECT_EQ(ja.done, 1);
    EXPECT_FALSE(flag_set(KEY_SHIFT, pressed_flag));
    EXPECT_FALSE(lit(left_shift));
    EXPECT_FALSE(lit(right_shift));
  }
}

// A key or a tick repaints only what it changed: the characters of the
// lines whose character or colour changed, the struck key and the guide
// where its release took it away. After each, in both methods, through
// misses, right keys with Shift, new phrases and ticks, the window is what
// a whole repaint draws; a miss, down and up, puts a few keys and a few
// characters on the screen, not the lines above the keyboard.
TEST(japanese_screen, a_key_or_a_tick_repaints_only_what_it_changed) {
  auto sent = [] {
    long long area = 0;
    for (const RECT& r : platform_test::take_flushed_rects())
      area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return area;
  };
  auto whole_repaint_agrees = [] {
    const int w = platform_test::client_width(), h = platform_test::client_height();
    std::vector<COLORREF> shown;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) shown.push_back(platform_test::client_pixel(x, y));
    HDC dc = GetDC(main_window);
    invalidate_all(dc);
    ReleaseDC(main_window, dc);
    settle();
    for (int y = 0, i = 0; y < h; ++y)
      for (int x = 0; x < w; ++x, ++i)
        if (shown[static_cast<size_t>(i)] != platform_test::client_pixel(x, y)) return false;
    return true;
  };
  for (int command : {JAPANESE_ROMAJI_COMMAND, JAPANESE_KANA_COMMAND}) {
    SCOPED_TRACE(command == JAPANESE_ROMAJI_COMMAND ? "romaji" : "kana");
    // No digit and no kana of a digit key: 1 is always a miss.
    course_program program("知識\tちしき\nちゃ\tちゃ\n");
    program.begin(command);
    ASSERT_EQ(ja.state, JA_RUNNING);
    // The struck key lit and put back, the guide's key, and at most the
    // line of figures when a number gains a digit.
    const long long most =
        3LL * key_width * row_height + 1LL * (client_width - 2 * key_width) * (2 * row_height / 5);
    for (int i = 0; i < 30 && ja.state == JA_RUNNING; ++i) {
      SCOPED_TRACE("event " + std::to_string(i));
      platform_test::take_flushed_rects();
      if (i % 3 == 0) {
        program.press('1');
        EXPECT_LE(sent(), most) << "a miss sent more than its keys and figures";
      } else {
        program.strike(ja.phrase.next_keystroke());
      }
      ASSERT_TRUE(whole_repaint_agrees()) << "a key left other pixels than a repaint draws";
      if (i % 4 == 0) {
        platform_test::fire_timer();
        settle();
        ASSERT_TRUE(whole_repaint_agrees()) << "a tick left other pixels than a repaint draws";
      }
    }
    EXPECT_GE(ja.done, 2);
    EXPECT_GE(ja.misses, 5);
  }
}

TEST(japanese_records, every_run_is_recorded_as_a_japanese_run_with_its_misses) {
  course_program program("しんや\n", "[nobody]\nStep=5\nJaLevel=3\n");
  program.begin(JAPANESE_ROMAJI_COMMAND);
  ASSERT_TRUE(record_is_open());
  EXPECT_EQ(record_current().kind, RUN_JAPANESE);
  EXPECT_EQ(record_current().key_set, KEY_SET_ROMAJI);
  EXPECT_EQ(record_current().level, 3);
  EXPECT_EQ(record_current().step, JAPANESE_STEP);
  program.type("shiny");  // the y is refused: ん wants its second n
  program.type("nya");
  for (int i = 1; i < 14; ++i) program.type("sinnya");
  ASSERT_EQ(ja.state, JA_RESULT);
  const run_record& run = record_current();
  EXPECT_FALSE(record_is_open());
  EXPECT_EQ(run.ended, RUN_TYPED);
  EXPECT_EQ(run.keys, ja.keys);
  EXPECT_EQ(run.misses, 1);
  EXPECT_EQ(run.speed, ja.key_speed);
  EXPECT_EQ(run.kana_per_minute, ja.kana_speed) << "the figure its level was judged on";
  ASSERT_EQ(run.confusion_count, 1);
  EXPECT_EQ(run.confusions[0].asked, 'N');
  EXPECT_EQ(run.confusions[0].pressed, 'Y');

  // A run left by Previous is kept as left; a Shift state wrong for the key
  // is charged to Shift.
  program.press(KEY_SPACE);
  platform_test::choose_menu_item(JAPANESE_KANA_COMMAND);
  settle();
  platform_test::set_clock(1700000000);
  program.press(KEY_SPACE);
  platform_test::advance_clock(1000);
  program.press('D');  // し
  platform_test::advance_clock(1000);
  program.press('Y');  // ん
  platform_test::advance_clock(1000);
  program.strike(keystroke('7', false));  // や where ゃ is not asked: right
  EXPECT_EQ(ja.misses, 0);
  platform_test::advance_clock(1000);
  program.strike(keystroke('D', true));  // し with Shift: the key, not Shift, was wrong
  platform_test::choose_menu_item(PREVIOUS_COMMAND);
  settle();
  const run_record& left = record_current();
  EXPECT_EQ(left.ended, RUN_LEFT);
  EXPECT_EQ(left.duration_ms, 4000);
  EXPECT_EQ(left.kana_per_minute, 3 * 60000 / 4000) << "し ん や over the time it took";
  EXPECT_EQ(left.key_set, KEY_SET_KANA);
  EXPECT_EQ(left.misses, 1);
  ASSERT_EQ(left.confusion_count, 1);
  EXPECT_EQ(left.confusions[0].asked, 'D');
  EXPECT_EQ(left.confusions[0].pressed, VK_RSHIFT) << "the Shift a touch typist holds for D, none told";
}

// 学校 (が っ こ う) ten times, a tick before each: 40 kana and 50 keys in 10
// seconds. The record, the result line and the CSV hold its kana a minute.
TEST(japanese_records, a_run_keeps_its_kana_a_minute_in_its_record_result_line_and_csv) {
  std::string script = "course kana\n";
  for (int i = 0; i < 10; ++i) script += "tick\n" + kana_script("か゛っこう");
  replay_result r =
      run_replay(script + "state\nrecords\ndialog export out.csv\n", course_options("学校\tがっこう\n"));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> records = r.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["kana_per_minute"].as_int(), 40 * 60 / 10);
  EXPECT_EQ(records[0]["speed"].as_int(), 50 * 60 / 10);
  EXPECT_EQ(r.last_state()["last_result"].as_string(),
            "前回：日本語(かな入力) レベル 0 ― 50打 ミス0回 240字/分（300打/分） 合格");
  std::string csv = read_file(r.work_path("out.csv"));
  EXPECT_NE(csv.find(",ended,kana_per_minute,source\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",japanese,7,0,202,0,50,0,"), std::string::npos) << csv;
  EXPECT_EQ(csv.substr(csv.size() - 10), ",240,list\n") << csv;
}

const run_key_stat* stat_of(const run_record& r, int vk) {
  for (int i = 0; i < r.key_count; ++i) {
    if (r.per_key[i].vk == vk) return &r.per_key[i];
  }
  return nullptr;
}

// 今日 is き, Shift+9 (ょ), う: fourteen of them make a run of 42 kana. The
// first ょ is struck once without Shift.
TEST(japanese_records, a_right_shift_press_counts_for_the_shift_held_so_one_slip_in_fifteen_is_7_percent) {
  struct shift_case {
    const char* name;
    int shift;    // as the keyboard tells it
    int counted;  // the Shift the right presses count for
    int charged;  // the Shift the slip is charged to
  };
  const shift_case cases[] = {
      {"the left Shift, as a touch typist holds it for 9", VK_LSHIFT, VK_LSHIFT, VK_LSHIFT},
      {"the right Shift is taken too, and counted as pressed", VK_RSHIFT, VK_RSHIFT, VK_LSHIFT},
      {"a Shift whose side is not told is the touch typist's", KEY_SHIFT, VK_LSHIFT, VK_LSHIFT},
  };
  for (const shift_case& c : cases) {
    SCOPED_TRACE(c.name);
    course_program program("今日\tきょう\n", "[nobody]\nStep=5\nKanaLevel=1\n");
    program.begin(JAPANESE_KANA_COMMAND);
    auto strike_yo = [&] {
      platform_test::key_down(c.shift);
      program.press('9');
      platform_test::key_up(c.shift);
      settle();
    };
    for (int phrase = 0; phrase < 14; ++phrase) {
      program.press('G');
      if (phrase == 0) program.press('9');  // よ where ょ is asked
      strike_yo();
      program.press('4');
    }
    ASSERT_EQ(ja.state, JA_RESULT);
    const run_record& run = record_current();
    EXPECT_EQ(run.keys, 43) << "a keystroke with its Shift is one key";
    EXPECT_EQ(run.misses, 1);
    int other = c.counted == VK_LSHIFT ? VK_RSHIFT : VK_LSHIFT;
    const run_key_stat* counted = stat_of(run, c.counted);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->presses, 14u);
    EXPECT_EQ(counted->misses, c.charged == c.counted ? 1u : 0u);
    EXPECT_EQ(stat_of(run, KEY_SHIFT), nullptr) << "every Shift is recorded by its side";
    const run_key_stat* charged = stat_of(run, c.charged);
    ASSERT_NE(charged, nullptr);
    EXPECT_EQ(charged->misses, 1u);
    if (c.charged != c.counted) {
      EXPECT_EQ(stat_of(run, other)->presses, 0u);
    }
    EXPECT_EQ(stat_of(run, '9')->presses, 14u);
    EXPECT_EQ(stat_of(run, '9')->misses, 0u) << "9 was struck right, its Shift was missing";
    ASSERT_EQ(run.confusion_count, 1);
    EXPECT_EQ(run.confusions[0].asked, c.charged);
    EXPECT_EQ(run.confusions[0].pressed, '9');
  }
}

}  // namespace
