// The settings file as the program reads it at start-up, from hand-made
// files, and as its writes leave it.
#include "host/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "support/files.h"
#include "support/program.h"

namespace {

// What the globals must hold after start-up. The sound value is also compared with the menu's
// check mark, and the unlocked step with which menu items are greyed.
struct loaded {
  bool sound;
  int key_set;
  int unlocked;
  int level;
};

// A file of nullopt means that none is written, which is a different case from an empty string,
// where a file exists with nothing in it.
struct settings_case {
  const char* what;
  std::optional<std::string> file;
  loaded expected;
};

// Each case is a full start and stop of the program in a folder of its own. Values out of range
// are brought back into it: Step=9 becomes 5 and Step=-3 becomes 0.
TEST(settings, start_up_reads_each_value_as_the_program_sees_it) {
  const settings_case cases[] = {
      {"no file", std::nullopt, {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"empty file", "", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"all set", "[nobody]\nSound=on\nSymbol=on\nStep=3\nLevel=7\n", {true, KEYSET_ALL_KEYS, 3, 7}},
      {"values are case-sensitive", "[nobody]\nSound=On\nSymbol=ON\n", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"names are not", "[NoBody]\nSOUND=on\nsymbol=on\nstep=2\n", {true, KEYSET_ALL_KEYS, 2, 0}},
      {"anything but on is off", "[nobody]\nSound=yes\nSymbol=yes\n", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"a long value is cut and never on",
       "[nobody]\nSound=onononononon\n",
       {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"step past the course", "[nobody]\nStep=9\n", {false, KEYSET_LETTERS_DIGITS, 5, 0}},
      {"the last step", "[nobody]\nStep=5\n", {false, KEYSET_LETTERS_DIGITS, 5, 0}},
      {"a step that is not a number", "[nobody]\nStep=abc\n", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"negative numbers start over", "[nobody]\nStep=-3\nLevel=-2\n", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"only a level", "[nobody]\nLevel=4\n", {false, KEYSET_LETTERS_DIGITS, 0, 4}},
      {"another section's keys",
       "[other]\nSound=on\nStep=4\n[nobody]\nLevel=1\n",
       {false, KEYSET_LETTERS_DIGITS, 0, 1}},
      {"garbage", "\x01\x02 not = an ini\n[[[\n=on\n", {false, KEYSET_LETTERS_DIGITS, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    if (c.file) write_file(dir.file("ZORVAN.INI"), *c.file);
    // The file has to be in place before this call, because the settings are read as the program
    // starts.
    start_program(dir.path());
    EXPECT_EQ(sound_on, c.expected.sound);
    EXPECT_EQ(menu_item_checked(SOUND_COMMAND), c.expected.sound);
    EXPECT_EQ(practice_key_set, c.expected.key_set);
    EXPECT_EQ(unlocked_step, c.expected.unlocked);
    EXPECT_EQ(level, c.expected.level);
    // Items up to the unlocked step are open and the later ones greyed: with Step=3, items 0 to 3
    // are open, 4 and 5 are not.
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(menu_item_greyed(k), k > c.expected.unlocked) << "item " << k;
    EXPECT_STREQ(settings_section, "nobody");
    // Reading writes nothing: a missing file stays missing.
    if (!c.file) {
      EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), "");
    }
    stop_program();
  }
}

// Sound is new to [nobody] but already stands in [other], and Level is there to be replaced. Both
// writes must land in [nobody] and leave the comment, the other sections and Step alone.
TEST(settings, a_write_keeps_the_rest_of_the_file) {
  temp_dir dir;
  const std::string before =
      "; written by hand\n[other]\nSound=off\nName=x\n\n[nobody]\nStep=1\nLevel=2\n[last]\nk=v\n";
  write_file(dir.file("ZORVAN.INI"), before);
  start_program(dir.path());
  write_setting("Sound", "on");
  write_setting_number("Level", 11);
  std::string after = read_file(dir.file("ZORVAN.INI"));
  for (const char* kept :
       {"; written by hand\n", "[other]\nSound=off\nName=x\n", "Step=1\n", "[last]\nk=v"}) {
    EXPECT_NE(after.find(kept), std::string::npos) << kept << " in\n" << after;
  }
  char value[8] = "";
  // Reading back through the profile functions shows that the values are found under the right
  // section, not merely somewhere in the text.
  GetPrivateProfileString("nobody", "Sound", "", value, sizeof value, "ZORVAN.INI");
  EXPECT_STREQ(value, "on");
  EXPECT_EQ(GetPrivateProfileInt("nobody", "Level", 0, "ZORVAN.INI"), 11u);
  // The default of 0 comes back because [other] has no Level, so the 11 did not go there.
  EXPECT_EQ(GetPrivateProfileInt("other", "Level", 0, "ZORVAN.INI"), 0u);
  stop_program();
}

// Completing step 0 with no settings file must save the newly opened step 1, creating both the
// file and its section.
TEST(settings, the_first_write_creates_the_file_with_the_section) {
  temp_dir dir;
  start_program(dir.path());
  current_step = 0;
  complete_step();
  std::string after = read_file(dir.file("ZORVAN.INI"));
  EXPECT_NE(after.find("[nobody]"), std::string::npos) << after;
  EXPECT_NE(after.find("Step=1"), std::string::npos) << after;
  stop_program();
}

// Two copies of the program that both run (one started past the single-copy
// lock): the progress the other copy made since this one read the file is
// never written back down, and its other changes stay in the file.
TEST(settings, progress_another_copy_made_is_never_written_back_down) {
  temp_dir dir;
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=2\nLevel=3\n");
  start_program(dir.path());
  // Written after start-up, this stands for the other copy's progress: memory still holds step 2
  // from the first file, while the file now says 4.
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=4\nLevel=6\nSound=on\n");
  current_step = 2;
  // Completing step 2 opens step 3 in memory, but 3 is below the file's 4, so the file keeps
  // Step=4.
  complete_step();
  EXPECT_EQ(unlocked_step, 3) << "this copy goes on with its own progress";
  // Level 4 is below the 6 in the file and is not written.
  write_setting_number("Level", 4);
  // Symbol is no measure of progress, so it is written whatever the other copy did.
  write_setting("Symbol", "on");
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), "[nobody]\nStep=4\nLevel=6\nSound=on\nSymbol=on\n");
  // 7 is above the file's 6, so this time the number goes through.
  write_setting_number("Level", 7);
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), "[nobody]\nStep=4\nLevel=7\nSound=on\nSymbol=on\n")
      << "going further than the file is written";
  stop_program();
}

