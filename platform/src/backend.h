// The backend of the window-system layer: the few things that differ
// between a program a person uses and one a test drives. Everything else
// (the queue, window procedures, drawing, menus, dialog widgets) is the
// same code for both.
//
// The toolkit backend (toolkit_backend.cpp) is the real one: windows go on
// the screen, GetMessage waits for the toolkit's events, timers run on the
// clock, dialogs and message boxes wait for a person, sounds are heard and
// the help opens. The scripted backend (scripted.cpp, chosen through
// platform_test::enable_scripted_mode) never waits: nothing is shown unless
// a test asks for it, timers tick only when a test fires them, dialogs play
// a script, and message boxes, sounds and help are recorded for the test.
#pragma once

#include "layer.h"

class Backend {
 public:
  virtual ~Backend() = default;

  // ShowWindow: the window appears with the keyboard on its client area.
  virtual void show(Window* window) = 0;
  // Whether the client area follows its widget: the size the program gets
  // is the widget's, and what drawing flushes is repainted on the widget.
  virtual bool follows_widget(const Window* window) = 0;
  // Drawing changed this rectangle of the client image (device pixels).
  virtual void flush(Window* window, const QRect& rect) = 0;

  // GetMessage found nothing to take: waits for the toolkit's next event.
  // False when nothing can ever arrive, which ends the message loop.
  virtual bool wait_for_events() = 0;
  // A timer SetTimer has just set running.
  virtual void start_timer(TimerState& timer) = 0;

  // A menu item was chosen: its command goes to the window procedure.
  virtual void menu_command(Window* window, int command) = 0;
  // F10 through the default processing.
  virtual void open_menu_from_keyboard(Window* window) = 0;

  // A dialog, built and past its WM_INITDIALOG, runs until it has ended.
  virtual void run_dialog(DialogState& state, Window* dialog) = 0;
  // The last modal box has closed: the keyboard goes back to its owner.
  virtual void keyboard_back_to(Window* owner) = 0;
  virtual int message_box(Window* owner, const char* text, const char* caption) = 0;
  // ChooseSaveFile: the path chosen, false when none was.
  virtual bool choose_save_file(Window* owner, const char* title, const char* suggested,
                                std::string* path) = 0;

  // A new instance's resource folder, told when it lacks files.
  virtual void check_resource_files(const Instance& instance) = 0;
  virtual BOOL play_sound(const char* name) = 0;
  virtual BOOL help(Window* owner, const char* file, UINT command) = 0;
};

// The backend in use: the toolkit's, unless a test chose the scripted one.
Backend& backend();
void use_backend(Backend& chosen);
Backend& toolkit_backend();
