// The practice-key dialog and the version box, run as the real dialog
// widgets from their menu items, on the real program with a recording step
// table; and the key-set change reaching a running drill, through the
// scripted runner.
//
// Sections:
//   1. A running program whose steps record what reaches them
//   2. The practice-key dialog
//   3. The version box
//   4. The main window while a dialog is open
//   5. A key-set change reaching the lesson on screen
#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "platform/testing.h"
#include "practice/timer.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"
#include "support/replay.h"

namespace {

// ---------------------------------------------------------------------------
// 1. A running program whose steps record what reaches them
// ---------------------------------------------------------------------------

// What reached a step, with what the dialog tests need beside it.
struct dialog_event {
  int step;
  int event;
  int key;
  bool with_surface;
  bool dialog_open;
  std::string ini;  // the settings file as it was when the event arrived
};

std::vector<dialog_event> recorded;
bool dialog_open = false;
std::string ini_path;

template <int Step>
void record(HDC surface, int event, int key) {
  recorded.push_back({Step, event, key, surface != nullptr, dialog_open, read_file(ini_path)});
}

const step_handler dialog_steps[STEP_COUNT] = {record<0>, record<1>, record<2>, record<3>,
                                               record<4>, record<5>, record<6>, record<7>};

int count_events(int event) {
  int n = 0;
  for (const dialog_event& e : recorded) n += e.event == event;
  return n;
}

// The program's procedures, watched: a dialog counts as open from its
// opening message until a procedure has handled OK or Cancel, the only
// commands that may close it.
template <DLGPROC Procedure>
BOOL watched(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) dialog_open = true;
  BOOL result = Procedure(dialog, message, wParam, lParam);
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) dialog_open = false;
  return result;
}

class dialog_test : public ::testing::Test {
 protected:
  // Starts the tutor with this settings file (none when empty) and the
  // recording step table.
  void start(const std::string& ini = "") {
    dir_ = std::make_unique<temp_dir>();
    ini_path = dir_->file("ZORVAN.INI");
    if (!ini.empty()) {
      ASSERT_TRUE(write_file(ini_path, ini));
    }
    start_program(dir_->path(), dialog_steps);
    started_ = true;
    prkey_dlg_instance = MakeProcInstance(reinterpret_cast<FARPROC>(watched<PRKEY_DLG_PROC>), app_instance);
    version_dlg_instance =
        MakeProcInstance(reinterpret_cast<FARPROC>(watched<VERSION_DLG_PROC>), app_instance);
    recorded.clear();
    dialog_open = false;
    platform_test::on_dialog_open([this](HWND dialog) {
      if (while_open_) while_open_(dialog);
    });
  }

  // Also called between the rows of a table, so it may run twice.
  void TearDown() override {
    if (started_) {
      FreeProcInstance(prkey_dlg_instance);
      FreeProcInstance(version_dlg_instance);
      init_for_dialog(app_instance);  // the program's own, freed at its shutdown
      stop_program();
    }
    started_ = false;
    while_open_ = nullptr;
    platform_test::on_dialog_open(nullptr);
    dir_.reset();
  }

  // Chooses the menu item as a person would; the dialog it opens plays the
  // steps and is closed when the call returns.
  void open_from_menu(int command, const std::vector<int>& steps) {
    platform_test::script_next_dialog(steps);
    EXPECT_TRUE(platform_test::choose_menu_item(command));
    settle();
  }

  std::string ini() const { return read_file(ini_path); }

  std::unique_ptr<temp_dir> dir_;
  bool started_ = false;
  std::function<void(HWND)> while_open_;
};

// ---------------------------------------------------------------------------
// 2. The practice-key dialog
// ---------------------------------------------------------------------------

TEST_F(dialog_test, radio_mark_shows_the_key_set_in_force_when_the_dialog_opens) {
  struct row {
    const char* ini;
    int marked, unmarked;
  };
  for (row r : {row{"", KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS},
                row{"[nobody]\nSymbol=on\n", KEYSET_ALL_KEYS, KEYSET_LETTERS_DIGITS}}) {
    SCOPED_TRACE(r.ini);
    start(r.ini);
    bool marked = false, unmarked = true;
    while_open_ = [&](HWND) {
      marked = platform_test::last_dialog_radio_checked(r.marked);
      unmarked = platform_test::last_dialog_radio_checked(r.unmarked);
    };
    open_from_menu(PRACTICE_KEYS_COMMAND, {CANCEL_BUTTON});
    EXPECT_TRUE(marked);
    EXPECT_FALSE(unmarked);
    TearDown();
  }
}

