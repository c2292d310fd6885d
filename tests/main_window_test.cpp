// The main window's routing of window messages to the current step, driven
// through the window-system layer as a person's keys would be.
#include "window/main_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "host/app_state.h"
#include "host/host.h"
#include "lessons/home_row.h"
#include "lessons/japanese.h"
#include "lessons/row_lessons.h"
#include "lessons/word_game.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "screen/metrics.h"
#include "support/files.h"
#include "support/process.h"
#include "support/program.h"
#include "window/program_state.h"

namespace {

// Windows virtual-key codes. Those of letters equal their uppercase ASCII codes, so A is 65 and P
// is 80.
constexpr int A = 65, B = 66, N = 78, P = 80, SHIFT = 16, CTRL = 17, ALT = 18, F10 = 121;

// Runs the program on a recording step table and compares what the steps received. The class hides
// the global window handle of the same name, so the tests write ::main_window for the window.
class main_window : public testing::Test {
 protected:
  void SetUp() override {
    start_program(dir.path());
    // Discards what start-up recorded, so that the lists a test expects hold only what its own
    // actions cause.
    take_events();
  }
  void TearDown() override { stop_program(); }
  temp_dir dir;
};

// One user action: a key going down (auto-repeated or not) or up.
struct action {
  // The enumerators share their names with the helper functions below, which is why those write
  // action::down and not plain down.
  enum { down, repeat, up } kind;
  int vk;
};
action down(int vk) {
  return {action::down, vk};
}
action repeat(int vk) {
  return {action::repeat, vk};
}
action up(int vk) {
  return {action::up, vk};
}

// The first field is the step that receives the event. The tests start on step 0, so this helper
// fits only while that step is current.
recorded_event key_down_event(int vk) {
  return {0, EV_KEYDOWN, vk};
}
recorded_event key_up_event(int vk) {
  return {0, EV_KEYUP, vk};
}

// `what` names the case in a failure message; `events` is the whole expected record once the last
// action is handled, paints left out.
struct routing_case {
  const char* what;
  std::vector<action> actions;
  event_list events;
};

// The filter remembers one key, and any key-up that reaches the step clears it. With A and B down,
// releasing A makes the next repeat of B arrive as a second key-down, and the repeat after that is
// dropped again. In the Ctrl case the first repeat of A is dropped because Ctrl going down leaves
// the memory alone; after Ctrl goes up one repeat passes. For Ctrl+N the step gets the command,
// 11, in place of N's key-down, but still gets N's key-up.
TEST_F(main_window, keys_reach_the_step_once_per_press_ctrl_and_system_keys_never_go_down) {
  const routing_case cases[] = {
      {"a held key", {down(A), repeat(A), repeat(A), repeat(A), up(A)}, {key_down_event(A), key_up_event(A)}},
      {"A down, B down, A up, A down",
       {down(A), down(B), up(A), down(A)},
       {key_down_event(A), key_down_event(B), key_up_event(A), key_down_event(A)}},
      {"a key-up lets the next repeat of a held key through once",
       {down(A), down(B), up(A), repeat(B), repeat(B), up(B)},
       {key_down_event(A), key_down_event(B), key_up_event(A), key_down_event(B), key_up_event(B)}},
      {"Ctrl alone", {down(CTRL), repeat(CTRL), up(CTRL)}, {key_up_event(CTRL)}},
      {"Ctrl does not clear the repeat filter",
       {down(A), down(CTRL), repeat(A), up(CTRL), repeat(A), up(A)},
       {key_down_event(A), key_up_event(CTRL), key_down_event(A), key_up_event(A)}},
      {"Shift is a key like any other",
       {down(SHIFT), down(A), up(A), up(SHIFT)},
       {key_down_event(SHIFT), key_down_event(A), key_up_event(A), key_up_event(SHIFT)}},
      {"Alt, keys with Alt and F10 go to the menu",
       {down(ALT), down(A), up(A), up(ALT), down(F10), up(F10)},
       {}},
      {"Ctrl+N is Next",
       {down(CTRL), down(N), up(N), up(CTRL)},
       {{0, EV_NEXT, 11}, key_up_event(N), key_up_event(CTRL)}},
      {"Ctrl+P is Previous",
       {down(CTRL), down(P), up(P), up(CTRL)},
       {{0, EV_PREV, 10}, key_up_event(P), key_up_event(CTRL)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases run in one program, and the second one ends with A held. Zero matches none of the
    // keys used, so a case does not depend on the key the case before it left in the filter.
    last_key_down = 0;
    for (const auto& a : c.actions) {
      if (a.kind == action::up) {
        platform_test::key_up(a.vk);
      } else {
        platform_test::key_down(a.vk, a.kind == action::repeat);
      }
      // Each action is handled to the end before the next one is sent, so the record keeps the
      // order of the actions.
      settle();
    }
    EXPECT_EQ(take_events_without_paints(), c.events);
  }
}

// A goes down in step 0 and up in step 2, so step 2 gets a key-up without having seen the
// key-down. Events follow the current step, not the step where the press began.
TEST_F(main_window, events_go_to_the_step_current_when_they_arrive_with_a_window_surface) {
  unlocked_step = 2;
  platform_test::key_down(A);
  settle();
  select_step(2);
  platform_test::key_up(A);
  settle();
  EXPECT_EQ(take_events_without_paints(),
            (event_list{key_down_event(A), {2, EV_START, 0, true}, {2, EV_KEYUP, A, false}}));
}

TEST_F(main_window, a_timer_tick_is_a_timer_event_with_the_timer_id) {
  // Without a callback the tick comes as a message to the window, the path under test. fire_timer
  // delivers it at once, so the test does not wait out the 1000 ms.
  ASSERT_NE(SetTimer(::main_window, 1, 1000, nullptr), 0u);
  ASSERT_TRUE(platform_test::fire_timer());
  settle();
  KillTimer(::main_window, 1);
  EXPECT_EQ(take_events_without_paints(), (event_list{{0, EV_TIMER, 1}}));
}

// What a paint handler sees of the size state.
int painted_width = -1;
// Each paint overwrites this, so it tells only whether the latest paint saw the resize flag set.
bool painted_after_resize = false;
// Step handlers are plain functions with no place for a test's own data, so the probe leaves its
// findings in the globals above.
void paint_probe(HDC surface, int event, int) {
  if (event == EV_PAINT && surface != nullptr) {
    painted_width = client_width;
    painted_after_resize = window_resized;
  }
}

TEST_F(main_window, a_size_message_sets_the_client_size_and_flags_the_next_paint_only) {
  // Every step gets the probe, so the paint is seen whichever step is current.
  const step_handler probe_steps[STEP_COUNT] = {paint_probe, paint_probe, paint_probe, paint_probe,
                                                paint_probe, paint_probe, paint_probe};
  use_step_handlers(probe_steps);
  platform_test::resize_client(800, 600);
  settle();
  EXPECT_EQ(client_width, 800);
  EXPECT_EQ(client_height, 600);
  EXPECT_EQ(painted_width, 800);
  EXPECT_TRUE(painted_after_resize);
  // The flag was still true inside the paint and is false once that paint is done. The second
  // paint below, without a resize, must therefore see false.
  EXPECT_FALSE(window_resized);
  InvalidateRect(::main_window, nullptr, TRUE);
  settle();
  EXPECT_FALSE(painted_after_resize);
  use_step_handlers(recording_steps);
}

TEST_F(main_window, paints_get_the_paint_surface_and_key_zero) {
  InvalidateRect(::main_window, nullptr, TRUE);
  settle();
  // Uses take_events, not the variant without paints, because the paint itself is what is checked.
  EXPECT_EQ(take_events(), (event_list{{0, EV_PAINT, 0, false}}));
}

TEST_F(main_window, closing_the_window_ends_the_loop_with_exit_code_zero) {
  PostMessage(::main_window, WM_COMMAND, 6, 0);
  // settle returns false once the quit message has ended the message loop.
  EXPECT_FALSE(settle());
  EXPECT_EQ(platform_test::quit_code(), 0);
}

// A fresh program in the same process (the fuzzer's) finds every lesson
// as it starts: each lesson's state is one struct, reset whole.
TEST_F(main_window, a_fresh_program_finds_every_lessons_state_as_at_the_start) {
  // The program is stopped before its state is spoiled by hand, so what is checked below is the
  // work of reset_program_state alone.
  stop_program();
  home_drill_phase = 5;
  run_timed_out = true;
  game_state = GAME_RESULT;
  game_text[0] = 'A';
  word_table[0] = word_buffer;
  row_lessons[SYMBOLS_LESSON_STATE].lesson_phase = 7;
  ja.state = JA_RESULT;
  current_step = SYMBOLS_STEP;
  reset_program_state();
  EXPECT_EQ(home_drill_phase, 0);
  EXPECT_FALSE(run_timed_out);
  EXPECT_EQ(game_state, GAME_INTRO);
  EXPECT_EQ(game_text[0], '\0');
  EXPECT_EQ(word_table[0], nullptr);
  EXPECT_EQ(row_lessons[SYMBOLS_LESSON_STATE].lesson_phase, 0);
  EXPECT_EQ(ja.state, JA_INTRO);
  EXPECT_EQ(current_step, 0);
  EXPECT_FALSE(steps_in_use());
  // TearDown stops the program, so one has to be running again when the test ends.
  start_program(dir.path());
}

// ---------------------------------------------------------------------------
// One copy at a time
// ---------------------------------------------------------------------------

TEST(single_copy, a_second_copy_shows_the_message_and_ends_with_minus_one) {
  platform_test::reset();
  platform_test::enable_scripted_mode();
  HINSTANCE other_copy = CreateInstance(&zorvanta_resources);
  // A non-null second argument stands for an earlier instance, which lets the refusal be tested
  // inside one process. The tests of `copies` below check it between real processes.
  EXPECT_EQ(app_start(CreateInstance(&zorvanta_resources), other_copy, SW_SHOWNORMAL), -1);
  ASSERT_EQ(platform_test::message_boxes().size(), 1u);
  EXPECT_EQ(platform_test::message_boxes()[0].text, SJ("既にZorvantaは起動されています"));
  EXPECT_EQ(platform_test::message_boxes()[0].caption, "Zorvanta");
}

// The real program, each copy its own process, sharing a runtime folder of
// the test's own.
class copies : public testing::Test {
 protected:
  // The XDG rules ask for a runtime folder that only its owner can enter, hence mode 0700.
  void SetUp() override { chmod(runtime.path().c_str(), 0700); }

  // The copies of one test share both folders, so they compete for the same lock and leave the
  // user's own settings alone. Entries in `env` are added after these two.
  child_process start_copy(std::vector<std::pair<std::string, std::string>> env = {}) {
    process_options o;
    o.env = {{"XDG_RUNTIME_DIR", runtime.path()}, {"XDG_CONFIG_HOME", config.path()}};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return child_process::start({ZV_APP}, o);
  }

  // Whether `pid` holds the lock in the runtime folder. Read from the
  // kernel's lock table, so that looking never takes the lock from a copy
  // that is starting.
  bool holds_lock(int pid) {
    struct stat info {};
    if (stat(runtime.file("zorvanta.lock").c_str(), &info) != 0) return false;
    std::ifstream locks("/proc/locks");
    // The table names a file as major:minor:inode, for example 08:01:1234. The leading colon keeps
    // inode 234 from matching the end of 1234.
    std::string id = ":" + std::to_string(info.st_ino);
    for (std::string line; std::getline(locks, line);) {
      std::istringstream fields(line);
      std::string number, kind, mode, access, holder, device;
      fields >> number >> kind >> mode >> access >> holder >> device;
      // A process still waiting for a lock has "->" in the second column, so it fails the FLOCK
      // comparison and does not count as a holder.
      if (kind == "FLOCK" && holder == std::to_string(pid) && device.size() > id.size() &&
          device.compare(device.size() - id.size(), id.size(), id) == 0)
        return true;
    }
    return false;
  }

  // The condition is tested before the clock, so one that already holds succeeds at once. It may
  // run many times, 20 ms apart, and can have effects of its own, as the key presses below do.
  bool eventually(const std::function<bool()>& condition, int seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  temp_dir runtime, config;
};

// A free port on this machine for the second copy's screen.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in `address` is still zero, which makes the kernel pick a free one; getsockname then
  // reads which. The socket is closed before returning so that the copy's screen can listen there.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// Presses Enter on a remote-framebuffer screen at that port: connects, takes
// the version and security (none) the server offers, and sends the key down
// and up. False when no screen answers yet.
bool press_enter_on_screen(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool pressed = false;
  // Gives exactly n bytes, however the stream splits them, or an empty string if the connection
  // ends or fails first.
  auto receive = [s](std::size_t n) {
    std::string bytes(n, '\0');
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = recv(s, bytes.data() + got, n - got, 0);
      if (r <= 0) return std::string();
      got += static_cast<std::size_t>(r);
    }
    return bytes;
  };
  // Numbers in this protocol are big-endian: the bytes 0, 0, 1, 2 give 258.
  auto u32 = [](const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
  };
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string version = receive(12);
    bool old_protocol = version.rfind("RFB 003.003", 0) == 0;
    // Sending the server's own version string back accepts that version, so the client needs none
    // of its own.
    if (!version.empty() && send(s, version.data(), version.size(), 0) == 12) {
      bool secure = false;
      if (old_protocol) {
        secure = u32(receive(4) + "\0\0\0\0", 0) == 1;  // the server names "none"
      } else {
        std::string count = receive(1);
        // The offered types are read only to clear them from the stream; otherwise the next
        // receive would take them for the reply to the choice.
        if (!count.empty()) receive(std::uint8_t(count[0]));
        char none = 1;
        // Zero means accepted. If no reply comes, the padding is read instead and gives
        // 0x01010101, so a broken connection does not pass as success.
        secure = send(s, &none, 1, 0) == 1 && u32(receive(4) + "\1\1\1\1", 0) == 0;
      }
      char shared = 1;
      std::string init = secure && send(s, &shared, 1, 0) == 1 ? receive(24) : std::string();
      // The 24 bytes end with the length of the screen's name, at offset 20. The name has to be
      // read as well before the server's greeting is complete.
      if (init.size() == 24 && !receive(u32(init, 20)).empty()) {
        for (char down : {1, 0}) {
          // Message type 4 is a key event: the down flag, two bytes of padding, then the keysym
          // 0xff0d in four bytes.
          const char key_event[8] = {4, down, 0, 0, 0, 0, '\xff', '\x0d'};  // keysym Return
          pressed = send(s, key_event, sizeof key_event, 0) == 8;
        }
      }
    }
  }
  close(s);
  return pressed;
}

TEST_F(copies, a_second_copy_is_refused_while_the_first_runs) {
  child_process first = start_copy();
  // The second copy starts only after the first is seen holding the lock; otherwise either of them
  // could win it.
  ASSERT_TRUE(eventually([&] { return holds_lock(first.pid()); })) << "the first copy never took the lock";
  // The second copy gets a screen that a test can type on, so that its
  // message box can be dismissed as a person would. The layer asks for a
  // graphical session, which that screen is.
  int port = free_port();
  child_process second =
      start_copy({{"QT_QPA_PLATFORM", "vnc:port=" + std::to_string(port)}, {"DISPLAY", ":zorvanta-test"}});
  // Enter goes to the box once it is shown; until then it is pressed again.
  eventually([&] {
    // The result is ignored: a press may come before the screen or the box is there, so only the
    // end of the second copy stops the loop.
    press_enter_on_screen(port);
    return !second.running();
  });
  // An exit status keeps only the low eight bits, so -1 arrives as 255.
  EXPECT_EQ(second.wait(1), 255) << "exit status -1";
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(holds_lock(first.pid()));
}

// The kernel drops an flock lock when its holder dies, so the next copy can take it without any
// cleaning up by the killed one.
TEST_F(copies, a_killed_copy_does_not_lock_the_user_out) {
  child_process crashed = start_copy();
  ASSERT_TRUE(eventually([&] { return holds_lock(crashed.pid()); }));
  crashed.kill();
  child_process next = start_copy();
  EXPECT_TRUE(eventually([&] { return holds_lock(next.pid()); })) << "the next copy was refused";
  EXPECT_TRUE(next.running());
}

}  // namespace
