// The scripted backend: timers that tick only when fired, menu commands
// sent at once, dialogs that play a script through their real widgets, and
// message boxes, sounds and help that are recorded instead of shown.
#include "scripted.h"

#include <QAbstractButton>

ScriptedBackend& scripted_backend() {
  static auto* backend = new ScriptedBackend();
  return *backend;
}

namespace {

// Bounded, so that a long run that never asks (the runner, the fuzzer)
// does not grow without end.
constexpr size_t FLUSH_RECORD_LIMIT = 4096;

// One step of a dialog script, played through the widgets.
void play_step(DialogState& state, int step) {
  switch (step) {
    case platform_test::DIALOG_ENTER:
      press_dialog_enter(state);
      return;
    case platform_test::DIALOG_ESCAPE:
      press_dialog_escape(state);
      return;
    case platform_test::DIALOG_CLOSE:
      choose_dialog_close(state);
      return;
    default:
      click_dialog_button(state, step);
      return;
  }
}

template <typename Value>
void keep(std::vector<std::pair<int, Value>>& entries, int id, Value value) {
  for (auto& entry : entries) {
    if (entry.first == id) {
      entry.second = std::move(value);
      return;
    }
  }
  entries.emplace_back(id, std::move(value));
}

}  // namespace

// A window the test showed repaints its widget as on a screen.
void ScriptedBackend::flush(Window* window, const QRect& rect) {
  if (flushed.size() < FLUSH_RECORD_LIMIT)
    flushed.push_back(RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
  if (follows_widget(window)) repaint_client(window, rect);
}

void ScriptedBackend::menu_command(Window* window, int command) {
  SendMessage(window, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

// The steps of script_next_dialog one by one while the dialog stays open,
// each after the main window's pending paints and timer ticks, as a real
// modal loop would hand them out; then Cancel, if it is still open.
void ScriptedBackend::run_dialog(DialogState& state, Window* dialog) {
  DialogState* outer = running_;
  running_ = &state;
  if (!state.ended && on_dialog_open) on_dialog_open(dialog);
  std::vector<int> steps = std::move(dialog_script);
  dialog_script.clear();
  for (int step : steps) {
    if (state.ended) break;
    dispatch_main_window_paint_and_timer();
    play_step(state, step);
  }
  if (!state.ended) {
    dispatch_main_window_paint_and_timer();
    send_dialog_command(state, dialog, IDCANCEL);
  }
  if (!state.ended) {
    state.ended = true;
    state.result = IDCANCEL;
  }
  last_ = record_of(state);
  running_ = outer;
}

int ScriptedBackend::message_box(Window*, const char* text, const char* caption) {
  platform_test::MessageBoxRecord record{text != nullptr ? text : "", caption != nullptr ? caption : ""};
  message_boxes.push_back(record);
  if (on_message_box) on_message_box(record);
  return IDOK;
}

bool ScriptedBackend::choose_save_file(Window*, const char* title, const char* suggested, std::string* path) {
  save_files.push_back({title, suggested});
  if (save_file_answers.empty()) return false;
  *path = save_file_answers.front();
  save_file_answers.erase(save_file_answers.begin());
  return !path->empty();
}

BOOL ScriptedBackend::play_sound(const char* name) {
  if (name != nullptr) sounds.push_back(name);
  return TRUE;
}

BOOL ScriptedBackend::help(Window*, const char* file, UINT) {
  ++help_requests;
  help_file = file != nullptr ? file : "";
  return TRUE;
}

void ScriptedBackend::clear() {
  message_boxes.clear();
  sounds.clear();
  help_requests = 0;
  help_file.clear();
  dialog_script.clear();
  flushed.clear();
  save_file_answers.clear();
  save_files.clear();
  shown = nullptr;
  running_ = nullptr;
  last_ = DialogRecord{};
}

// The texts as the program gave them, by control id, and the marks as the
// radio buttons show them.
ScriptedBackend::DialogRecord ScriptedBackend::record_of(const DialogState& state) {
  DialogRecord record;
  for (const DialogControl& control : state.controls) {
    int id = control.tmpl->id;
    if (id >= 0) keep(record.texts, id, control.text);
    if (control.tmpl->kind == DialogControlKind::RadioButton)
      keep(record.marks, id, static_cast<const QAbstractButton*>(control.widget)->isChecked());
  }
  return record;
}

ScriptedBackend::DialogRecord ScriptedBackend::current_record() const {
  return running_ != nullptr ? record_of(*running_) : last_;
}

std::string ScriptedBackend::dialog_text(int id) const {
  for (const auto& entry : current_record().texts) {
    if (entry.first == id) return entry.second;
  }
  return std::string();
}

bool ScriptedBackend::dialog_radio_checked(int id) const {
  for (const auto& entry : current_record().marks) {
    if (entry.first == id) return entry.second;
  }
  return false;
}
