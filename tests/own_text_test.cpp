// Practising on a text of one's own: the runner's `owntext` reads a file as
// the window does and the Japanese course types its phrases in order, a run
// at a time, each run going on where the last stopped.
//
// Sections:
//   1. Helpers
//   2. The course on a text
//   3. Files and texts the course cannot use
#include "lessons/own_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kana/typing.h"
#include "lessons/japanese.h"
#include "platform/sjis.h"
#include "resources/ids.h"
#include "support/keystrokes.h"
#include "support/replay.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

const char* const FOUR_SENTENCES =
    "今日は雨が降っています。駅まで歩いて行きました。\n"
    "新しい本を買いたいです。\n"
    "友達と一緒に映画を見ました。\n";

replay_options text_options(const std::string& name, const std::string& contents) {
  replay_options o;
  o.ini = "[nobody]\nStep=5\n";
  o.files = {{name, contents}};
  return o;
}

// The keys the guide asks for, one after the other, to the end of the
// reading (UTF-8), with a state line after each phrase.
std::string guide_script(input_mode mode, const std::string& reading) {
  std::string sjis;
  EXPECT_TRUE(zv_sjis::utf8_to_sjis(reading, sjis));
  phrase_typing typing;
  EXPECT_TRUE(typing.start(mode, sjis.c_str())) << reading;
  std::vector<int> strokes;
  while (!typing.finished()) {
    int stroke = typing.next_keystroke();
    strokes.push_back(stroke);
    typing.type(stroke);
  }
  return strokes_script(strokes) + "state\n";
}

std::vector<std::vector<std::string>> phrases_of(const json& state) {
  std::vector<std::vector<std::string>> out;
  const json& phrases = state["own_phrases"];
  for (int i = 0; i < static_cast<int>(phrases.size()); ++i)
    out.push_back({phrases[i][0].as_string(), phrases[i][1].as_string()});
  return out;
}

// ---------------------------------------------------------------------------
// 2. The course on a text
// ---------------------------------------------------------------------------

// The four sentences, two of them on one line, are four phrases with their
// readings in order; following the guide key by key ends each run without a
// miss, the result says how far through the text the runs have come, and
// the next run goes on where the last stopped.
TEST(own_text_course, four_sentences_typed_by_the_guide_in_both_methods) {
  const std::vector<std::vector<std::string>> expected = {
      {"今日は雨が降っています。", "きょうはあめがふっています。"},
      {"駅まで歩いて行きました。", "えきまであるいていきました。"},
      {"新しい本を買いたいです。", "あたらしいほんをかいたいです。"},
      {"友達と一緒に映画を見ました。", "ともだちといっしょにえいがをみました。"},
  };
  for (input_mode mode : {input_mode::romaji, input_mode::kana}) {
    std::string method = mode == input_mode::romaji ? "romaji" : "kana";
    SCOPED_TRACE(method);
    // A run takes phrases until their readings hold 40 kana: three here.
    std::string script = "clock 1000\nowntext four.txt " + method + "\nstate\n";
    for (int i = 0; i < 3; ++i) script += guide_script(mode, expected[i][1]);
    script += "key 32\nstate\n" + guide_script(mode, expected[3][1]) + "key 32\nstate\n";
    replay_result r = run_replay(script, text_options("four.txt", FOUR_SENTENCES));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_TRUE(r.message_boxes().empty());
    std::vector<json> states = r.states();
    ASSERT_EQ(states.size(), 7u);
    EXPECT_EQ(phrases_of(states[0]), expected);
    EXPECT_EQ(states[0]["ja_state"].as_int(), JA_RUNNING);
    EXPECT_EQ(states[0]["ja_text"].as_string(), expected[0][0]);
    EXPECT_EQ(states[0]["ja_phrases"].as_int(), 3);
    EXPECT_EQ(states[1]["ja_text"].as_string(), expected[1][0]);
    EXPECT_EQ(states[3]["ja_state"].as_int(), JA_RESULT);
    EXPECT_EQ(states[3]["ja_misses"].as_int(), 0);
    EXPECT_EQ(states[3]["ja_done"].as_int(), 3);
    EXPECT_EQ(states[3]["own_done"].as_int(), 3);
    // The next run: the fourth phrase alone, then the text from its start.
    EXPECT_EQ(states[4]["ja_text"].as_string(), expected[3][0]);
    EXPECT_EQ(states[4]["ja_phrases"].as_int(), 1);
    EXPECT_EQ(states[5]["ja_state"].as_int(), JA_RESULT);
    EXPECT_EQ(states[5]["ja_misses"].as_int(), 0);
    EXPECT_EQ(states[5]["own_done"].as_int(), 4);
    EXPECT_EQ(states[6]["ja_text"].as_string(), expected[0][0]);
    EXPECT_EQ(states[6]["own_done"].as_int(), 0);
  }
}

// A run left before its end: the next one starts at the phrase it left,
// and the method's own item afterwards goes back to the course's words.
TEST(own_text_course, a_run_left_goes_on_at_its_phrase_and_the_item_brings_back_the_course_words) {
  std::string script = "clock 1000\nowntext four.txt romaji\n" +
                       guide_script(input_mode::romaji, "きょうはあめがふっています。") +
                       "type ek\nctrl 78\nstate\n" + "menu " + std::to_string(JAPANESE_ROMAJI_COMMAND) +
                       "\nkey 32\nstate\n";
  replay_result r = run_replay(script, text_options("four.txt", FOUR_SENTENCES));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> states = r.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[1]["ja_text"].as_string(), "駅まで歩いて行きました。");
  EXPECT_EQ(states[1]["ja_typed"].as_string(), "");
  EXPECT_EQ(states[1]["own_done"].as_int(), 1);
  EXPECT_NE(states[2]["ja_text"].as_string(), "駅まで歩いて行きました。");
  EXPECT_EQ(states[2]["ja_state"].as_int(), JA_RUNNING);
}

