// The scripted backend: the layer as tests and the runner drive it. Nothing
// waits and nothing is shown unless a test asks; what a person would have
// seen or heard is recorded here for platform_test (testing.cpp).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"
#include "platform/testing.h"

class ScriptedBackend final : public Backend {
 public:
  void show(Window*) override {}
  bool follows_widget(const Window* window) override { return window != nullptr && window == shown; }
  void flush(Window* window, const QRect& rect) override;

  bool wait_for_events() override { return false; }
  void start_timer(TimerState&) override {}

  // Sent at once, so that a test sees the command's effect as soon as
  // choose_menu_item returns.
  void menu_command(Window* window, int command) override;
  void open_menu_from_keyboard(Window*) override {}

  void run_dialog(DialogState& state, Window* dialog) override;
  void keyboard_back_to(Window*) override {}
  int message_box(Window* owner, const char* text, const char* caption) override;
  // The answer scripted for it, once; cancelled without one.
  bool choose_save_file(Window* owner, const char* title, const char* suggested, std::string* path) override;

  void check_resource_files(const Instance&) override {}
  BOOL play_sound(const char* name) override;
  BOOL help(Window* owner, const char* file, UINT command) override;

  // Forgets every record and answer (platform_test::reset).
  void clear();
  // The texts and radio marks of the dialog running now, else of the last
  // one that ran.
  std::string dialog_text(int id) const;
  bool dialog_radio_checked(int id) const;

  std::vector<platform_test::MessageBoxRecord> message_boxes;
  std::function<void(const platform_test::MessageBoxRecord&)> on_message_box;
  std::vector<std::string> sounds;
  int help_requests = 0;
  std::string help_file;
  std::vector<int> dialog_script;  // the steps of the next dialog
  std::function<void(HWND)> on_dialog_open;
  std::vector<RECT> flushed;                   // device pixels, oldest first
  std::vector<std::string> save_file_answers;  // the next ChooseSaveFile calls' paths ("" cancels)
  std::vector<platform_test::SaveFileRecord> save_files;
  const Window* shown = nullptr;  // the window platform_test::show_window showed

 private:
  struct DialogRecord {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::pair<int, bool>> marks;
  };
  static DialogRecord record_of(const DialogState& state);
  DialogRecord current_record() const;

  DialogState* running_ = nullptr;
  DialogRecord last_;
};

ScriptedBackend& scripted_backend();
