// Installation: `cmake --install` of this build into a temporary prefix
// gives a tree a desktop accepts (the desktop entry and the AppStream
// metadata pass their validators) and a program that runs from that prefix
// with nothing but the installed files. On a virtual desktop (Xvfb with
// openbox) the installed program runs the paths that only a real program
// runs: its window on the screen, menus and dialogs that wait for a person,
// message boxes, the timer on the clock and the title bar's Close.
//
// Sections:
//   1. The installed tree
//   2. The program on a desktop
//   3. With and without a window manager: message boxes at resizes, a huge
//      window, the keyboard after a menu and after the help
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "resources/resources.h"
#include "support/desktop.h"
#include "support/files.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DESKTOP_ENTRY = "share/applications/org.zorvanta.Zorvanta.desktop";
constexpr const char* METAINFO = "share/metainfo/org.zorvanta.Zorvanta.metainfo.xml";
constexpr const char* RESOURCE_FOLDER = "share/zorvanta/";

struct command_result {
  int status = -1;
  std::string output;  // standard output and standard error
};

command_result run(const temp_dir& scratch, const std::vector<std::string>& argv) {
  process_options options;
  options.stdout_path = scratch.file("out.txt");
  options.stderr_path = scratch.file("err.txt");
  child_process child = child_process::start(argv, options);
  command_result result;
  result.status = child.wait(60);
  result.output = read_file(options.stdout_path) + read_file(options.stderr_path);
  return result;
}

// A program looked up on PATH; "" when it is not installed.
std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// ---------------------------------------------------------------------------
// 1. The installed tree
// ---------------------------------------------------------------------------