// The same text handed over again with a reading corrected goes on where
// the runs stopped, with the reading as corrected; another text starts at
// its first phrase. A text handed over is taken as the course starts.
TEST(own_text_course, a_reading_corrected_keeps_the_place_in_the_text) {
  reset_own_text_state();
  std::vector<own_text_phrase> text = {
      {SJ("雨"), SJ("あめ")}, {SJ("三百"), SJ("さんひゃく")}, {SJ("本"), SJ("ほん")}};
  hand_over_own_text(SJ("雨"), text);
  ASSERT_TRUE(take_own_text());
  own_phrase_typed();
  std::vector<japanese_phrase> run = next_own_run();
  text[1].reading = SJ("さんびゃく");
  hand_over_own_text(SJ("雨"), text);
  // The run going on keeps its phrases until the course starts again.
  EXPECT_STREQ(run.at(0).reading, SJ("さんひゃく"));
  EXPECT_EQ(own_text_phrases().at(1).reading, SJ("さんひゃく"));
  ASSERT_TRUE(take_own_text());
  EXPECT_EQ(own_text_done(), 1);
  EXPECT_EQ(own_text_phrases().at(1).reading, SJ("さんびゃく"));
  text.erase(text.begin());
  hand_over_own_text(SJ("三百"), text);
  ASSERT_TRUE(take_own_text());
  EXPECT_EQ(own_text_done(), 0);
  EXPECT_EQ(own_text_name(), SJ("三百"));
  reset_own_text_state();
}

// Each run's record says where its phrases came from.
TEST(own_text_course, a_run_records_where_its_phrases_came_from) {
  std::string item = "menu " + std::to_string(JAPANESE_ROMAJI_COMMAND) + "\n";
  std::string script = "clock 1000\nowntext four.txt romaji\n" +
                       guide_script(input_mode::romaji, "きょうはあめがふっています。") + item +
                       "key 32\ntype k\n" + item + "records\n";
  replay_result r = run_replay(script, text_options("four.txt", FOUR_SENTENCES));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::vector<json> records = r.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["source"].as_string(), "own");
  EXPECT_EQ(records[0]["ended"].as_string(), "left");
  EXPECT_EQ(records[1]["source"].as_string(), "builtin");
}

// ---------------------------------------------------------------------------
// 3. Files and texts the course cannot use
// ---------------------------------------------------------------------------

// The phrases the method cannot type are left out; a text with none it can
// type, and a file that is no text, are told in one message and start
// nothing.
TEST(own_text_course, what_cannot_be_typed_is_left_out_and_a_file_refused_is_told) {
  const std::string mixed = "Wi-Fiです。３つください。ねこです。\n";
  replay_result kana = run_replay("owntext mixed.txt kana\nstate\n", text_options("mixed.txt", mixed));
  ASSERT_EQ(kana.exit_status, 0) << kana.errors;
  EXPECT_EQ(phrases_of(kana.last_state()),
            (std::vector<std::vector<std::string>>{{"ねこです。", "ねこです。"}}));
  replay_result romaji = run_replay("owntext mixed.txt romaji\nstate\n", text_options("mixed.txt", mixed));
  EXPECT_EQ(phrases_of(romaji.last_state()),
            (std::vector<std::vector<std::string>>{{"３つください。", "３つください。"},
                                                   {"ねこです。", "ねこです。"}}));

  struct refusal {
    const char* name;
    std::string contents;
    const char* message;
  };
  const refusal cases[] = {
      {"digits.txt", "１２３。\n", "かな入力で打てる文がありません"},
      {"binary.dat", std::string("\x89PNG\r\n\x1A\n\0\0", 10), "文章のファイルではない"},
      {"none.txt", "", nullptr},
  };
  for (const refusal& c : cases) {
    replay_options o = text_options(c.name, c.contents);
    if (c.message == nullptr) o.files.clear();
    replay_result r = run_replay("owntext " + std::string(c.name) + " kana\nstate\n", o);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    ASSERT_EQ(r.message_boxes().size(), 1u) << c.name;
    EXPECT_EQ(r.message_boxes()[0].caption, "自分の文章で練習");
    if (c.message != nullptr) {
      EXPECT_NE(r.message_boxes()[0].text.find(c.message), std::string::npos);
    }
    EXPECT_NE(r.last_state()["ja_state"].as_int(), JA_RUNNING) << c.name;
    EXPECT_TRUE(phrases_of(r.last_state()).empty());
  }
}

// The runner's picture of the window, with a text read in it.
TEST(own_text_window_picture, is_the_window_at_the_size_asked) {
  replay_result r =
      run_replay("textwindow four.txt w.png 800 600\n", text_options("four.txt", FOUR_SENTENCES));
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  std::string png = read_file(r.work_path("w.png"));
  ASSERT_GT(png.size(), 24u);
  auto number_at = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(number_at(16), 800);
  EXPECT_EQ(number_at(20), 600);
}

}  // namespace
