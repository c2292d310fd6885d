// The resume screen: what it shows, and which events leave it for the step
// the user had reached.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "host/settings.h"
#include "lessons/japanese.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "resources/ids.h"
#include "screen/metrics.h"
#include "support/program.h"
#include "support/replay.h"
#include "support/surface_fixture.h"

namespace {

class resume_events : public testing::Test {
 protected:
  void SetUp() override {
    use_step_handlers(recording_steps);
    unlocked_step = 3;
    current_step = RESUME_STEP;
    take_events();
  }
  void TearDown() override {
    use_steps(nullptr, 0);
    current_step = 0;
    unlocked_step = 0;
    last_japanese_method = STEPS_PRACTISED;
  }
};

class resume_page : public surface_fixture {};

}  // namespace

// With unlocked_step at 3, each case must end on step 3 and record exactly one event, that step's
// EV_START with key 0.
TEST_F(resume_events, any_key_next_or_previous_enters_the_highest_open_step) {
  struct leave_case {
    int event, key;
  } cases[] = {{EV_KEYDOWN, 32},  {EV_KEYDOWN, 65}, {EV_KEYDOWN, 13},
               {EV_KEYDOWN, 243}, {EV_NEXT, 0},     {EV_PREV, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + " " + std::to_string(c.key));
    // The case before left current_step at 3, so the page has to be entered again.
    current_step = RESUME_STEP;
    resume_step(nullptr, c.event, c.key);
    EXPECT_EQ(current_step, 3);
    EXPECT_EQ(take_events(), (event_list{{3, EV_START, 0, true}}));
  }
}

// The Japanese course practised last, once it is open, is entered at its
// introduction with the command of its item; otherwise the step is.
TEST_F(resume_events, a_key_enters_the_japanese_course_when_it_was_practised_last) {
  struct course_case {
    int unlocked, method;
    event_list entered;
  } cases[] = {
      {5, 1, {{JAPANESE_STEP, EV_START, JAPANESE_KANA_COMMAND, true}}},
      {5, 0, {{JAPANESE_STEP, EV_START, JAPANESE_ROMAJI_COMMAND, true}}},
      {4, 1, {{4, EV_START, 0, true}}},
      {5, STEPS_PRACTISED, {{5, EV_START, 0, true}}},
  };
  for (const course_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unlocked) + " " + std::to_string(c.method));
    unlocked_step = c.unlocked;
    last_japanese_method = c.method;
    current_step = RESUME_STEP;
    resume_step(nullptr, EV_KEYDOWN, 32);
    EXPECT_EQ(take_events(), c.entered);
  }
}

TEST_F(resume_events, key_ups_ticks_and_key_set_changes_leave_the_page_in_place) {
  for (int event : {EV_KEYUP, EV_TIMER, EV_KEYSET_CHANGED, EV_PASSED, EV_FAILED}) {
    resume_step(nullptr, event, 17);
    EXPECT_EQ(current_step, RESUME_STEP) << event;
  }
  // One check after the loop covers all five events, since nothing empties the log between them.
  EXPECT_TRUE(take_events().empty());
}

// Step 3's page must equal one drawn by hand and step 2's must differ from it, which shows that
// the name follows unlocked_step.
TEST_F(resume_page, names_the_step_to_resume) {
  open_window(640, 480);
  auto page = [&](int step) {
    unlocked_step = step;
    // Without this, pixels of the page painted before would stay and blur the comparison.
    clear();
    resume_step(surface, EV_PAINT, 0);
    return pixels(0, 0, client_width, client_height);
  };
  const auto step_three = page(3);
  const auto step_two = page(2);
  unlocked_step = 0;

  // The same page drawn by hand from the text a person should read.
  clear();
  HFONT displaced = SelectObject(surface, kana_font);
  draw_title(surface, SJ("練習を始めましょう"));
  SetTextColor(surface, DARK_BLUE);
  // The body text is centred between x 30 and 610, from a third of the height (y 160) downwards.
  RECT body = {30, 480 / 3, 640 - 30, 480};
  DrawText(surface,
           SJ("あなたが練習しているステップは「下段の練習(zxcv...)"
              "」です。\n\n\nこのステップの練習を続けます。\n\n\n"
              "何かキーを押すと、練習を開始します。"),
           -1, &body, DT_CENTER);
  // The font that was selected before goes back, so the surface is left as it was found.
  SelectObject(surface, displaced);
  const auto expected = pixels(0, 0, client_width, client_height);

  EXPECT_EQ(step_three, expected);
  EXPECT_NE(step_two, expected);
  // Two blank pages would also be equal; this makes sure that body text was really drawn.
  EXPECT_GT(count_color(0, 480 / 3, 640, 480, DARK_BLUE), 0);
}

