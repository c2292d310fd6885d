// The real program's backend: each call is the toolkit's way, kept in the
// file of its topic. Only the real program runs these paths; the tests see
// them through the installed program on a virtual screen
// (tests/install_test.cpp).
#include "backend.h"

namespace {

class ToolkitBackend final : public Backend {
 public:
  void show(Window* window) override { show_on_screen(window); }
  bool follows_widget(const Window*) override { return true; }
  void flush(Window* window, const QRect& rect) override { repaint_client(window, rect); }

  bool wait_for_events() override {
    process_toolkit_events(true);
    return true;
  }
  void start_timer(TimerState& timer) override { start_toolkit_timer(timer); }

  // Posted, as a click is: the command arrives through the message loop.
  void menu_command(Window* window, int command) override {
    PostMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
  void open_menu_from_keyboard(Window* window) override { give_menu_keyboard_focus(window); }

  void run_dialog(DialogState& state, Window*) override { run_dialog_modally(state); }
  void keyboard_back_to(Window* owner) override { give_back_keyboard(owner); }
  int message_box(Window* owner, const char* text, const char* caption) override {
    return show_message_box(owner, text, caption);
  }
  bool choose_save_file(Window* owner, const char* title, const char* suggested, std::string* path) override {
    return choose_file_with_dialog(owner, title, suggested, path);
  }

  void check_resource_files(const Instance& instance) override { report_missing_files(instance); }
  BOOL play_sound(const char* name) override { return play_sound_file(name); }
  BOOL help(Window* owner, const char* file, UINT command) override {
    return show_help(owner, file, command);
  }
};

Backend*& chosen_backend() {
  static Backend* chosen = &toolkit_backend();
  return chosen;
}

}  // namespace

Backend& toolkit_backend() {
  static auto* backend = new ToolkitBackend();
  return *backend;
}

Backend& backend() {
  return *chosen_backend();
}

void use_backend(Backend& chosen) {
  chosen_backend() = &chosen;
}
