// Modal dialogs from templates, message boxes, and the modal loop they share.
// How long a dialog or a box stays open is the backend's business: the
// toolkit backend runs the modal loops below, the scripted one plays a
// script through the same widgets (scripted.cpp).
//
// Sections:
//   1. The modal loop
//   2. The dialog widget and its controls
//   3. DialogBox and the calls a dialog procedure makes
//   4. Message boxes
//   5. The file dialog for saving
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstring>
#include <memory>

#include "backend.h"

// ---------------------------------------------------------------------------
// 1. The modal loop
// ---------------------------------------------------------------------------

// What a modal loop still hands to the main window: its paints and its timer
// ticks (made or queued). Keys and commands wait in the queue.
void dispatch_main_window_paint_and_timer() {
  Window* window = main_window_of_layer();
  if (window == nullptr) return;
  // A procedure that leaves the region invalid must not hold the loop here.
  for (int round = 0; round < 4 && window->alive && !window->invalid.isEmpty(); ++round) {
    MSG paint{window, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    DispatchMessage(&paint);
  }
  auto& queue = layer().queue;
  for (size_t i = 0; i < queue.size();) {
    if (queue[i].message == WM_TIMER && queue[i].hwnd == window) {
      MSG tick = queue[i];
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      DispatchMessage(&tick);
    } else {
      ++i;
    }
  }
  for (TimerState& timer : layer().timers) {
    if (timer.window == window && timer.running && timer.due) {
      timer.due = false;
      MSG tick{window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), 0, POINT{0, 0}};
      DispatchMessage(&tick);
    }
  }
}

namespace {

template <typename Done>
void run_modal_loop(Done done) {
  while (!done()) {
    dispatch_main_window_paint_and_timer();
    if (done()) break;
    process_toolkit_events(true);
  }
}

}  // namespace

// A closed dialog hands the keyboard back to its owner. A window manager
// would do that by itself; without one (a bare X server) the focus went
// nowhere and the menu's Alt mnemonics did nothing until a click.
void give_back_keyboard(Window* owner) {
  if (owner != nullptr && owner->alive) activate_window(owner);
}

// ---------------------------------------------------------------------------
// 2. The dialog widget and its controls
// ---------------------------------------------------------------------------

void send_dialog_command(DialogState& state, Window* dialog, int id) {
  if (state.ended || state.proc == nullptr) return;
  state.proc(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

namespace {

// The marks of these radio buttons change only when the procedure sets them.
class PlainRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override {}
};

}  // namespace

// Enter sends the id of the push button with the focus, else the default
// button's; Esc sends Cancel (2) whether or not there is such a button; the
// title bar's Close sends Cancel only when the template has a system menu.
// The dialog itself closes only through EndDialog.
class TemplateDialog : public QDialog {
 public:
  TemplateDialog(QWidget* parent, Window* window) : QDialog(parent), window_(window) {}

  void press_enter() {
    DialogState* state = window_->dialog;
    int id = state->default_id;
    for (const DialogControl& control : state->controls) {
      if (control.widget == focusWidget() && qobject_cast<QPushButton*>(control.widget) != nullptr) {
        id = control.tmpl->id;
      }
    }
    send_dialog_command(*state, window_, id);
  }
  void press_escape() { send_dialog_command(*window_->dialog, window_, IDCANCEL); }
  void choose_close() {
    if (window_->dialog->tmpl->style & WS_SYSMENU) send_dialog_command(*window_->dialog, window_, IDCANCEL);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      press_enter();
    } else if (event->key() == Qt::Key_Escape) {
      press_escape();
    } else {
      QDialog::keyPressEvent(event);
    }
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    choose_close();
  }
  void reject() override {}

 private:
  Window* window_;
};