// Cancel, Esc and Close on the system menu all restore the set in force when
// the dialog opened; the lesson hears nothing and the file is left alone.
TEST_F(dialog_test, every_way_of_cancelling_restores_the_set_and_writes_nothing) {
  const std::string original = "[nobody]\nSymbol=on\nStep=2\n";
  for (int way : {CANCEL_BUTTON, platform_test::DIALOG_ESCAPE, platform_test::DIALOG_CLOSE}) {
    SCOPED_TRACE(way);
    start(original);
    open_from_menu(PRACTICE_KEYS_COMMAND, {KEYSET_LETTERS_DIGITS, way});
    EXPECT_TRUE(platform_test::last_dialog_radio_checked(KEYSET_LETTERS_DIGITS))
        << "the click moved the mark";
    EXPECT_EQ(practice_key_set, KEYSET_ALL_KEYS);
    EXPECT_EQ(count_events(EV_KEYSET_CHANGED), 0);
    EXPECT_EQ(ini(), original);
    TearDown();
  }
}

TEST_F(dialog_test, no_change_on_ok_sends_nothing_and_writes_nothing) {
  for (const std::vector<int>& steps :
       {std::vector<int>{KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS, KEYSET_LETTERS_DIGITS, OK_BUTTON},
        std::vector<int>{OK_BUTTON}, std::vector<int>{KEYSET_LETTERS_DIGITS, platform_test::DIALOG_ENTER}}) {
    start();
    open_from_menu(PRACTICE_KEYS_COMMAND, steps);
    EXPECT_EQ(practice_key_set, KEYSET_LETTERS_DIGITS);
    EXPECT_EQ(count_events(EV_KEYSET_CHANGED), 0);
    EXPECT_FALSE(std::filesystem::exists(ini_path)) << "nothing may create the settings file";
    TearDown();
  }
}

// The lesson is told while the dialog is still open, on a window surface, and
// before "Symbol" reaches the file; the file then holds the new set.
TEST_F(dialog_test, a_change_confirmed_reaches_the_lesson_before_the_file) {
  struct row {
    const char* ini;
    std::vector<int> steps;
    int key_set;
    const char* written;
  };
  const row rows[] = {
      {"", {KEYSET_ALL_KEYS, OK_BUTTON}, KEYSET_ALL_KEYS, "Symbol=on"},
      {"[nobody]\nSymbol=on\n", {KEYSET_LETTERS_DIGITS, OK_BUTTON}, KEYSET_LETTERS_DIGITS, "Symbol=off"},
      {"", {KEYSET_ALL_KEYS, platform_test::DIALOG_ENTER}, KEYSET_ALL_KEYS, "Symbol=on"},
      {"",
       {KEYSET_ALL_KEYS, KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS, OK_BUTTON},
       KEYSET_ALL_KEYS,
       "Symbol=on"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.written);
    start(r.ini);
    current_step = 2;
    open_from_menu(PRACTICE_KEYS_COMMAND, r.steps);
    EXPECT_EQ(practice_key_set, r.key_set);
    ASSERT_EQ(count_events(EV_KEYSET_CHANGED), 1);
    for (const dialog_event& e : recorded) {
      if (e.event != EV_KEYSET_CHANGED) continue;
      EXPECT_EQ(e.step, 2);
      EXPECT_EQ(e.key, OK_BUTTON);
      EXPECT_TRUE(e.with_surface);
      EXPECT_TRUE(e.dialog_open);
      EXPECT_EQ(e.ini.find(r.written), std::string::npos) << "written before the lesson was told";
    }
    EXPECT_NE(ini().find("[nobody]"), std::string::npos);
    EXPECT_NE(ini().find(r.written), std::string::npos);
    TearDown();
  }
}