// The Japanese course practised last is named as its menu item with its
// level, in a sentence of its own; the steps' sentence stays as it is.
TEST_F(resume_page, names_the_japanese_course_with_its_level_when_it_was_practised_last) {
  open_window(640, 480);
  struct named_case {
    int unlocked, method, course_level;
    const char* body;
  } cases[] = {
      {5, 1, 3,
       SJ("あなたが練習しているのは「日本語(かな入力)」のレベル 3 です。\n\n\nこの練習を続けます。\n\n\n"
          "何かキーを押すと、練習を開始します。")},
      {5, 0, 10,
       SJ("あなたが練習しているのは「日本語(ローマ字入力)」のレベル MAX "
          "です。\n\n\nこの練習を続けます。\n\n\n"
          "何かキーを押すと、練習を開始します。")},
      {4, 1, 3,
       SJ("あなたが練習しているステップは「数字の練習(1234...)"
          "」です。\n\n\nこのステップの練習を続けます。\n\n\n"
          "何かキーを押すと、練習を開始します。")},
  };
  for (const named_case& c : cases) {
    SCOPED_TRACE(c.body);
    unlocked_step = c.unlocked;
    last_japanese_method = c.method;
    japanese_level[c.method] = c.course_level;
    clear();
    resume_step(surface, EV_PAINT, 0);
    const auto page = pixels(0, 0, client_width, client_height);
    clear();
    HFONT displaced = SelectObject(surface, kana_font);
    draw_title(surface, SJ("練習を始めましょう"));
    SetTextColor(surface, DARK_BLUE);
    RECT body = {30, 480 / 3, 640 - 30, 480};
    DrawText(surface, c.body, -1, &body, DT_CENTER);
    SelectObject(surface, displaced);
    EXPECT_EQ(page, pixels(0, 0, client_width, client_height));
    japanese_level[c.method] = 0;
  }
  unlocked_step = 0;
  last_japanese_method = STEPS_PRACTISED;
}

TEST_F(resume_page, start_asks_for_a_paint) {
  open_window(640, 480);
  settle();
  // No paint may be waiting beforehand, or the check after EV_START would prove nothing.
  ASSERT_FALSE(platform_test::paint_pending());
  resume_step(nullptr, EV_START, 0);
  EXPECT_TRUE(platform_test::paint_pending());
}

// The whole program: a start with progress shows the page, and only a key
// that reaches it, Ctrl+N or Ctrl+P leaves it for the step's introduction.
TEST(resume_screen, start_with_progress_waits_for_a_key) {
  struct run_case {
    std::string leave;
  } cases[] = {{"key 32"}, {"key 65"}, {"key 13"}, {"ctrl 78"}, {"ctrl 80"}};
  replay_options options;
  options.ini = "[nobody]\nStep=3\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leave);
    // Three state lines: at start-up, after a lone Ctrl (17) and the release of A (65), and after
    // the key that leaves. Ctrl with 78 is Ctrl+N, with 80 Ctrl+P.
    const replay_result r = run_replay("state\nkey 17\nup 65\nstate\n" + c.leave + "\nstate\n", options);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    const auto states = r.states();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]["current_step"].as_int(), RESUME_STEP);
    EXPECT_EQ(states[1]["current_step"].as_int(), RESUME_STEP) << "Ctrl alone and a key-up leave it in place";
    EXPECT_EQ(states[2]["current_step"].as_int(), 3);
    EXPECT_EQ(states[2]["unlocked_step"].as_int(), 3);
    EXPECT_EQ(states[2]["lesson_phase"]["3"].as_int(), 0) << "the step starts at its introduction";
  }
  const replay_result fresh = run_replay("state\n", {});
  EXPECT_EQ(fresh.last_state()["current_step"].as_int(), 0) << "no progress, no page";
}

// What was practised last is kept in the settings file when a run starts,
// and the next start's page leads there.
TEST(resume_screen, the_next_start_resumes_what_was_practised_last) {
  replay_options japanese;
  japanese.ini = "[nobody]\nStep=5\n";
  replay_result practised = run_replay("course kana\nstate\n", japanese);
  ASSERT_EQ(practised.exit_status, 0) << practised.errors;
  EXPECT_NE(practised.ini().find("Last=kana"), std::string::npos) << practised.ini();

  replay_options resumed;
  resumed.ini = "[nobody]\nStep=5\nKanaLevel=3\nLast=kana\n";
  replay_result next = run_replay("state\nkey 32\nstate\nmenu 5\nkey 32\nstate\n", resumed);
  ASSERT_EQ(next.exit_status, 0) << next.errors;
  const auto states = next.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["current_step"].as_int(), RESUME_STEP);
  EXPECT_EQ(states[1]["current_step"].as_int(), JAPANESE_STEP);
  EXPECT_EQ(states[1]["ja_mode"].as_string(), "kana");
  EXPECT_EQ(states[1]["ja_state"].as_int(), JA_INTRO) << "the course starts at its introduction";
  EXPECT_EQ(states[1]["ja_level"].as_int(), 3);
  // A run of the word game afterwards: the steps again.
  EXPECT_NE(next.ini().find("Last=step"), std::string::npos) << next.ini();
}
