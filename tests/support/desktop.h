// The installed program on a virtual X screen, for the paths only the real
// program runs (the toolkit backend: windows on a screen, waiting for
// events, timers on the clock, modal dialogs and boxes, sound, help).
//
//   installed_prefix prefix;                  // cmake --install of this build
//   virtual_screen screen(window_manager::openbox);
//   desktop_program program(prefix, screen);  // its own home, config, runtime
//   std::string window = program.wait_for_window("^Zorvanta$");
//   screen.keys({"alt+c", "s"});              // through xdotool, a pause each
//   picture before = screen.grab(window);     // the window's pixels
//   program.settings();                       // ZORVAN.INI as it is now
//
// Without Xvfb or xdotool (or openbox, when asked for) available() is false
// and the test skips.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"

// `cmake --install` of the build into a temporary prefix.
class installed_prefix {
 public:
  installed_prefix();
  bool installed() const { return installed_; }
  const std::string& path() const { return dir_.path(); }
  std::string program() const { return dir_.path() + "/bin/zorvanta"; }
  std::string resource(const std::string& name) const { return dir_.path() + "/share/zorvanta/" + name; }

 private:
  temp_dir dir_;
  bool installed_ = false;
};

enum class window_manager { none, openbox };

// A rectangle of the screen, in its pixels.
struct screen_rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const screen_rect&) const = default;
};

// A window's pixels, 0x00RRGGBB row by row; empty when it cannot be read.
struct picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;
  bool empty() const { return pixels.empty(); }
  bool operator==(const picture&) const = default;
};

class virtual_screen {
 public:
  static bool available(window_manager manager);
  explicit virtual_screen(window_manager manager);
  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // xdotool on this screen; its exit status, and what it printed in *output.
  int xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
  // Each chord ("space", "alt+c", "Return") pressed and released, then a
  // pause for the program to take it.
  void keys(const std::vector<std::string>& chords, int pause_ms = 300) const;
  // The visible windows whose name matches the pattern, or of a process.
  std::vector<std::string> windows_named(const std::string& pattern) const;
  std::vector<std::string> windows_of(int pid) const;
  // Whether the window has the keyboard within five seconds (a window
  // manager gives it to every new window).
  bool becomes_active(const std::string& window) const;
  picture grab(const std::string& window) const;
  // Where a window's client area is on the screen, or its frame's: the
  // client area and the borders the window manager says it added round it
  // (_NET_FRAME_EXTENTS). All 0 when the window is gone.
  screen_rect client_place(const std::string& window) const;
  screen_rect frame_place(const std::string& window) const;
  // The screen's area that panels leave (_NET_WORKAREA) or, without a
  // window manager, the whole screen.
  screen_rect free_area() const;
  // What the title bar's Close sends: WM_DELETE_WINDOW.
  bool close(const std::string& window) const;
  // What the title bar's maximise button asks the window manager for, and
  // whether the window manager says the window is maximised.
  bool set_maximized(const std::string& window, bool maximized) const;
  bool maximized(const std::string& window) const;

 private:
  temp_dir scratch_;
  child_process server_, manager_;
  // Held for the screen's whole life: an X server whose last client leaves
  // resets itself and refuses whoever connects meanwhile.
  std::shared_ptr<void> keep_alive_;
  std::string display_;
};

// The installed program started on the screen as a desktop would, from a
// fresh home folder (its working folder, where words.txt is looked up),
// with its own configuration and runtime folders.
class desktop_program {
 public:
  desktop_program(const installed_prefix& prefix, const virtual_screen& screen,
                  const std::string& settings = "");
  // A copy of the program; every copy has these folders, and its stderr
  // goes to that file of the home folder.
  child_process start(const std::string& errors_file = "stderr.txt") const;
  const temp_dir& home() const { return home_; }
  std::string settings() const { return read_file(home_.file("config/zorvanta/ZORVAN.INI")); }
  std::string errors(const std::string& errors_file = "stderr.txt") const {
    return read_file(home_.file(errors_file));
  }
  // The first visible window of the copy whose name matches, once it is
  // there (at most ten seconds); "" when none came.
  std::string wait_for_window(child_process& copy, const std::string& pattern) const;

 private:
  const installed_prefix& prefix_;
  const virtual_screen& screen_;
  temp_dir home_, runtime_;
};