TEST_F(dialog_test, dialog_result_follows_the_way_it_was_closed) {
  struct row {
    const char* name;
    std::vector<int> steps;
    int result;
  };
  const row rows[] = {
      {"ConfigDialog", {OK_BUTTON}, 1},
      {"ConfigDialog", {platform_test::DIALOG_ENTER}, 1},
      {"ConfigDialog", {CANCEL_BUTTON}, 0},
      {"ConfigDialog", {platform_test::DIALOG_ESCAPE}, 0},
      {"ConfigDialog", {platform_test::DIALOG_CLOSE}, 0},
      {"VersionDialog", {OK_BUTTON}, 1},
      {"VersionDialog", {platform_test::DIALOG_ENTER}, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << " " << r.steps[0]);
    start();
    FARPROC procedure = std::string(r.name) == "ConfigDialog" ? prkey_dlg_instance : version_dlg_instance;
    platform_test::script_next_dialog(r.steps);
    EXPECT_EQ(DialogBox(app_instance, r.name, main_window, procedure), r.result);
    TearDown();
  }
}

// ---------------------------------------------------------------------------
// 3. The version box
// ---------------------------------------------------------------------------

TEST_F(dialog_test, version_box_shows_its_number_and_only_ok_closes_it) {
  start();
  std::string shown;
  while_open_ = [&](HWND) { shown = platform_test::last_dialog_item_text(VERSION_NUMBER_TEXT); };
  // Esc is not OK: the box is still open for the OK after it, which then
  // gives the result 1.
  platform_test::script_next_dialog({platform_test::DIALOG_ESCAPE, CANCEL_BUTTON, OK_BUTTON});
  EXPECT_EQ(DialogBox(app_instance, "VersionDialog", main_window, version_dlg_instance), 1);
  EXPECT_EQ(shown, "1.00");

  platform_test::script_next_dialog({platform_test::DIALOG_ESCAPE, OK_BUTTON});
  EXPECT_TRUE(platform_test::choose_menu_item(VERSION_COMMAND));
  settle();
  EXPECT_EQ(platform_test::last_dialog_item_text(VERSION_NUMBER_TEXT), "1.00");
  EXPECT_TRUE(platform_test::message_boxes().empty());
}

TEST_F(dialog_test, a_dialog_without_procedure_instance_is_reported) {
  start();
  FARPROC kept = prkey_dlg_instance;
  prkey_dlg_instance = nullptr;
  platform_test::script_next_dialog({OK_BUTTON});
  EXPECT_TRUE(platform_test::choose_menu_item(PRACTICE_KEYS_COMMAND));
  settle();
  prkey_dlg_instance = kept;
  ASSERT_EQ(platform_test::message_boxes().size(), 1u);
  EXPECT_EQ(platform_test::message_boxes()[0].text, "DialogBox() fail");
  EXPECT_EQ(platform_test::message_boxes()[0].caption, "PANIC");
}

// Where nobody can click (the benchmarks), a box is handed over and answered
// at once; once that ends, boxes go the usual way again.
TEST_F(dialog_test, boxes_answered_at_once_are_handed_over_and_never_shown) {
  start();
  std::vector<platform_test::MessageBoxRecord> answered;
  platform_test::answer_message_boxes(
      [&answered](const platform_test::MessageBoxRecord& box) { answered.push_back(box); });
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OK), IDOK);
  platform_test::answer_message_boxes(nullptr);
  MessageBox(nullptr, "shown", "caption", MB_OK);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].text, "text");
  EXPECT_EQ(answered[0].caption, "caption");
  ASSERT_EQ(platform_test::message_boxes().size(), 1u);
  EXPECT_EQ(platform_test::message_boxes()[0].text, "shown");
}

// ---------------------------------------------------------------------------
// 4. The main window while a dialog is open
// ---------------------------------------------------------------------------