// The other copy holds the file's lock while it writes further progress:
// this copy's write waits for the lock before it reads what is there, and
// so does not write its smaller number over the other's.
TEST(settings, a_progress_write_reads_the_file_only_under_its_lock) {
  temp_dir dir;
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=2\n");
  start_program(dir.path());
  int other_copy = open(dir.file("ZORVAN.INI.lock").c_str(), O_RDONLY | O_CREAT, 0600);
  ASSERT_GE(other_copy, 0);
  ASSERT_EQ(flock(other_copy, LOCK_EX), 0);
  std::thread this_copy([] { write_setting_number("Step", 3); });
  // Long enough for a write that did not wait to have read the file, well
  // short of the two seconds after which a write goes ahead alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  write_file(dir.file("ZORVAN.INI"), "[nobody]\nStep=5\n");
  close(other_copy);
  this_copy.join();
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), "[nobody]\nStep=5\n");
  stop_program();
}

TEST(settings, a_failed_write_keeps_the_value_in_memory_and_says_nothing) {
  temp_dir dir;
  // The configuration folder is a plain file, so nothing can be written.
  write_file(dir.file("not-a-folder"), "");
  start_program(dir.file("not-a-folder"));
  // Counted after start-up, so that only a box caused by the failed write would change the number.
  std::size_t boxes = platform_test::message_boxes().size();
  current_step = 0;
  // The step still opens for this run: the call returns the new step, 1, and the menu item for it
  // is no longer greyed, although nothing was saved.
  EXPECT_EQ(complete_step(), 1);
  EXPECT_EQ(unlocked_step, 1);
  EXPECT_FALSE(menu_item_greyed(FIRST_STEP_COMMAND + HOME_ROW_STEP));
  EXPECT_EQ(platform_test::message_boxes().size(), boxes);
  stop_program();
}

