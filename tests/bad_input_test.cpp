// Bad input: settings files, word lists, resource files and window sizes
// that are not what the program writes or ships. Each case runs the whole
// program and must give what the program promises (the defaults, the named
// message boxes, the program carrying on), never a crash, a hang or a
// settings file changed when nothing was meant to be written.
//
// Sections:
//   1. Settings files
//   2. Settings files the program cannot write
//   3. Word lists
//   4. Resource files
//   5. Window sizes
//   6. The installed program with a broken wave file and help
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/word_game.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "practice/generator.h"
#include "resources/ids.h"
#include "support/desktop.h"
#include "support/files.h"
#include "support/lesson_driver.h"
#include "support/process.h"
#include "support/program.h"
#include "support/replay.h"
#include "window/program_state.h"

namespace {

using namespace std::string_literals;

// Bytes that look like nothing a person writes: a fixed pseudo-random run.
std::string noise(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (auto& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}

// An uncompressed 24-bit white BMP of that size.
std::string white_bmp(int width, int height) {
  int row = (width * 3 + 3) / 4 * 4;
  int pixels = row * height;
  std::string out;
  auto put = [&out](unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  out += "BM";
  put(54 + pixels, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  out += std::string(pixels, '\xFF');
  return out;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// ---------------------------------------------------------------------------
// 1. Settings files
// ---------------------------------------------------------------------------

struct settings_values {
  bool sound;
  int key_set;
  int unlocked;
  int level;  // -1: whatever it is, as long as it is 0 or more
};

struct settings_file_case {
  const char* what;
  std::string file;
  settings_values expected;
};

std::vector<settings_file_case> settings_file_cases() {
  // Long lines, in a file still below the size a settings file can have.
  std::string long_line(1 << 18, 'x');
  std::string binary = noise(4096, 7);
  return {
      {"binary", binary, {false, KEYSET_LETTERS_DIGITS, 0, 0}},
      {"binary around a good section",
       noise(300, 1) + "\n[nobody]\nStep=2\nSound=on\n" + noise(300, 2),
       {true, KEYSET_LETTERS_DIGITS, 2, -1}},
      {"NUL bytes", "[nobody]\nStep=2\0junk\n\0\0\0\nLevel=3\nSymbol=on\n"s, {false, KEYSET_ALL_KEYS, 2, 3}},
      {"lines of a quarter megabyte",
       "[nobody]\nStep=3\nJunk=" + long_line + "\nSound=o" + long_line + "\nLevel=2\n",
       {false, KEYSET_LETTERS_DIGITS, 3, 2}},
      {"a quarter megabyte without a line break",
       "[nobody]\nStep=1\n" + long_line,
       {false, KEYSET_LETTERS_DIGITS, 1, 0}},
      {"no final newline", "[nobody]\nSound=on\nStep=4", {true, KEYSET_LETTERS_DIGITS, 4, 0}},
      {"a lone CR at the end", "[nobody]\nStep=2\r", {false, KEYSET_LETTERS_DIGITS, 2, 0}},
      {"repeated sections: the first one counts",
       "[nobody]\nStep=1\nLevel=2\n[other]\nStep=5\n[nobody]\nStep=4\nSound=on\n",
       {false, KEYSET_LETTERS_DIGITS, 1, 2}},
      {"values with blanks",
       "[ nobody ]\n Sound = on \nStep = 3 \nSymbol= o n\nLevel =\t2\t\n",
       {true, KEYSET_LETTERS_DIGITS, 3, 2}},
  };
}

void expect_values(const json& state, const settings_values& v) {
  EXPECT_EQ(state["sound_on"].as_bool(), v.sound);
  EXPECT_EQ(state["sound_checked"].as_bool(), v.sound);
  EXPECT_EQ(state["practice_key_set"].as_int(), v.key_set);
  EXPECT_EQ(state["unlocked_step"].as_int(), v.unlocked);
  if (v.level >= 0) {
    EXPECT_EQ(state["level"].as_int(), v.level);
  } else {
    EXPECT_GE(state["level"].as_int(), 0);
  }
}

// Keys into the course that write nothing: the resume screen or the basics,
// then a step's first keys.
constexpr const char* keys_that_write_nothing = "state\nkey 32\nkey 65\nkey 32\nkey 83\nstate\n";

TEST(bad_settings, odd_files_give_their_values_and_are_left_as_they_were) {
  for (const auto& c : settings_file_cases()) {
    SCOPED_TRACE(c.what);
    replay_options o;
    o.ini = c.file;
    replay_result r = run_replay(keys_that_write_nothing, o);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    ASSERT_EQ(r.states().size(), 2u);
    expect_values(r.states()[0], c.expected);
    EXPECT_TRUE(r.message_boxes().empty());
    EXPECT_TRUE(r.ini() == c.file) << "the file was changed by a run that writes nothing";
  }
}

// A write into such a file leaves a file that the next start reads back with
// the new value and every other value as before.
TEST(bad_settings, a_write_into_an_odd_file_is_read_back_whole) {
  for (const auto& c : settings_file_cases()) {
    SCOPED_TRACE(c.what);
    replay_options o;
    o.ini = c.file;
    replay_result written = run_replay("menu 7\nstate\n", o);
    ASSERT_EQ(written.exit_status, 0) << written.errors;
    settings_values after = c.expected;
    after.sound = !after.sound;
    expect_values(written.last_state(), after);

    o.ini = written.ini();
    replay_result again = run_replay("state\n", o);
    ASSERT_EQ(again.exit_status, 0) << again.errors;
    expect_values(again.last_state(), after);
  }
}

// ---------------------------------------------------------------------------
// 2. Settings files the program cannot write
// ---------------------------------------------------------------------------

// The program in-process, its state fresh, with the course's own steps.
class in_process : public testing::Test {
 protected:
  void start(const std::string& config_dir, int width = 640, int height = 480) {
    reset_program_state();
    start_program(config_dir, course_table(), width, height);
    started_ = true;
  }
  void TearDown() override {
    if (started_) stop_program();
    platform_test::set_resource_dir("");
    platform_test::set_data_dir("");
  }
  static void choose(int command) {
    platform_test::choose_menu_item(command);
    settle();
  }
  static void press(int vk) {
    platform_test::key_down(vk);
    settle();
    platform_test::key_up(vk);
    settle();
  }
  static std::vector<std::string> message_texts() {
    std::vector<std::string> texts;
    for (const auto& box : platform_test::message_boxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  bool started_ = false;
};

using unwritable_settings = in_process;

TEST_F(unwritable_settings, in_a_read_only_folder_changes_stay_in_memory_and_the_file_as_it_was) {
  temp_dir dir;
  const std::string file = "[nobody]\nStep=1\n";
  write_file(dir.file("ZORVAN.INI"), file);
  locked_path lock(dir.path());
  if (!lock.locked()) GTEST_SKIP() << "this file system cannot make a folder read-only";
  // The records live in a folder of their own, as they do under a home.
  temp_dir data;
  platform_test::set_data_dir(data.path());
  start(dir.path());
  EXPECT_EQ(unlocked_step, 1);
  choose(SOUND_COMMAND);
  EXPECT_TRUE(sound_on);
  EXPECT_TRUE(menu_item_checked(SOUND_COMMAND));
  // Through the home-row lesson: passing it opens step 2 in memory.
  lesson_test::lesson_driver::reset_lessons();
  choose(FIRST_STEP_COMMAND + HOME_ROW_STEP);
  press(KEY_SPACE);
  for (int stage = 0; stage < 4; ++stage) {
    while (current_step == 1 && practice_cursor < PRACTICE_LENGTH && current_key() != 0) press(current_key());
    press(KEY_SPACE);
  }
  EXPECT_EQ(unlocked_step, 2) << "step 2 is open for the rest of the run";
  EXPECT_EQ(current_step, 2);
  EXPECT_EQ(message_texts(), std::vector<std::string>{}) << "a failed write is not reported";
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI")), file);
}

TEST_F(unwritable_settings, a_folder_in_the_files_place_gives_the_defaults_and_stays_a_folder) {
  temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("ZORVAN.INI").c_str(), 0700), 0);
  write_file(dir.file("ZORVAN.INI") + "/inside", "Step=3\n");
  start(dir.path());
  EXPECT_FALSE(sound_on);
  EXPECT_EQ(practice_key_set, KEYSET_LETTERS_DIGITS);
  EXPECT_EQ(unlocked_step, 0);
  EXPECT_EQ(level, 0);
  choose(SOUND_COMMAND);
  EXPECT_TRUE(sound_on) << "the change holds for the run";
  struct stat info {};
  ASSERT_EQ(stat(dir.file("ZORVAN.INI").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(read_file(dir.file("ZORVAN.INI") + "/inside"), "Step=3\n");
  EXPECT_TRUE(message_texts().empty());
}

// The runner started through a wrapper command (a mount namespace of its
// own, another user), with its script and its output in `dir`.
replay_result run_wrapped_replay(const std::vector<std::string>& wrapper, const temp_dir& dir,
                                 const std::string& script, std::vector<std::string> runner_options,
                                 std::vector<std::pair<std::string, std::string>> env = {}) {
  write_file(dir.file("script.txt"), script);
  process_options o;
  o.working_dir = dir.path();
  o.stdout_path = dir.file("stdout.txt");
  o.stderr_path = dir.file("stderr.txt");
  o.env = std::move(env);
  std::vector<std::string> argv = wrapper;
  argv.push_back(ZV_REPLAY);
  argv.insert(argv.end(), runner_options.begin(), runner_options.end());
  argv.push_back(dir.file("script.txt"));
  replay_result r;
  r.exit_status = child_process::start(argv, o).wait(120);
  std::istringstream out(read_file(o.stdout_path));
  for (std::string line; std::getline(out, line);) r.lines.push_back(line);
  r.errors = read_file(o.stderr_path);
  return r;
}

int count_texts(const std::vector<replay_message_box>& boxes, const std::string& part) {
  return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const replay_message_box& box) {
    return box.text.find(part) != std::string::npos;
  }));
}

constexpr const char* UNWRITTEN = "設定ファイルに書き込めませんでした";
constexpr const char* NO_HOME = "ホームフォルダーが見つからない";

// A settings file bind-mounted into place (rename over it gives EBUSY) takes
// its changes in place; bind-mounted read-only it takes none, and the user is
// told once. Needs root and unshare: the mounts live in the run's own mount
// namespace and go with it.
TEST(unwritable_settings_file, a_bind_mounted_file_is_written_in_place_or_the_user_is_told_once) {
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
  struct mount_case {
    const char* what;
    const char* remount;  // "" or the options of a second mount over the first
    bool written;
  };
  const mount_case cases[] = {{"read and write", "", true}, {"read-only", "remount,bind,ro", false}};
  for (const mount_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    const std::string source = dir.file("dotfiles/zorvan.ini");
    const std::string before = "[nobody]\nStep=1\n";
    write_file(source, before);
    write_file(dir.file("config/ZORVAN.INI"), "");
    std::string mounts = "mount --bind '" + source + "' '" + dir.file("config/ZORVAN.INI") + "'";
    if (c.remount[0] != 0)
      mounts += " && mount -o " + std::string(c.remount) + " '" + dir.file("config/ZORVAN.INI") + "'";
    // The wrapper's shell makes the mounts, then becomes the runner.
    replay_result r =
        run_wrapped_replay({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                            mounts + " && exec \"$@\"", "sh"},
                           dir, "menu 7\nmenu 7\nmenu 7\nstate\n", {"--config-dir", dir.file("config")});
    if (r.exit_status != 0 && r.lines.empty()) GTEST_SKIP() << "no mounts here: " << r.errors;
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_TRUE(r.last_state()["sound_on"].as_bool()) << "the change holds for the run";
    EXPECT_EQ(read_file(source), c.written ? before + "Sound=on\n" : before);
    EXPECT_EQ(count_texts(r.message_boxes(), UNWRITTEN), c.written ? 0 : 1);
    EXPECT_EQ(r.message_boxes().size(), c.written ? 0u : 1u);
  }
}

// A user id without a passwd entry, started with neither HOME nor
// XDG_CONFIG_HOME, has no folder of its own for settings: nothing goes to a
// stand-in such as /tmp, which another user could have prepared. The
// changes hold for the run and the user is told once. Needs root (to be
// another user) and setpriv.
TEST(unwritable_settings_file, without_a_home_settings_stay_in_memory_and_the_user_is_told_once) {
  constexpr uid_t NOBODY_KNOWN = 54321;
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  ASSERT_EQ(getpwuid(NOBODY_KNOWN), nullptr) << "that user id has a passwd entry here";
  temp_dir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string id = std::to_string(NOBODY_KNOWN);
  replay_result r =
      run_wrapped_replay({"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"}, dir,
                         "menu 7\ndialog keyset 103 ok\nmenu 7\nmenu 7\nstate\n", {},
                         {{"HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"XDG_RUNTIME_DIR", ""}});
  // A build in a folder only its owner may enter (a clone in mktemp -d)
  // keeps the hand pictures from the other user, who is then told of them
  // too.
  if (count_texts(r.message_boxes(), "LoadBitmap") > 0)
    GTEST_SKIP() << "another user cannot read the program's hand pictures here";
  ASSERT_EQ(r.exit_status, 0) << r.errors;
  json state = r.last_state();
  EXPECT_TRUE(state["sound_on"].as_bool());
  EXPECT_EQ(state["practice_key_set"].as_int(), KEYSET_ALL_KEYS);
  EXPECT_EQ(count_texts(r.message_boxes(), NO_HOME), 1);
  EXPECT_EQ(r.message_boxes().size(), 1u);
}

// ---------------------------------------------------------------------------
// 3. Word lists
// ---------------------------------------------------------------------------

std::set<std::string> builtin_word_set() {
  std::set<std::string> words;
  std::string list = builtin_words;
  for (char& c : list) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& w : words_of(list)) words.insert(w);
  return words;
}

struct word_file_case {
  const char* what;
  std::string file;
  std::set<std::string> words;  // what a text is made of; empty: not checked
  bool typable;                 // every character has a key, so the run can end
};

std::vector<word_file_case> word_file_cases() {
  std::string big;
  while (big.size() < 4095) big += "cat\r\n";
  big.resize(4095);
  big += "\n";  // the 4096th byte ends a line; what follows is never read
  for (int i = 0; i < 100; ++i) big += "zebra\r\n";
  // Only the first 4096 bytes are read: this one ends inside a character of
  // its last line, which is left out whole.
  std::string cut_utf8;
  while (cut_utf8.size() < 4092) cut_utf8 += "cat\n";
  cut_utf8 += "ab\xE3\x81\xAD\n";
  std::string binary = noise(3000, 3);
  for (std::size_t i = 9; i < binary.size(); i += 10) binary[i] = '\n';
  return {
      {"empty", "", builtin_word_set(), true},
      {"blank lines only: the built-in words", "   \r\n \r\n\r\n \r\n", builtin_word_set(), true},
      {"binary", binary, {}, false},
      {"larger than 4096 bytes", big, {"CAT"}, true},
      {"LF line ends", "cat\ndog\nsea\n", {"CAT", "DOG", "SEA"}, true},
      {"CR line ends", "cat\rdog\rsea", {"CAT", "DOG", "SEA"}, true},
      {"Shift-JIS kana", std::string(SJ("ねこ")) + "\r\n" + SJ("いぬ") + "\r\n", {"ねこ", "いぬ"}, false},
      // What Linux editors write: read as UTF-8 and shown as the same kana.
      {"UTF-8 kana", "\xE3\x81\xAD\xE3\x81\x93\r\n\xE3\x81\x84\xE3\x81\xAC\r\n", {"ねこ", "いぬ"}, false},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF"
       "cat\ndog\n",
       {"CAT", "DOG"},
       true},
      // A line with a character Shift-JIS has not (é, an emoji) is left out.
      {"UTF-8 cut inside a character at 4096 bytes", cut_utf8, {"CAT"}, true},
      {"UTF-8 beyond Shift-JIS", "caf\xC3\xA9\nsea\n\xF0\x9F\x98\x80\nsky\n", {"SEA", "SKY"}, true},
  };
}

// A run of the game at a fixed clock: the resume screen, the game's
// introduction, Space.
std::string game_run_script(const std::string& more) {
  return "clock 5000\nkey 32\nkey 32\nstate\n" + more;
}

replay_options game_options(const std::string& words) {
  replay_options o;
  o.ini = "[nobody]\nStep=5\n";
  o.files = {{"words.txt", words}};
  return o;
}

TEST(bad_words, every_word_list_gives_a_run_that_can_be_left) {
  for (const auto& c : word_file_cases()) {
    SCOPED_TRACE(c.what);
    // Some keys, a new run, the introduction, another step.
    replay_result r =
        run_replay(game_run_script("key 65\nkey 32\nstate\nctrl 78\nstate\nctrl 80\nstate\nmenu "
                                   "0\nstate\n"),
                   game_options(c.file));
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    ASSERT_EQ(r.states().size(), 5u);
    json run = r.states()[0];
    EXPECT_EQ(run["current_step"].as_int(), WORD_GAME_STEP);
    EXPECT_EQ(run["game_state"].as_int(), 1);
    EXPECT_GT(run["word_count"].as_int(), 0);
    const std::string text = run["game_text"].as_string();
    EXPECT_FALSE(text.empty());
    if (!c.words.empty()) {
      for (const auto& w : words_of(text)) EXPECT_TRUE(c.words.count(w)) << "'" << w << "' in " << text;
    }
    EXPECT_EQ(r.states()[2]["game_state"].as_int(), 1) << "Next starts a new run";
    EXPECT_EQ(r.states()[2]["text_cursor"].as_int(), 0);
    EXPECT_EQ(r.states()[3]["game_state"].as_int(), 0) << "Previous leaves the run";
    EXPECT_EQ(r.states()[4]["current_step"].as_int(), 0);
    EXPECT_FALSE(r.states()[4]["timer_active"].as_bool());
    EXPECT_TRUE(r.message_boxes().empty());
    EXPECT_EQ(r.ini(), "[nobody]\nStep=5\n");
  }
}

// A word list that is not a plain file (a pipe with or without a writer, a
// terminal, a device, a file of /proc that waits for data) never blocks the
// game: the built-in words serve, as for a missing file, with no message.
TEST(bad_words, a_word_list_that_is_not_a_plain_file_never_blocks) {
  namespace fs = std::filesystem;
  struct special_case {
    const char* what;
    const char* target;  // a device or kernel file to link to; nullptr: a pipe
    bool writer;         // a pipe that a writer holds open
  };
  std::vector<special_case> cases = {{"a pipe", nullptr, false},
                                     {"a pipe with a writer that writes nothing", nullptr, true},
                                     {"a terminal", "/dev/ptmx", false},
                                     {"/dev/zero", "/dev/zero", false}};
  if (access("/proc/kmsg", R_OK) == 0) cases.push_back({"/proc/kmsg", "/proc/kmsg", false});
  for (const special_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir work;
    std::string words = work.file("words.txt");
    int writer = -1;
    if (c.target != nullptr) {
      fs::create_symlink(c.target, words);
    } else {
      ASSERT_EQ(mkfifo(words.c_str(), 0600), 0);
      // Read and write: the writer's end opens without waiting for a reader.
      if (c.writer) writer = ::open(words.c_str(), O_RDWR | O_NONBLOCK);
    }
    replay_options o = game_options("");
    o.files.clear();
    o.working_dir = work.path();
    o.timeout_seconds = 20;
    replay_result r = run_replay(game_run_script("key 65\nctrl 78\nstate\n"), o);
    if (writer >= 0) ::close(writer);
    ASSERT_EQ(r.exit_status, 0) << "blocked, or ended badly: " << r.errors;
    json run = r.last_state();
    EXPECT_EQ(run["game_state"].as_int(), 1);
    for (const auto& w : words_of(run["game_text"].as_string()))
      EXPECT_TRUE(builtin_word_set().count(w)) << w;
    EXPECT_TRUE(r.message_boxes().empty());
  }
}

// Where every character has a key, the text can be typed to its end.
TEST(bad_words, a_typable_list_gives_a_run_that_ends) {
  for (const auto& c : word_file_cases()) {
    if (!c.typable) continue;
    SCOPED_TRACE(c.what);
    replay_result first = run_replay(game_run_script(""), game_options(c.file));
    ASSERT_EQ(first.exit_status, 0) << first.errors;
    std::string text = first.last_state()["game_text"].as_string();
    replay_result typed =
        run_replay(game_run_script("tick 20\ntype " + text + "\nstate\n"), game_options(c.file));
    ASSERT_EQ(typed.exit_status, 0) << typed.errors;
    EXPECT_EQ(typed.last_state()["game_state"].as_int(), 2) << text;
  }
}

// ---------------------------------------------------------------------------
// 4. Resource files
// ---------------------------------------------------------------------------

enum class damage { missing, garbage, other_size, pipe, zero_device };

struct resource_case {
  const char* what;
  const char* file;  // in the resource folder
  damage how;
  std::vector<std::string> first_messages;  // the message boxes at start-up begin so
};

// A copy of the program's resource folder with one file taken away, replaced
// by noise, (for a bitmap) by a picture of another size, by a pipe without a
// writer, or by a link to /dev/zero.
class resource_copy {
 public:
  resource_copy(const char* file, damage how) {
    namespace fs = std::filesystem;
    fs::copy(std::string(ZV_SOURCE_DIR) + "/resources", dir_.path(), fs::copy_options::recursive);
    std::string path = dir_.path() + "/" + file;
    if (how == damage::missing) fs::remove(path);
    if (how == damage::garbage) write_file(path, noise(5000, 11));
    if (how == damage::other_size) write_file(path, white_bmp(96, 120));
    if (how == damage::pipe || how == damage::zero_device) fs::remove(path);
    if (how == damage::pipe) mkfifo(path.c_str(), 0600);
    if (how == damage::zero_device) fs::create_symlink("/dev/zero", path);
  }
  const std::string& path() const { return dir_.path(); }

 private:
  temp_dir dir_;
};

using bad_resources = in_process;

TEST_F(bad_resources, the_program_reports_what_it_must_and_carries_on) {
  const resource_case cases[] = {
      {"left hand missing", "lefthand.bmp", damage::missing, {"fail to LoadBitmap(lefthand)"}},
      {"right hand broken", "righthand.bmp", damage::garbage, {"fail to LoadBitmap(righthand)"}},
      {"right hand of another size",
       "righthand.bmp",
       damage::other_size,
       {"left and right fingers are not same size"}},
      {"wave file missing", "zorvan.wav", damage::missing, {}},
      {"wave file broken", "zorvan.wav", damage::garbage, {}},
      {"help missing", "help/index.html", damage::missing, {}},
      {"help broken", "help/index.html", damage::garbage, {}},
      // Read without blocking and without reading for ever.
      {"left hand a pipe", "lefthand.bmp", damage::pipe, {"fail to LoadBitmap(lefthand)"}},
      {"right hand /dev/zero", "righthand.bmp", damage::zero_device, {"fail to LoadBitmap(righthand)"}},
      {"wave file a pipe", "zorvan.wav", damage::pipe, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resource_copy resources(c.file, c.how);
    platform_test::set_resource_dir(resources.path());
    temp_dir config;
    write_file(config.file("ZORVAN.INI"), "[nobody]\nStep=1\nSound=on\n");
    start(config.path());
    std::vector<std::string> shown = message_texts();
    ASSERT_GE(shown.size(), c.first_messages.size());
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + c.first_messages.size()),
              c.first_messages);
    for (const auto& text : shown)
      EXPECT_TRUE(text == "left and right fingers are not same size" ||
                  text.rfind("fail to LoadBitmap", 0) == 0)
          << text;

    // The home-row drill with a miss (the sound), its first stage, the help.
    press(KEY_SPACE);
    press(KEY_SPACE);
    EXPECT_EQ(current_step, 1);
    EXPECT_EQ(sub_step, 1);
    press(current_key() == 'A' ? 'S' : 'A');
    while (practice_cursor < PRACTICE_LENGTH && sub_step == 1 && home_drill_phase == 0) press(current_key());
    EXPECT_EQ(home_drill_phase, 2) << "the first stage passed";
    EXPECT_EQ(platform_test::sounds_played(), std::vector<std::string>{"zorvan.wav"});
    choose(HELP_COMMAND);
    EXPECT_EQ(platform_test::help_requests(), 1);
    EXPECT_EQ(message_texts().size(), shown.size()) << "nothing more is reported after start-up";
    stop_program();
    reset_program_state();
  }
}

// ---------------------------------------------------------------------------
// 5. Window sizes
// ---------------------------------------------------------------------------

struct size_case {
  int width, height;
};

constexpr size_case sizes[] = {{0, 0}, {1, 1}, {16, 11}, {17, 12}, {7680, 4320}};

TEST(bad_sizes, a_drill_runs_at_every_window_size) {
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    reset_program_state();
    lesson_test::lesson_driver d(1, 1);
    platform_test::resize_client(s.width, s.height);
    settle();
    d.play("S run0 S run5 S run0");
    EXPECT_EQ(d.where(), "1:drill 5");
    d.play("S run0");
    EXPECT_EQ(d.where(), "1:run 0");
    // The countdown starts with the run's first paint. A window too small to
    // have a text area is never painted there: the run waits, without a
    // countdown, until the window is big enough to show it.
    d.key(KEY_SPACE);
    EXPECT_EQ(d.where(), "1:run 1");
    if (!timer_running()) {
      EXPECT_LT(s.width * s.height, 2) << "only a window without a text area waits";
      platform_test::resize_client(640, 480);
      settle();
    }
    EXPECT_TRUE(timer_running());
    d.play("tick5 run0");
    EXPECT_EQ(d.where(), "2:phase 0") << "the timed run passed";
  }
}

TEST(bad_sizes, a_game_runs_at_every_window_size) {
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    replay_options o;
    o.ini = "[nobody]\nStep=5\n";
    std::string start = "size " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
    replay_result first = run_replay(start + game_run_script(""), o);
    ASSERT_EQ(first.exit_status, 0) << first.errors;
    std::string text = first.last_state()["game_text"].as_string();
    replay_result r = run_replay(start + game_run_script("tick 30\nkey 16\ntype " + text + "\nstate\n"), o);
    ASSERT_EQ(r.exit_status, 0) << r.errors;
    EXPECT_EQ(r.last_state()["game_state"].as_int(), 2);
    EXPECT_EQ(r.last_state()["client_width"].as_int(), s.width);
  }
}

// ---------------------------------------------------------------------------
// 6. The installed program with a broken wave file and help
// ---------------------------------------------------------------------------

// In scripted mode the sound and the help are only recorded. Here the real
// program, installed into a temporary prefix whose wave file and help page
// are broken, missing or not files at all, runs on a virtual X screen; a
// miss plays the sound and the help opens through the real code, and the
// program must still answer afterwards: Esc closes the help, and the menu's
// Exit ends the program with status 0.
class installed_program : public testing::Test {
 protected:
  void SetUp() override {
    if (!virtual_screen::available(window_manager::none)) GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(prefix.installed());
    screen = std::make_unique<virtual_screen>(window_manager::none);
    ASSERT_TRUE(screen->started()) << "the virtual screen did not start";
  }

  std::string resource(const char* name) const { return prefix.resource(name); }

  // Starts the program, and once its window is there presses the keys:
  // Space twice into the home-row drill, a miss, then the help from the
  // menu. The help is a second visible window of the program; Esc closes it
  // and the menu's Exit ends the program.
  void runs_through_a_miss_and_the_help() {
    desktop_program program(prefix, *screen, "[nobody]\nStep=1\nSound=on\n");
    child_process copy = program.start();
    std::string window = program.wait_for_window(copy, "^Zorvanta$");
    ASSERT_FALSE(window.empty()) << program.errors();
    // Without a window manager nothing gives the window the keyboard.
    EXPECT_EQ(screen->xdotool({"windowfocus", "--sync", window}), 0);
    screen->keys({"space", "space", "z", "z", "alt+h", "h"});
    std::vector<std::string> help;
    for (int i = 0; i < 40 && help.size() != 1; ++i) {
      help = screen->windows_of(copy.pid());
      help.erase(std::remove(help.begin(), help.end(), window), help.end());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(help.size(), 1u) << "the help did not open: " << program.errors();
    screen->xdotool({"windowfocus", "--sync", help.front()});
    screen->keys({"Escape"});
    EXPECT_EQ(screen->windows_of(copy.pid()).size(), 1u) << "Esc closes the help";
    screen->xdotool({"windowfocus", "--sync", window});
    screen->keys({"alt+s", "x"});
    EXPECT_EQ(copy.wait(10), 0) << "the program answers and ends with its own status: " << program.errors();
  }

  installed_prefix prefix;
  std::unique_ptr<virtual_screen> screen;
};

// A wave file whose chunks claim more than the file holds and a page of
// noise, then neither file at all.
TEST_F(installed_program,
       a_broken_or_missing_wave_file_and_help_page_are_shown_nothing_and_the_program_goes_on) {
  const std::string broken_wave =
      "RIFF\xff\xff\xff\x7fWAVEfmt \xf0\xff\xff\xff\x01\x00\x02\x00data\xff\xff\xff\xff";
  struct damage {
    const char* what;
    std::optional<std::string> wave, help;  // none: the file is missing
  };
  const damage cases[] = {
      {"broken", broken_wave + noise(300, 5), noise(2000, 6)},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const damage& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [name, contents] : {std::pair{"zorvan.wav", c.wave}, std::pair{"help/index.html", c.help}}) {
      if (contents) {
        write_file(resource(name), *contents);
      } else {
        std::filesystem::remove(resource(name));
      }
    }
    runs_through_a_miss_and_the_help();
  }
}

// A pipe, a terminal or a device in the place of the wave file, the help
// page or a picture on it neither freezes the program nor fills its memory.
TEST_F(installed_program, a_pipe_or_a_device_in_place_of_the_sound_the_help_or_its_pictures_never_blocks) {
  namespace fs = std::filesystem;
  struct special_case {
    const char* what;
    const char* file;    // in the resource folder
    const char* target;  // a device to link to; nullptr: a pipe
    bool picture;        // the help page shows the file as its picture
  };
  const special_case cases[] = {
      {"the help page a pipe", "help/index.html", nullptr, false},
      {"the help page a terminal", "help/index.html", "/dev/ptmx", false},
      {"a picture of the help a pipe", "help/pipe.png", nullptr, true},
      {"a picture of the help /dev/zero", "help/zero.png", "/dev/zero", true},
      {"the wave file a pipe", "zorvan.wav", nullptr, false},
      {"the wave file /dev/zero", "zorvan.wav", "/dev/zero", false},
  };
  const std::string page = read_file(resource("help/index.html"));
  for (const special_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(resource("help/index.html"), page);
    fs::remove(resource(c.file));
    if (c.target != nullptr) {
      fs::create_symlink(c.target, resource(c.file));
    } else {
      ASSERT_EQ(mkfifo(resource(c.file).c_str(), 0600), 0);
    }
    if (c.picture) {
      std::string with_picture = page;
      with_picture.insert(with_picture.find("</body>"),
                          "<p><img src=\"" + fs::path(c.file).filename().string() + "\"></p>");
      write_file(resource("help/index.html"), with_picture);
    }
    runs_through_a_miss_and_the_help();
    fs::remove(resource(c.file));
  }
}

}  // namespace
