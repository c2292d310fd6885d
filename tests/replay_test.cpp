// The scripted runner end to end: its commands, its state line, its
// message-box lines and its handling of mistakes in a script.
#include "support/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/sjis.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/process.h"

namespace {

using zv_sjis::sjis_to_utf8;

TEST(replay, the_state_line_has_every_field_in_order) {
  replay_result r = run_replay("state\n");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  json s = r.last_state();
  const std::vector<std::string> names = {
      "current_step", "unlocked_step", "sub_step", "home_drill_phase", "home_run_state", "run_timed_out",
      "lesson_phase", "lesson_passed", "game_state", "level", "result_kind", "game_text", "text_cursor",
      "run_misses", "run_keystrokes", "run_speed", "run_miss_rate", "word_count", "practice_string",
      "practice_cursor", "miss_counts", "key_count", "remaining_seconds", "timer_active", "sound_on",
      "practice_key_set", "menu_enabled", "sound_checked", "sounds_played", "help_opened", "prompt_text",
      "client_width", "client_height", "key_width", "row_height", "keyboard_left", "keyboard_top",
      "hand_width", "hand_height",
      // The Japanese course's, after the others.
      "japanese_menu_enabled", "ja_mode", "ja_state", "ja_text", "ja_reading", "ja_guide", "ja_typed",
      "ja_done", "ja_phrases", "ja_run_kana", "ja_kana", "ja_keys", "ja_misses", "ja_level", "ja_lit_key",
      "ja_kana_speed", "ja_key_speed", "ja_miss_rate", "ja_result_kind",
      // The records'.
      "last_result",
      // Smooth drawing's.
      "smooth_on", "smooth_checked",
      // The symbols drill's.
      "symbols_phase", "symbols_passed", "symbols_menu_enabled",
      // A text of one's own in the Japanese course: its phrases and how far the runs have come.
      "own_phrases", "own_done",
      // The weak-key drill's.
      "weak_keys", "weak_text", "weak_cursor",
      // The line under the drawing as it reads.
      "status_line"};
  EXPECT_EQ(s.keys(), names);
  EXPECT_EQ(s["practice_string"].size(), 30u);
  EXPECT_EQ(s["miss_counts"].size(), 48u);
  EXPECT_EQ(s["menu_enabled"].as_bool_vector(), (std::vector<bool>{true, false, false, false, false, false}));
  for (const char* object : {"lesson_phase", "lesson_passed"}) {
    EXPECT_EQ(s[object].keys(), (std::vector<std::string>{"2", "3", "4"})) << object;
  }
  EXPECT_EQ(s["prompt_text"].as_string(), "     ");
  EXPECT_EQ(s["client_width"].as_int(), 640);
  EXPECT_EQ(s["client_height"].as_int(), 480);
}

TEST(replay, the_first_size_line_is_the_first_size_message_and_the_clock_needs_no_window) {
  replay_result r = run_replay("# a comment\n\nclock 1000\n  size 632 434   # trailing words\nstate\n");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.last_state()["client_width"].as_int(), 632);
  EXPECT_EQ(r.last_state()["client_height"].as_int(), 434);
}