// Paints and countdown ticks go on reaching the lesson; keys, Ctrl+N among
// them, do not reach it while the dialog is open.
TEST_F(dialog_test, paints_and_ticks_reach_the_lesson_while_keys_do_not) {
  for (int command : {PRACTICE_KEYS_COMMAND, VERSION_COMMAND}) {
    SCOPED_TRACE(command);
    start();
    start_timer(1000);
    while_open_ = [](HWND) {
      EXPECT_TRUE(platform_test::fire_timer());
      InvalidateRect(main_window, nullptr, TRUE);
      platform_test::key_down('A');
      platform_test::key_up('A');
      platform_test::key_down(VK_CONTROL);
      platform_test::key_down('N');
      platform_test::key_up('N');
      platform_test::key_up(VK_CONTROL);
    };
    open_from_menu(command, {CANCEL_BUTTON, OK_BUTTON});
    bool tick_while_open = false, paint_while_open = false, key_while_open = false;
    for (const dialog_event& e : recorded) {
      if (!e.dialog_open) continue;
      tick_while_open |= e.event == EV_TIMER;
      paint_while_open |= e.event == EV_PAINT;
      key_while_open |= e.event == EV_KEYDOWN || e.event == EV_KEYUP || e.event == EV_NEXT;
    }
    EXPECT_TRUE(tick_while_open);
    EXPECT_TRUE(paint_while_open);
    EXPECT_FALSE(key_while_open);
    stop_timer();
    TearDown();
  }
}

// ---------------------------------------------------------------------------
// 5. A key-set change reaching the lesson on screen
// ---------------------------------------------------------------------------

// Practice indexes 9 to 11 (; : ]) belong to the all-keys set of the home
// row only.
bool has_symbol_key(const json& practice_string) {
  for (long index : practice_string.as_int_vector()) {
    if (index > 8) return true;
  }
  return false;
}

// The home-row drill's first practice, after one correct key: OK with a
// changed set restarts the phase with a fresh string of the new set.
TEST(key_set_change, restarts_the_drill_phase_with_a_string_of_the_new_set) {
  struct row {
    const char* ini;
    const char* dialog;
    bool symbols_after;
    const char* written;
  };
  const row rows[] = {
      {"[nobody]\nStep=1\n", "dialog keyset 103 ok", true, "Symbol=on"},
      {"[nobody]\nStep=1\nSymbol=on\n", "dialog keyset 101 ok", false, "Symbol=off"},
  };
  const std::string to_drill = "clock 1000\nkey 32\nkey 32\nstate\n";
  for (const row& r : rows) {
    SCOPED_TRACE(r.dialog);
    replay_options options;
    options.ini = r.ini;
    replay_result first = run_replay(to_drill, options);
    ASSERT_EQ(first.exit_status, 0) << first.errors;
    json drill = first.last_state();
    ASSERT_EQ(drill["current_step"].as_int(), 1);
    ASSERT_EQ(drill["sub_step"].as_int(), 1);
    int first_index = static_cast<int>(drill["practice_string"][0].as_int());
    const char* practice_chars = "ASDFGHJKL;:]";
    std::string script = to_drill + "type " + std::string(1, practice_chars[first_index]) + "\nstate\n" +
                         r.dialog + "\nstate\n";

    replay_result run = run_replay(script, options);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    std::vector<json> states = run.states();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1]["practice_cursor"].as_int(), 1);
    const json& after = states[2];
    EXPECT_EQ(after["home_drill_phase"].as_int(), 0);
    EXPECT_EQ(after["practice_cursor"].as_int(), 0);
    EXPECT_EQ(has_symbol_key(after["practice_string"]), r.symbols_after);
    EXPECT_NE(run.ini().find(r.written), std::string::npos);
  }
}

TEST(key_set_change, cancel_from_the_runner_leaves_drill_and_file_as_they_were) {
  replay_options options;
  options.ini = "[nobody]\nStep=1\nSymbol=on\n";
  replay_result run =
      run_replay("clock 1000\nkey 32\nkey 32\nstate\ndialog keyset 101 cancel\nstate\n", options);
  ASSERT_EQ(run.exit_status, 0) << run.errors;
  std::vector<json> states = run.states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1]["practice_key_set"].as_int(), KEYSET_ALL_KEYS);
  EXPECT_EQ(states[1]["practice_string"].as_int_vector(), states[0]["practice_string"].as_int_vector());
  EXPECT_EQ(run.ini(), *options.ini);
}

}  // namespace