namespace {

// Dialog units are fractions of the font the dialog is drawn with, so that
// its texts fit in whatever face answers it: a quarter of the mean width of
// a Latin letter across, an eighth of the cell down.
struct DialogUnits {
  int x(int du) const { return du * base.width / 4; }
  int y(int du) const { return du * base.height / 8; }
  DialogBaseUnits base;
};

QWidget* make_control(DialogState* state, Window* dialog, const DialogControlTemplate& c,
                      HINSTANCE instance) {
  QWidget* parent = state->widget;
  QString text = decode_sjis_text(c.text);
  QWidget* widget = nullptr;
  switch (c.kind) {
    case DialogControlKind::DefPushButton:
    case DialogControlKind::PushButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      button->setDefault(c.kind == DialogControlKind::DefPushButton);
      if (c.kind == DialogControlKind::DefPushButton) state->default_id = c.id;
      int id = c.id;
      QObject::connect(button, &QPushButton::clicked, button,
                       [state, dialog, id] { send_dialog_command(*state, dialog, id); });
      widget = button;
      break;
    }
    case DialogControlKind::RadioButton: {
      auto* radio = new PlainRadioButton(text, parent);
      radio->setAutoExclusive(false);
      int id = c.id;
      QObject::connect(radio, &QRadioButton::clicked, radio,
                       [state, dialog, id] { send_dialog_command(*state, dialog, id); });
      widget = radio;
      break;
    }
    case DialogControlKind::GroupBox: {
      auto* group = new QGroupBox(text, parent);
      group->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget = group;
      break;
    }
    case DialogControlKind::LeftText:
    case DialogControlKind::CenterText: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      label->setAlignment((c.kind == DialogControlKind::CenterText ? Qt::AlignHCenter : Qt::AlignLeft) |
                          Qt::AlignTop);
      widget = label;
      break;
    }
    case DialogControlKind::Icon: {
      auto* label = new QLabel(parent);
      label->setPixmap(icon_for(LoadIcon(instance, c.text)).pixmap(32, 32));
      widget = label;
      break;
    }
  }
  widget->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
  return widget;
}

const DialogTemplate* find_dialog_template(HINSTANCE instance, const char* name) {
  if (instance == nullptr || instance->resources == nullptr || name == nullptr) return nullptr;
  const ResourceTable& r = *instance->resources;
  for (int i = 0; i < r.dialog_count; ++i) {
    if (same_name(r.dialogs[i].name, name)) return &r.dialogs[i];
  }
  return nullptr;
}

void build_dialog(DialogState* state, Window* dialog, HINSTANCE instance, Window* owner) {
  const DialogTemplate& t = *state->tmpl;
  const QFont& font = dialog_qfont();
  DialogUnits units{base_units_of(font)};
  QWidget* parent = owner != nullptr && owner->alive ? static_cast<QWidget*>(owner->top) : nullptr;
  state->widget = new TemplateDialog(parent, dialog);
  TemplateDialog* widget = state->widget;
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  widget->setWindowFlags(flags);
  widget->setWindowModality(Qt::ApplicationModal);
  widget->setWindowTitle(decode_sjis_text(t.caption));
  widget->setFont(font);
  widget->setFixedSize(units.x(t.width), units.y(t.height));
  for (int i = 0; i < t.count; ++i) {
    const DialogControlTemplate& c = t.controls[i];
    QWidget* control = make_control(state, dialog, c, instance);
    control->setGeometry(units.x(c.x), units.y(c.y), units.x(c.width), units.y(c.height));
    state->controls.push_back(DialogControl{&c, control, c.text != nullptr ? c.text : ""});
  }
  // Group boxes stand behind the buttons they frame.
  for (const DialogControl& control : state->controls) {
    if (control.tmpl->kind == DialogControlKind::GroupBox) control.widget->lower();
  }
  if (owner != nullptr && owner->alive && owner->client != nullptr) {
    widget->move(client_to_global(owner, QPoint(units.x(t.x), units.y(t.y))));
  }
}

DialogControl* find_control(HWND dialog, int id) {
  if (dialog == nullptr || !dialog->is_dialog || dialog->dialog == nullptr) return nullptr;
  for (DialogControl& control : dialog->dialog->controls) {
    if (control.tmpl->id == id) return &control;
  }
  return nullptr;
}