TEST(replay, settings_and_start_up_come_from_the_config_dir) {
  replay_options o;
  o.ini = "[nobody]\nSound=on\nSymbol=on\nStep=3\nLevel=4\n";
  replay_result r = run_replay("state\nmenu 7\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["current_step"].as_int(), 6);  // the resume screen
  EXPECT_EQ(states[0]["unlocked_step"].as_int(), 3);
  EXPECT_EQ(states[0]["menu_enabled"].as_bool_vector(),
            (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_TRUE(states[0]["sound_on"].as_bool());
  EXPECT_TRUE(states[0]["sound_checked"].as_bool());
  EXPECT_EQ(states[0]["practice_key_set"].as_int(), KEYSET_ALL_KEYS);
  EXPECT_EQ(states[0]["level"].as_int(), 4);
  EXPECT_FALSE(states[1]["sound_on"].as_bool());
  EXPECT_FALSE(states[1]["sound_checked"].as_bool());
  EXPECT_NE(r.ini().find("Sound=off"), std::string::npos) << r.ini();
}

TEST(replay, menu_commands_and_ctrl_reach_the_program_and_greyed_items_do_not) {
  replay_options o;
  o.ini = "[nobody]\nStep=2\n";
  // From the resume screen the menu's step 4 is greyed: nothing happens; step
  // 1 is open. Next and Ctrl+N and the raw command all move on.
  replay_result r = run_replay("menu 4\nstate\nmenu 1\nstate\ncommand 0\nstate\n", o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["current_step"].as_int(), 6);
  EXPECT_EQ(states[1]["current_step"].as_int(), 1);
  EXPECT_EQ(states[2]["current_step"].as_int(), 0);
}

TEST(replay, the_menus_exit_ends_the_run_with_status_zero) {
  replay_result r = run_replay("menu 6\nstate\nbogus\n");
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_TRUE(r.lines.empty());
}

// The runner's status is the program's own, as its message loop ends: the
// exit code of the quit message, after which nothing more of the script
// runs; 0 when the script ends with the program still running.
TEST(replay, the_status_is_the_exit_code_of_the_programs_quit_message) {
  struct status_case {
    const char* script;
    int status;
    size_t lines;
  };
  const status_case cases[] = {
      {"quit 3\nstate\nbogus\n", 3, 0},
      {"state\nquit 0\nstate\n", 0, 1},
      {"state\n", 0, 1},
  };
  for (const status_case& c : cases) {
    SCOPED_TRACE(c.script);
    replay_result r = run_replay(c.script);
    EXPECT_EQ(r.exit_status, c.status) << r.errors;
    EXPECT_EQ(r.lines.size(), c.lines);
  }
}

TEST(replay, a_shot_writes_the_client_area) {
  replay_result r = run_replay("shot screen.png\n");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_EQ(read_file(r.work_path("screen.png")).substr(1, 3), "PNG");
}

TEST(replay, every_message_box_is_printed_in_utf8_and_dismissed) {
  // A window too big for a back buffer, and so for the keyboard's snapshot.
  replay_result r = run_replay("size 32767 32767\nstate\nsize 640 480\nstate\n");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto boxes = r.message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Zorvanta");
  EXPECT_EQ(boxes[0].text,
            "ウィンドウが大きすぎて表示できません。\n表示できるのは、縦横それぞれ 8192 ドットほどまでです。");
  EXPECT_EQ(boxes[1].caption, "PANIC");
  EXPECT_EQ(boxes[1].text, "fail to CreateCompatibleBitmap(),keybitmap");
  ASSERT_EQ(r.states().size(), 2u);  // the run went on after them
  EXPECT_EQ(r.last_state()["client_width"].as_int(), 640);
}

TEST(replay, a_mistake_in_the_script_stops_it_naming_the_line) {
  const struct {
    const char* line;
    const char* says;
  } mistakes[] = {
      {"bogus 1", "unknown command"}, {"key", "argument"},          {"key 65 66", "argument"},
      {"key x", "bad number"},        {"down 300", "bad number"},   {"size 640", "argument"},
      {"tick -1", "bad number"},      {"clock soon", "bad number"}, {"dialog keyset 101 maybe", "dialog"},
      {"dialog help ok", "dialog"},   {"type a!", "no key types"},  {"state now", "argument"},
      {"smooth maybe", "smooth"},
  };
  replay_options numbered;
  numbered.smooth = "";
  for (const auto& m : mistakes) {
    SCOPED_TRACE(m.line);
    replay_result r = run_replay(std::string("state\n# fine so far\n") + m.line + "\nstate\n", numbered);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.lines.size(), 1u);  // the first state line only
    EXPECT_NE(r.errors.find(":3:"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(m.says), std::string::npos) << r.errors;
  }
}

// The runner's table of commands and the README's list of them agree:
// every command listed is known, and one with too many arguments is
// refused for that.
TEST(replay, every_command_the_readme_lists_is_known_and_counts_its_arguments) {
  std::string readme = read_file(std::string(ZV_SOURCE_DIR) + "/README.md");
  std::size_t table = readme.find("| Command | Effect |");
  ASSERT_NE(table, std::string::npos);
  std::string script;
  std::vector<std::string> names;
  for (std::size_t at = readme.find("\n| `", table);
       at != std::string::npos && at < readme.find("\n\n", table); at = readme.find("\n| `", at + 1)) {
    std::size_t from = at + 4;
    std::string name = readme.substr(from, readme.find_first_of(" `", from) - from);
    if (name == "type" || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
  }
  EXPECT_GE(names.size(), 15u);
  replay_options numbered;
  numbered.smooth = "";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    replay_result r = run_replay(name + " 1 2 3 4 5 6 7 8 9\n", numbered);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.errors.find("'" + name + "' takes"), std::string::npos) << r.errors;
  }
}

TEST(replay, an_empty_script_starts_and_ends_cleanly) {
  replay_result r = run_replay("");
  EXPECT_EQ(r.exit_status, 0) << r.errors;
  EXPECT_TRUE(r.lines.empty());
}

TEST(replay, without_a_script_it_says_how_to_call_it) {
  temp_dir dir;
  process_options o;
  o.stderr_path = dir.file("err.txt");
  EXPECT_EQ(child_process::start({ZV_REPLAY}, o).wait(60), 2);
  EXPECT_NE(read_file(o.stderr_path).find("usage"), std::string::npos);
  EXPECT_EQ(child_process::start({ZV_REPLAY, dir.file("no-such-script")}, o).wait(60), 2);
}

// The word game makes a good probe of the input commands: every key-down
// counts as a keystroke, the text shows what was typed, and the timer runs.
TEST(replay, keys_text_and_ticks_drive_the_word_game) {
  replay_options o;
  o.ini = "[nobody]\nStep=5\n";
  o.files = {{"words.txt", "cat\r\n"}};
  replay_result r = run_replay(
      "clock 1000\nmenu 5\nkey 32\nstate\n"
      "type cat c\nstate\n"
      "down 90\nrepeat 90\nrepeat 90\nup 90\nstate\n"
      "tick 3\nstate\n"
      "ctrl 78\nstate\n"
      "ctrl 80\ntick 2\nstate\n",
      o);
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(states[0]["current_step"].as_int(), 5);
  EXPECT_EQ(states[0]["game_state"].as_int(), 1);
  EXPECT_TRUE(states[0]["timer_active"].as_bool());
  EXPECT_EQ(states[0]["game_text"].as_string().substr(0, 8), "CAT CAT ");
  EXPECT_EQ(states[1]["text_cursor"].as_int(), 5);
  EXPECT_EQ(states[1]["run_keystrokes"].as_int(), 5);
  // A held key is one keystroke; Z is a miss.
  EXPECT_EQ(states[2]["run_keystrokes"].as_int(), 6);
  EXPECT_EQ(states[2]["run_misses"].as_int(), 1);
  EXPECT_EQ(states[3]["remaining_seconds"].as_int(), 3);
  // Ctrl+N starts a new run, and its N is no keystroke of it.
  EXPECT_EQ(states[4]["game_state"].as_int(), 1);
  EXPECT_EQ(states[4]["run_keystrokes"].as_int(), 0);
  EXPECT_EQ(states[4]["remaining_seconds"].as_int(), 0);
  // Ctrl+P goes back to the introduction and stops the timer: no more ticks.
  EXPECT_EQ(states[5]["game_state"].as_int(), 0);
  EXPECT_FALSE(states[5]["timer_active"].as_bool());
  EXPECT_EQ(states[5]["remaining_seconds"].as_int(), 0);
}

TEST(replay, dialogs_help_and_texts) {
  replay_result r = run_replay(
      "dialog keyset 103 cancel\nstate\ndialog keyset 103 ok\nstate\ndialog version ok\nmenu 12\nstate\n");
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  auto states = r.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["practice_key_set"].as_int(), KEYSET_LETTERS_DIGITS);
  EXPECT_EQ(states[1]["practice_key_set"].as_int(), KEYSET_ALL_KEYS);
  EXPECT_NE(r.ini().find("Symbol=on"), std::string::npos) << r.ini();
  EXPECT_FALSE(states[1]["help_opened"].as_bool());
  EXPECT_TRUE(states[2]["help_opened"].as_bool());
}

}  // namespace