class installed : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(prefix.installed()); }

  // Starts <root>/bin/zorvanta the way a desktop would, from a folder of
  // its own far from the source tree, with a fresh home; the program stands
  // in the course once it has taken its single-copy lock (the step right
  // before it makes its instance and checks its resource files).
  child_process start_from(const std::string& root, const temp_dir& home, std::string runtime = "") {
    process_options options;
    options.working_dir = home.path();
    options.stderr_path = home.file("stderr.txt");
    options.env = {{"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home.file("config")},
                   {"XDG_DATA_HOME", home.file("data")},
                   {"XDG_CACHE_HOME", home.file("cache")},
                   {"XDG_RUNTIME_DIR", runtime.empty() ? home.path() : runtime},
                   {"DISPLAY", ""},
                   {"WAYLAND_DISPLAY", ""}};
    return child_process::start({root + "/bin/zorvanta"}, options);
  }

  static bool wait_for_file(const std::string& path, child_process& program) {
    for (int i = 0; i < 1000 && program.running(); ++i) {
      if (fs::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
  }

  std::string file_in_prefix(const std::string& path) const { return prefix.path() + "/" + path; }

  temp_dir scratch;
  installed_prefix prefix;
};

// Every file the program's resource table names is there, with the
// program, the entry, the metadata and the icons, and both validators
// accept what a desktop reads.
TEST_F(installed, tree_has_every_resource_and_passes_the_desktop_validators) {
  for (const char* path :
       {"bin/zorvanta", DESKTOP_ENTRY, METAINFO, "share/icons/hicolor/128x128/apps/org.zorvanta.Zorvanta.png",
        "share/icons/hicolor/scalable/apps/org.zorvanta.Zorvanta.svg", "share/man/man6/zorvanta.6.gz",
        "share/man/ja/man6/zorvanta.6.gz", "share/doc/zorvanta/copyright",
        "share/doc/zorvanta/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(file_in_prefix(path))) << path;
  }
  for (int i = 0; i < zorvanta_resources.file_count; ++i) {
    std::string path = std::string(RESOURCE_FOLDER) + zorvanta_resources.files[i].path;
    EXPECT_TRUE(fs::is_regular_file(file_in_prefix(path))) << path;
  }

  struct validator {
    const char* program;
    std::vector<std::string> arguments;
  };
  const validator validators[] = {
      {"desktop-file-validate", {file_in_prefix(DESKTOP_ENTRY)}},
      {"appstreamcli", {"validate", "--no-net", file_in_prefix(METAINFO)}},
  };
  for (const validator& v : validators) {
    SCOPED_TRACE(v.program);
    std::string program = on_path(v.program);
    ASSERT_FALSE(program.empty()) << v.program
                                  << " is not installed (tools/install-deps.sh, run by ./test.sh)";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), v.arguments.begin(), v.arguments.end());
    command_result r = run(scratch, argv);
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // The entry starts the installed program by name and shows its icon.
  std::string entry = read_file(file_in_prefix(DESKTOP_ENTRY));
  EXPECT_NE(entry.find("\nExec=zorvanta\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=org.zorvanta.Zorvanta\n"), std::string::npos) << entry;
}

// The Debian package made from this build passes lintian with neither an
// error nor a warning (when lintian is installed: ./test.sh installs it).
TEST_F(installed, the_debian_package_passes_lintian) {
  std::string lintian = on_path("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
  std::string cpack = std::string(ZV_CMAKE).substr(0, std::string(ZV_CMAKE).rfind('/')) + "/cpack";
  command_result made = run(scratch, {cpack, "--config", std::string(ZV_BUILD_DIR) + "/CPackConfig.cmake",
                                      "-G", "DEB", "-B", scratch.file("package")});
  ASSERT_EQ(made.status, 0) << made.output;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(scratch.file("package"))) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << made.output;
  command_result checked = run(scratch, {lintian, "--allow-root", "--fail-on", "error,warning", deb});
  EXPECT_EQ(checked.status, 0) << checked.output;
  for (const char* tag : {"\nE: ", "\nW: "}) {
    EXPECT_EQ(("\n" + checked.output).find(tag), std::string::npos) << checked.output;
  }
}

// Started from the prefix the program finds its resources there and stays
// up; a copy of the prefix somewhere else that lacks a hand picture says so
// on stderr, naming the file in that copy: the program looks beside itself
// and nowhere else.
TEST_F(installed, program_runs_from_the_prefix_on_the_installed_files_alone) {
  {
    temp_dir home;
    child_process program = start_from(prefix.path(), home);
    ASSERT_TRUE(wait_for_file(home.file("zorvanta.lock"), program)) << read_file(home.file("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(program.running()) << read_file(home.file("stderr.txt"));
    std::string errors = read_file(home.file("stderr.txt"));
    EXPECT_EQ(errors.find("missing resource file"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("fail to"), std::string::npos) << errors;
  }
  {
    temp_dir moved, home;
    fs::copy(prefix.path(), moved.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::remove(moved.file(std::string(RESOURCE_FOLDER) + "righthand.bmp")));
    child_process program = start_from(moved.path(), home);
    std::string expected =
        "zorvanta: missing resource file " + moved.path() + "/bin/../share/zorvanta/righthand.bmp\n";
    std::string errors;
    for (int i = 0; i < 1000 && errors.find(expected) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      errors = read_file(home.file("stderr.txt"));
    }
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
  }
}

// Outside a graphical session the program and ./run.sh say the same one
// line, and the README quotes it, so that a person finds it.
TEST_F(installed, the_no_display_message_is_one_text_in_program_run_script_and_readme) {
  process_options options;
  options.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
  options.working_dir = scratch.path();
  options.stderr_path = scratch.file("program.txt");
  EXPECT_EQ(child_process::start({file_in_prefix("bin/zorvanta")}, options).wait(30), 1);
  options.stderr_path = scratch.file("run.txt");
  EXPECT_EQ(child_process::start({"/bin/bash", std::string(ZV_SOURCE_DIR) + "/run.sh"}, options).wait(30), 1);
  std::string said = read_file(scratch.file("program.txt"));
  ASSERT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(read_file(scratch.file("run.txt")), said);
  std::string line = said.substr(0, said.size() - 1);
  std::string readme = read_file(std::string(ZV_SOURCE_DIR) + "/README.md");
  size_t english = readme.find(line), japanese = readme.find(line, english + 1);
  EXPECT_NE(english, std::string::npos) << line;
  EXPECT_NE(japanese, std::string::npos) << "the Japanese section quotes it too";
}

// The single-copy lock is kept only in a folder no one else can write. A
// runtime folder that is not the user's private one (open to all, or
// readable by others) is passed over, though someone holds a zorvanta.lock
// there, and the program takes its lock in a folder of its own under the
// cache folder and starts.
TEST_F(installed, the_single_copy_lock_is_kept_where_no_one_else_can_write) {
  for (mode_t mode : {01777, 0755}) {
    SCOPED_TRACE(mode);
    temp_dir home, shared;
    ASSERT_EQ(chmod(shared.path().c_str(), mode), 0);
    const std::string planted = shared.file("zorvanta.lock");
    int held = ::open(planted.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(fchown(held, 65534, 65534), 0);  // someone else's, when the test may make it so
    }
    child_process program = start_from(prefix.path(), home, shared.path());
    EXPECT_TRUE(wait_for_file(home.file("cache/zorvanta/zorvanta.lock"), program))
        << read_file(home.file("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program.running()) << "refused as if another copy ran";
    struct stat info {};
    ASSERT_EQ(stat(home.file("cache/zorvanta").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::close(held);
  }
}

// ---------------------------------------------------------------------------
// 2. The program on a desktop
// ---------------------------------------------------------------------------

// Whether the condition holds within five seconds.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 100; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The installed program on a virtual screen with a window manager, which
// gives every new window the keyboard as a desktop does.
class on_a_desktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!virtual_screen::available(window_manager::openbox))
      GTEST_SKIP() << "needs Xvfb, xdotool and openbox";
    ASSERT_TRUE(prefix.installed());
    screen = std::make_unique<virtual_screen>(window_manager::openbox);
    ASSERT_TRUE(screen->started()) << "the virtual screen or its window manager did not start";
  }

  // The program started with these settings, its main window on the screen.
  void start(const std::string& settings) {
    program = std::make_unique<desktop_program>(prefix, *screen, settings);
    copy = program->start();
    window = program->wait_for_window(copy, "^Zorvanta$");
    ASSERT_FALSE(window.empty()) << program->errors();
    ASSERT_TRUE(screen->becomes_active(window));
  }

  size_t windows_shown() const { return screen->windows_of(copy.pid()).size(); }
  // Whether the program shows that many windows within five seconds.
  bool comes_to(size_t windows) const {
    return eventually([&] { return windows_shown() == windows; });
  }

  // The title bar's Close ends the program with exit status 0.
  void close_and_expect_a_clean_end() {
    ASSERT_TRUE(screen->close(window));
    EXPECT_EQ(copy.wait(10), 0) << program->errors();
  }

  installed_prefix prefix;
  std::unique_ptr<virtual_screen> screen;
  std::unique_ptr<desktop_program> program;
  child_process copy;
  std::string window;
};

// Menu commands arrive through the message loop; F10 opens the menu; a
// dialog waits for the person, takes a radio button and OK, and hands the
// keyboard back, so that the menu's mnemonics work again afterwards.
TEST_F(on_a_desktop, menus_and_dialogs_wait_for_the_person_and_hand_the_keyboard_back) {
  start("[nobody]\nStep=1\n");
  screen->keys({"alt+c", "s"});
  EXPECT_TRUE(eventually([&] { return contains(program->settings(), "Sound=on"); })) << program->settings();

  screen->keys({"F10"});
  EXPECT_TRUE(comes_to(2)) << "F10 opens the first pop-up";
  screen->keys({"Escape", "Escape"});
  EXPECT_TRUE(comes_to(1));

  screen->keys({"alt+c", "k"});
  std::string dialog = program->wait_for_window(copy, "^練習するキーの設定$");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(screen->becomes_active(dialog));
  // OK, Cancel, then the two radio buttons: the second is every key.
  screen->keys({"Tab", "Tab", "Tab", "space", "Return"});
  EXPECT_TRUE(eventually([&] { return contains(program->settings(), "Symbol=on"); })) << program->settings();
  EXPECT_TRUE(comes_to(1)) << "OK closed the dialog";

  EXPECT_TRUE(screen->becomes_active(window)) << "the keyboard is back with the main window";
  screen->keys({"alt+c", "s"});
  EXPECT_TRUE(eventually([&] { return contains(program->settings(), "Sound=off"); }))
      << "the menu's mnemonics work again: " << program->settings();

  screen->keys({"alt+h", "v"});
  std::string box = program->wait_for_window(copy, "のバージョン情報$");
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(screen->becomes_active(box));
  screen->keys({"Return"});
  EXPECT_TRUE(comes_to(1)) << "OK closed the version box";
  close_and_expect_a_clean_end();
}

// 成績を見る… (Ctrl+R) opens the statistics window, which the installed
// program loads from its module the first time; the title bar's Close then
// still ends the program cleanly.
TEST_F(on_a_desktop, the_statistics_window_opens_from_its_module) {
  start("");
  screen->keys({"ctrl+r"});
  EXPECT_FALSE(program->wait_for_window(copy, "^成績 ― ゾルヴァンタ$").empty()) << program->errors();
  close_and_expect_a_clean_end();
}

// 自分の文章で練習... opens the window of one's own texts, which the
// installed program loads from its module (with MeCab in it) the first time.
// A box it shows hands the keyboard back to it, not to the tutor's window.
TEST_F(on_a_desktop, the_window_of_ones_own_texts_opens_from_its_module) {
  start("[nobody]\nStep=5\n");
  screen->keys({"alt+s", "o"});
  std::string texts = program->wait_for_window(copy, "^自分の文章で練習$");
  ASSERT_FALSE(texts.empty()) << program->errors();
  ASSERT_TRUE(screen->becomes_active(texts));
  // From the list of kept texts, Shift+Tab goes round to かな入力で練習,
  // which on no text says that there is nothing to type.
  screen->keys({"shift+Tab", "space"});
  EXPECT_TRUE(comes_to(3)) << "the box";
  screen->keys({"Return"});
  EXPECT_TRUE(comes_to(2)) << "OK closed the box";
  EXPECT_TRUE(screen->becomes_active(texts)) << "the keyboard is back with the window of one's own texts";
  close_and_expect_a_clean_end();
}

// Nothing changes on the screen by itself on the resume screen; Space
// repaints the window; in the word game the clock's ticks repaint the
// elapsed seconds.
TEST_F(on_a_desktop, keys_and_the_clock_repaint_the_window) {
  start("[nobody]\nStep=5\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  picture resume = screen->grab(window);
  ASSERT_FALSE(resume.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(screen->grab(window), resume) << "nothing moves before a key";

  screen->keys({"space"});
  EXPECT_TRUE(eventually([&] { return screen->grab(window) != resume; })) << "Space repainted the window";

  screen->keys({"space"});
  picture running = screen->grab(window);
  EXPECT_TRUE(eventually([&] { return screen->grab(window) != running; }))
      << "a second went by on the screen";
  close_and_expect_a_clean_end();
}

// The window comes back where it was and as large; closed maximised it comes
// back maximised, and restored it has the place and size it had before.
TEST_F(on_a_desktop, the_window_comes_back_in_its_place_and_maximised_when_it_was) {
  start("[nobody]\nWindow=40 30 500 400\n");
  EXPECT_FALSE(screen->maximized(window));
  ASSERT_TRUE(screen->set_maximized(window, true));
  EXPECT_TRUE(eventually([&] { return screen->maximized(window); }));
  close_and_expect_a_clean_end();
  EXPECT_TRUE(contains(program->settings(), "Window=40 30 500 400\nMaximized=on\n")) << program->settings();

  copy = program->start();
  window = program->wait_for_window(copy, "^Zorvanta$");
  ASSERT_FALSE(window.empty()) << program->errors();
  EXPECT_TRUE(eventually([&] { return screen->maximized(window) && screen->grab(window).width == 800; }))
      << "it comes back maximised";
  // Restored a moment later, as a person would: the toolkit reads the
  // window manager's state when it gets to the news of a change, and a
  // restore before that would go unseen.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(screen->set_maximized(window, false));
  EXPECT_TRUE(eventually([&] { return !screen->maximized(window) && screen->grab(window).width < 800; }))
      << "restored, narrower than the screen";
  close_and_expect_a_clean_end();
  EXPECT_TRUE(contains(program->settings(), "Window=40 30 500 400\nMaximized=off\n")) << program->settings();
}

// The help opens where it was last closed, brought back inside the screen
// frame and all; its place and size when it closes, by Esc or with the
// tutor, are where it opens at the next start.
TEST_F(on_a_desktop, the_help_window_comes_back_in_its_place_inside_the_screen) {
  start("[nobody]\nHelpWindow=5000 4000 400 300\n");
  auto open_help = [&] {
    screen->keys({"alt+h", "h"});
    std::vector<std::string> help;
    eventually([&] {
      help = screen->windows_of(copy.pid());
      help.erase(std::remove(help.begin(), help.end(), window), help.end());
      return help.size() == 1;
    });
    return help.size() == 1 ? help.front() : std::string();
  };
  std::string help = open_help();
  ASSERT_FALSE(help.empty()) << "the help did not open: " << program->errors();
  const screen_rect area = screen->free_area();
  EXPECT_TRUE(eventually([&] {
    screen_rect frame = screen->frame_place(help);
    return frame.x + frame.width == area.x + area.width && frame.y + frame.height == area.y + area.height;
  })) << "in the corner of the screen, its frame inside: "
      << screen->frame_place(help).x << " " << screen->frame_place(help).y << " "
      << screen->frame_place(help).width << " " << screen->frame_place(help).height << " in " << area.width
      << " " << area.height;
  EXPECT_EQ(screen->client_place(help).width, 400);
  EXPECT_EQ(screen->client_place(help).height, 300);

  ASSERT_EQ(screen->xdotool({"windowsize", help, "420", "330"}), 0);
  ASSERT_TRUE(eventually([&] { return screen->client_place(help).width == 420; }));
  const screen_rect sized = screen->client_place(help);
  auto kept = [&](const screen_rect& r) {
    return "HelpWindow=" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
           " " + std::to_string(r.height) + "\n";
  };
  ASSERT_TRUE(screen->becomes_active(help));
  screen->keys({"Escape"});
  EXPECT_TRUE(comes_to(1));
  EXPECT_TRUE(contains(program->settings(), kept(sized))) << program->settings();
  close_and_expect_a_clean_end();

  copy = program->start();
  window = program->wait_for_window(copy, "^Zorvanta$");
  ASSERT_FALSE(window.empty()) << program->errors();
  ASSERT_TRUE(screen->becomes_active(window));
  help = open_help();
  ASSERT_FALSE(help.empty());
  EXPECT_TRUE(eventually([&] { return screen->client_place(help) == sized; })) << "where it was closed";
  ASSERT_EQ(screen->xdotool({"windowsize", help, "440", "340"}), 0);
  ASSERT_TRUE(eventually([&] { return screen->client_place(help).height == 340; }));
  const screen_rect resized = screen->client_place(help);
  close_and_expect_a_clean_end();
  EXPECT_TRUE(contains(program->settings(), kept(resized)))
      << "kept as the tutor closed: " << program->settings();
}

// The "Window" line of the settings.
std::string window_line(const std::string& settings) {
  std::size_t at = settings.find("Window=");
  return at == std::string::npos ? "" : settings.substr(at, settings.find('\n', at) - at);
}

// openbox tells of the new state before it moves the window: the normal
// place stays the one before, when the window is maximised a second time
// after a restore, and when it is maximised from the place the window
// manager chose for it.
TEST_F(on_a_desktop, the_window_keeps_its_normal_place_however_often_it_is_maximised) {
  start("[nobody]\nWindow=40 30 500 400\n");
  for (bool maximized : {true, false, true}) {
    // A moment between, as a person takes: the toolkit reads the state
    // when it gets to the news of a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(screen->set_maximized(window, maximized));
    EXPECT_TRUE(eventually([&] {
      return screen->maximized(window) == maximized && (screen->grab(window).width == 800) == maximized;
    }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  close_and_expect_a_clean_end();
  EXPECT_TRUE(contains(program->settings(), "Window=40 30 500 400\nMaximized=on\n")) << program->settings();

  // Where openbox places a new window of the tutor's size, closed as it is.
  start("");
  close_and_expect_a_clean_end();
  std::string placed = window_line(program->settings());
  ASSERT_FALSE(placed.empty()) << program->settings();
  start("");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(screen->set_maximized(window, true));
  EXPECT_TRUE(eventually([&] { return screen->maximized(window) && screen->grab(window).width == 800; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  close_and_expect_a_clean_end();
  EXPECT_EQ(window_line(program->settings()), placed) << program->settings();
}

// A second copy says so in a box of its own and ends once it is closed; the
// first goes on.
TEST_F(on_a_desktop, a_second_copy_says_so_in_a_box_and_ends_when_it_is_closed) {
  start("");
  child_process second = program->start("second-stderr.txt");
  std::string box = program->wait_for_window(second, "^Zorvanta$");
  ASSERT_FALSE(box.empty()) << program->errors("second-stderr.txt");
  EXPECT_EQ(screen->windows_of(second.pid()).size(), 1u) << "only the box, no main window";
  ASSERT_TRUE(screen->becomes_active(box));
  screen->keys({"Return"});
  EXPECT_EQ(second.wait(10), 255);
  EXPECT_TRUE(copy.running());
  EXPECT_TRUE(comes_to(1));
  close_and_expect_a_clean_end();
}

// ---------------------------------------------------------------------------
// 3. With and without a window manager
// ---------------------------------------------------------------------------

// The installed program on a virtual screen under openbox (true) or on the
// bare X server (false). Without a window manager nothing gives a window
// the keyboard, so the test gives it.
class on_a_screen : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    manager = GetParam() ? window_manager::openbox : window_manager::none;
    if (!virtual_screen::available(manager)) GTEST_SKIP() << "needs Xvfb, xdotool (and openbox)";
    ASSERT_TRUE(prefix.installed());
    screen = std::make_unique<virtual_screen>(manager);
    ASSERT_TRUE(screen->started()) << "the virtual screen did not start";
  }

  child_process start(const std::string& settings) {
    program = std::make_unique<desktop_program>(prefix, *screen, settings);
    return program->start();
  }

  void focus(const std::string& window) const {
    screen->xdotool(
        {manager == window_manager::openbox ? "windowactivate" : "windowfocus", "--sync", window});
  }

  // The copy's windows other than `main`: its message boxes and its help.
  std::vector<std::string> others(child_process& copy, const std::string& main) const {
    std::vector<std::string> ids = screen->windows_of(copy.pid());
    ids.erase(std::remove(ids.begin(), ids.end(), main), ids.end());
    return ids;
  }

  // Dismisses each box as it comes (Return), for as long as boxes keep
  // coming; before the first is dismissed, `while_first_is_up` runs. How
  // many boxes there were: one still there after its Return is the same.
  int dismiss_boxes(const std::function<std::vector<std::string>()>& boxes,
                    const std::function<void()>& while_first_is_up = nullptr) {
    std::vector<std::string> seen;
    for (int quiet = 0; quiet < 30 && seen.size() < 20;) {
      std::vector<std::string> up = boxes();
      if (up.empty()) {
        ++quiet;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      if (seen.empty() && while_first_is_up) while_first_is_up();
      if (std::find(seen.begin(), seen.end(), up.front()) == seen.end()) seen.push_back(up.front());
      focus(up.front());
      screen->keys({"Return"});
      quiet = 0;
    }
    return static_cast<int>(seen.size());
  }

  // The menu's Exit from the keyboard ends the program at once, with its
  // own status.
  void exit_from_the_menu(const std::string& main, child_process& copy) {
    focus(main);
    screen->keys({"alt+s", "x"});
    EXPECT_EQ(copy.wait(5), 0) << program->errors();
  }

  // Pixels of the red of a drill's key to press (and of a struck key).
  long red_pixels(const std::string& window) const {
    picture shot = screen->grab(window);
    return std::count(shot.pixels.begin(), shot.pixels.end(), 0xFF4040u);
  }

  static long peak_memory_kib(int pid) {
    std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
  }

  window_manager manager = window_manager::none;
  installed_prefix prefix;
  std::unique_ptr<virtual_screen> screen;
  std::unique_ptr<desktop_program> program;
};

INSTANTIATE_TEST_SUITE_P(window_manager, on_a_screen, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "openbox" : "bare_x_server";
                         });

// A hand picture that is missing or of another size is reported once, not
// at every size change, and never from inside the toolkit's handling of a
// resize: two resizes while the box was up crashed the program once the box
// closed. It then runs on.
TEST_P(on_a_screen, a_missing_or_mismatched_hand_picture_is_told_once_and_resizes_go_on) {
  struct picture_case {
    const char* what;
    bool missing;
    int boxes;  // missing: its load failure too
  };
  const picture_case cases[] = {{"of another size", false, 1}, {"missing", true, 2}};
  const std::string right = prefix.resource("righthand.bmp");
  const std::string supplied = read_file(right);
  for (const picture_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(right);
    if (!c.missing) {
      // A 96 x 120 picture: the header's width and height halved (the rows
      // beyond go unread).
      std::string half = supplied;
      half[18] = 96, half[19] = 0, half[22] = 120, half[23] = 0;
      write_file(right, half);
    }
    child_process copy = start("[nobody]\nStep=1\n");
    auto panic_boxes = [&] { return screen->windows_named("^PANIC$"); };
    std::string main;
    int boxes = dismiss_boxes(panic_boxes, [&] {
      main = program->wait_for_window(copy, "^Zorvanta$");
      for (const char* size : {"500", "700"}) screen->xdotool({"windowsize", main, size, size});
    });
    main = program->wait_for_window(copy, "^Zorvanta$");
    ASSERT_FALSE(main.empty()) << program->errors();
    for (const char* size : {"600", "750", "640"}) {
      screen->xdotool({"windowsize", main, size, size});
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    boxes += dismiss_boxes(panic_boxes);
    EXPECT_EQ(boxes, c.boxes);
    ASSERT_TRUE(copy.running()) << program->errors();
    exit_from_the_menu(main, copy);
  }
}

// A window made 32767 x 32767 gets a clear message once and is made small
// enough for a back buffer, instead of taking gigabytes; the program runs on.
TEST_P(on_a_screen, a_huge_window_is_told_once_and_takes_no_gigabytes) {
  child_process copy = start("[nobody]\nStep=1\n");
  std::string main = program->wait_for_window(copy, "^Zorvanta$");
  ASSERT_FALSE(main.empty()) << program->errors();
  screen->xdotool({"windowsize", main, "32767", "32767"});
  for (int i = 0; i < 100 && others(copy, main).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(dismiss_boxes([&] { return others(copy, main); }), 1) << "one message";
  EXPECT_LT(peak_memory_kib(copy.pid()), 2L * 1024 * 1024) << "KiB at the most";
  ASSERT_TRUE(copy.running()) << program->errors();
  screen->xdotool({"windowsize", main, "640", "480"});
  exit_from_the_menu(main, copy);
}

// A menu opened from the keyboard and closed with Esc gives the keyboard
// back: the next key reaches the lesson (the introduction's Space starts the
// drill, whose key to press shows red). It went to the menu bar and did
// nothing until a second Esc.
TEST_P(on_a_screen, keys_reach_the_lesson_after_a_menu_closed_with_esc) {
  for (const char* menu : {"alt+c", "alt+h", "F10"}) {
    SCOPED_TRACE(menu);
    child_process copy = start("[nobody]\nStep=1\n");
    std::string main = program->wait_for_window(copy, "^Zorvanta$");
    ASSERT_FALSE(main.empty()) << program->errors();
    focus(main);
    screen->keys({"space"});  // the resume screen's Space: step 1's introduction
    EXPECT_EQ(red_pixels(main), 0);
    screen->keys({menu, "Escape", "space"}, 400);
    EXPECT_GT(red_pixels(main), 0) << "the drill did not start";
    exit_from_the_menu(main, copy);
  }
}

// The help closes with Esc and with Ctrl+W, and the keyboard is the main
// window's again; with the help open, the menu's Exit ends the program at
// once.
TEST_P(on_a_screen, the_help_closes_with_esc_and_ctrl_w_and_the_keyboard_comes_back) {
  child_process copy = start("[nobody]\nStep=1\n");
  std::string main = program->wait_for_window(copy, "^Zorvanta$");
  ASSERT_FALSE(main.empty()) << program->errors();
  focus(main);
  for (const char* close : {"Escape", "ctrl+w"}) {
    SCOPED_TRACE(close);
    screen->keys({"alt+h", "h"});
    std::vector<std::string> help;
    for (int i = 0; i < 40 && help.empty(); ++i) {
      help = others(copy, main);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(help.size(), 1u) << "the help did not open";
    focus(help.front());
    screen->keys({close});
    EXPECT_TRUE(others(copy, main).empty()) << "the help is still open";
  }
  screen->keys({"space", "space"});  // into the drill, from wherever the keyboard is now
  EXPECT_GT(red_pixels(main), 0) << "the keys did not reach the main window";
  screen->keys({"alt+h", "h"});
  exit_from_the_menu(main, copy);
}

}  // namespace