void focus_first_tab_stop(DialogState* state) {
  for (const DialogControl& control : state->controls) {
    if (control.tmpl->style & WS_TABSTOP) {
      control.widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

void press_dialog_enter(DialogState& state) {
  state.widget->press_enter();
}
void press_dialog_escape(DialogState& state) {
  state.widget->press_escape();
}
void choose_dialog_close(DialogState& state) {
  state.widget->choose_close();
}

// A click on the button of that id, through the widget, as a person's would
// be: nothing when it is disabled or not a button.
void click_dialog_button(DialogState& state, int id) {
  for (const DialogControl& control : state.controls) {
    if (control.tmpl->id != id) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(control.widget)) {
      if (button->isEnabled()) button->click();
    }
    return;
  }
}

// Enter and Esc typed at the open dialog (from a test; the real keyboard
// reaches the widget itself).
void dialog_key(int vk) {
  DialogState* state = layer().open_dialog;
  if (state == nullptr || state->widget == nullptr) return;
  if (vk == 13) press_dialog_enter(*state);
  if (vk == 27) press_dialog_escape(*state);
}

// ---------------------------------------------------------------------------
// 3. DialogBox and the calls a dialog procedure makes
// ---------------------------------------------------------------------------

QWidget* dialog_widget(Window* dialog) {
  return dialog != nullptr && dialog->dialog != nullptr ? dialog->dialog->widget : nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
  return proc;
}
void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE instance, const char* template_name, HWND owner, FARPROC proc) {
  const DialogTemplate* tmpl = find_dialog_template(instance, template_name);
  if (tmpl == nullptr || proc == nullptr || qApp == nullptr) return -1;
  auto* dialog = new Window();
  dialog->is_dialog = true;
  DialogState state;
  state.tmpl = tmpl;
  state.proc = reinterpret_cast<DLGPROC>(proc);
  dialog->dialog = &state;
  layer().windows.push_back(dialog);
  DialogState* outer = layer().open_dialog;
  layer().open_dialog = &state;
  build_dialog(&state, dialog, instance, owner);

  if (state.proc(dialog, WM_INITDIALOG, 0, 0)) focus_first_tab_stop(&state);
  backend().run_dialog(state, dialog);

  state.widget->hide();
  delete state.widget;
  state.widget = nullptr;
  state.controls.clear();
  dialog->alive = false;
  dialog->dialog = nullptr;
  layer().open_dialog = outer;
  if (outer == nullptr) backend().keyboard_back_to(owner);
  return state.result;
}

// The dialog is shown and waits for a person until its procedure ends it.
void run_dialog_modally(DialogState& state) {
  if (state.ended) return;
  state.widget->show();
  run_modal_loop([&] { return state.ended; });
}

BOOL EndDialog(HWND dialog, int result) {
  if (dialog == nullptr || !dialog->is_dialog || dialog->dialog == nullptr) return FALSE;
  dialog->dialog->ended = true;
  dialog->dialog->result = result;
  if (dialog->dialog->widget != nullptr) dialog->dialog->widget->hide();
  return TRUE;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int checked) {
  if (dialog == nullptr || !dialog->is_dialog || dialog->dialog == nullptr) return FALSE;
  for (DialogControl& control : dialog->dialog->controls) {
    int id = control.tmpl->id;
    if (control.tmpl->kind != DialogControlKind::RadioButton || id < first || id > last) continue;
    static_cast<QRadioButton*>(control.widget)->setChecked(id == checked);
  }
  return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  DialogControl* control = find_control(dialog, id);
  if (control == nullptr) return FALSE;
  QString decoded = decode_sjis_text(text);
  if (auto* label = qobject_cast<QLabel*>(control->widget)) {
    label->setText(decoded);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
    button->setText(decoded);
  } else if (auto* group = qobject_cast<QGroupBox*>(control->widget)) {
    group->setTitle(decoded);
  }
  control->text = text != nullptr ? text : "";
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  DialogControl* control = find_control(dialog, id);
  if (control == nullptr) return 0;
  auto* button = qobject_cast<QAbstractButton*>(control->widget);
  return button != nullptr && button->isChecked() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 4. Message boxes
// ---------------------------------------------------------------------------

namespace {

QWidget* box_parent(Window* owner) {
  return owner != nullptr && owner->alive && !owner->is_dialog ? owner->top : nullptr;
}

// One of the toolkit's own boxes (a message box, the file dialog), modal to
// its owner, until it is closed; the keyboard then goes back to the main
// window unless a dialog of ours is still open.
void run_box_modally(QDialog& box) {
  box.setWindowModality(box.parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  bool done = false;
  QObject::connect(&box, &QDialog::finished, &box, [&done] { done = true; });
  box.show();
  run_modal_loop([&] { return done || !box.isVisible(); });
  box.hide();
  if (layer().open_dialog == nullptr) give_back_keyboard(main_window_of_layer());
}

}  // namespace

// Inside the toolkit's own event handling the box waits in the queue and is
// shown once that handling is done (see deliver_size).
int MessageBox(HWND owner, const char* text, const char* caption, UINT) {
  if (layer().inside_toolkit_event > 0) {
    post_message_box(text, caption);
    return IDOK;
  }
  if (layer().answer_boxes) {
    layer().answer_boxes(text != nullptr ? text : "", caption != nullptr ? caption : "");
    return IDOK;
  }
  return backend().message_box(owner, text, caption);
}

// The box waits for a person; without the toolkit its text goes to stderr.
int show_message_box(Window* owner, const char* text, const char* caption) {
  if (qApp == nullptr) {
    std::string line =
        std::string(caption != nullptr ? caption : "") + ": " + (text != nullptr ? text : "") + "\n";
    fputs(decode_sjis_text(line.c_str()).toLocal8Bit().constData(), stderr);
    return IDOK;
  }
  std::unique_ptr<QMessageBox> box = new_message_box(owner, text, caption);
  run_box_modally(*box);
  return IDOK;
}

std::unique_ptr<QMessageBox> new_message_box(Window* owner, const char* text, const char* caption) {
  return std::make_unique<QMessageBox>(QMessageBox::NoIcon,
                                       decode_sjis_text(caption != nullptr ? caption : "Error"),
                                       decode_sjis_text(text), QMessageBox::Ok, box_parent(owner));
}

// The message number of a posted box; the layer's own, never seen by a
// window procedure.
constexpr UINT POSTED_MESSAGE_BOX = 0x7FF0;

void post_message_box(const char* text, const char* caption) {
  layer().posted_boxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : ""});
  post(nullptr, POSTED_MESSAGE_BOX, 0, 0);
}

bool is_posted_message_box(const MSG& msg) {
  return msg.message == POSTED_MESSAGE_BOX && msg.hwnd == nullptr;
}

void show_posted_message_box() {
  auto& boxes = layer().posted_boxes;
  if (boxes.empty()) return;
  PostedBox box = std::move(boxes.front());
  boxes.pop_front();
  MessageBox(nullptr, box.text.c_str(), box.caption.c_str(), MB_OK);
}

void report_once(const char* cause, const char* text) {
  if (!layer().reported.insert(cause).second) return;
  post_message_box(text, "Zorvanta");
}

// ---------------------------------------------------------------------------
// 5. The file dialog for saving
// ---------------------------------------------------------------------------

BOOL ChooseSaveFile(HWND owner, const char* title, const char* suggested, char* path, int size) {
  if (path == nullptr || size <= 0) return FALSE;
  std::string chosen;
  if (!backend().choose_save_file(owner, title != nullptr ? title : "", suggested != nullptr ? suggested : "",
                                  &chosen) ||
      chosen.empty() || static_cast<int>(chosen.size()) >= size) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return TRUE;
}

// The toolkit's own dialog, in the folder of the suggested path.
std::unique_ptr<QFileDialog> new_save_dialog(Window* owner, const char* title, const char* suggested) {
  auto dialog =
      std::make_unique<QFileDialog>(box_parent(owner), decode_sjis_text(title), QFile::decodeName(suggested));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
  dialog->setDefaultSuffix(QStringLiteral("csv"));
  return dialog;
}

// The main window keeps its paints and ticks while the dialog is open.
bool choose_file_with_dialog(Window* owner, const char* title, const char* suggested, std::string* path) {
  if (qApp == nullptr) return false;
  std::unique_ptr<QFileDialog> dialog = new_save_dialog(owner, title, suggested);
  run_box_modally(*dialog);
  if (dialog->result() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  *path = QFile::encodeName(dialog->selectedFiles().first()).toStdString();
  return true;
}