// The window's place: four whole numbers, the size at least the smallest
// the window may have; anything else leaves the first place and size.
TEST(settings, the_window_place_is_taken_only_when_it_fits) {
  // The value is x, y, width and height, tried against a smallest size of 400 by 300. A width of
  // 399 or a height of 299 just misses it, a position may be negative, and a width of 20000 is
  // refused, as are three or five numbers.
  struct place_case {
    const char* value;
    bool taken;
  } cases[] = {
      {"100 120 900 700", true},  {"-20 -5 640 480", true}, {"100 120 399 700", false},
      {"100 120 900 299", false}, {"100 120 900", false},   {"100 120 900 700 5", false},
      {"a b c d", false},         {"0 0 20000 700", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    temp_dir dir;
    write_file(dir.file("ZORVAN.INI"), std::string("[nobody]\nWindow=") + c.value + "\n");
    // Only the folder is set; the place is read without starting the program.
    platform_test::set_config_dir(dir.path());
    // Four different values, so that a refused line which had already changed one of them, or
    // swapped two, would be noticed.
    int x = 1, y = 2, width = 3, height = 4;
    EXPECT_EQ(read_window_place(x, y, width, height, 400, 300), c.taken);
    if (!c.taken) {
      EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{1, 2, 3, 4}));
    }
  }
  // The window is not on the screen in the tests' runs: nothing is written.
  temp_dir dir;
  start_program(dir.path());
  write_window_place(main_window);
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), "");
  stop_program();
}

// The help window's place ("HelpWindow") is handed to the help at start-up
// when there is one, and the place the help had when it closed is written
// back. (A desktop test opens, sizes and closes the real help.)
TEST(settings, the_help_window_is_handed_its_kept_place_and_keeps_the_one_it_closed_at) {
  struct kept_case {
    const char* line;
    RECT handed;
  } cases[] = {{"HelpWindow=30 40 500 360\n", {30, 40, 530, 400}},
               {"HelpWindow=30 40 0 360\n", {}},
               {"HelpWindow=what\n", {}},
               {"", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    temp_dir dir;
    write_file(dir.file("ZORVAN.INI"), std::string("[nobody]\n") + c.line);
    start_program(dir.path());
    RECT handed = platform_test::help_place();
    EXPECT_EQ((std::vector<int>{handed.left, handed.top, handed.right, handed.bottom}),
              (std::vector<int>{c.handed.left, c.handed.top, c.handed.right, c.handed.bottom}));
    RECT closed{-10, 25, 630, 505};
    SendMessage(main_window, WM_HELPCLOSED, 0, reinterpret_cast<LPARAM>(&closed));
    EXPECT_NE(read_file(dir.file("ZORVAN.INI")).find("HelpWindow=-10 25 640 480\n"), std::string::npos)
        << read_file(dir.file("ZORVAN.INI"));
    stop_program();
  }
}

// "Maximized" = "on" maximises the window at start; its normal place stays
// the one "Window" gives. (A desktop test closes it maximised and restored.)
TEST(settings, the_window_starts_maximised_when_it_was_closed_so) {
  struct maximised_case {
    const char* line;
    UINT shown;
  } cases[] = {{"Maximized=on\n", SW_SHOWMAXIMIZED}, {"Maximized=off\n", SW_SHOWNORMAL}, {"", SW_SHOWNORMAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    temp_dir dir;
    write_file(dir.file("ZORVAN.INI"), std::string("[nobody]\nWindow=100 120 900 700\n") + c.line);
    start_program(dir.path());
    WINDOWPLACEMENT place{};
    ASSERT_TRUE(GetWindowPlacement(main_window, &place));
    EXPECT_EQ(place.showCmd, c.shown);
    const RECT& normal = place.rcNormalPosition;
    EXPECT_EQ((std::vector<int>{normal.left, normal.top, normal.right, normal.bottom}),
              (std::vector<int>{100, 120, 1000, 820}));
    stop_program();
  }
}

}  // namespace
