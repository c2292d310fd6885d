// Menus built from the menu templates, on the window's menu bar and its
// right-hand corner bar, and the icons and cursors.
//
// Sections:
//   1. Menus
//   2. Icons and cursors
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend.h"

// ---------------------------------------------------------------------------
// 1. Menus
// ---------------------------------------------------------------------------

namespace {

// The menu bar's button for entries that do not fit: two chevrons in the
// text colour, drawn here. The style's own icon is a picture file, and
// reading it would load every image plugin (SVG, JPEG, ...) to ask each
// whether it reads the file, which costs the start-up milliseconds.
QIcon extension_icon(bool vertical, const QPalette& palette) {
  constexpr int SIDE = 16;
  QPixmap pixmap(SIDE, SIDE);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QPen(palette.color(QPalette::ButtonText), 1));
  if (vertical) {
    painter.translate(SIDE, 0);
    painter.rotate(90);
  }
  for (int x : {4, 8}) {
    painter.drawLine(x, 4, x + 3, 7);
    painter.drawLine(x + 3, 8, x, 11);
  }
  painter.end();
  return QIcon(pixmap);
}

// The application's style: the desktop's own, with two changes for the
// menu bar. Alt pressed and released on its own gives the menu bar the
// keyboard, as in the window system this stands in for, whatever the
// desktop's style says (the toolkit's menu bar does that itself when this
// hint is on); and the bar's extension button gets the icon above. It has
// to be the application's style, because the bar takes that icon while it
// is being constructed.
class MenuBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return extension_icon(which == SP_ToolBarVerticalExtensionButton,
                            widget != nullptr ? widget->palette() : QApplication::palette());
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

void use_menu_bar_style() {
  static bool done = false;
  if (done) return;
  done = true;
  QApplication::setStyle(new MenuBarStyle(QStyleFactory::create(QApplication::style()->name())));
}

}  // namespace

MenuItem* Menu::find(UINT command) {
  for (MenuItem& item : items) {
    if (static_cast<UINT>(item.command) == command) return &item;
  }
  return nullptr;
}

namespace {

const MenuTemplate* find_menu_template(HINSTANCE instance, const char* name) {
  if (instance == nullptr || instance->resources == nullptr) return nullptr;
  const ResourceTable& table = *instance->resources;
  for (int i = 0; i < table.menu_count; ++i) {
    if (same_name(table.menus[i].name, name)) return &table.menus[i];
  }
  return nullptr;
}

QMenuBar* new_bar(QWidget* parent) {
  use_menu_bar_style();
  auto* bar = new QMenuBar(parent);
  bar->setNativeMenuBar(false);
  return bar;
}

// A greyed item cannot be chosen; a chosen item keeps the check mark the
// program gave it (the program toggles it itself), and the backend hands
// its command to the window procedure.
void menu_chosen(Window* window, int command) {
  if (!window->alive || window->menu == nullptr) return;
  MenuItem* item = window->menu->find(static_cast<UINT>(command));
  if (item == nullptr || item->grayed) return;
  if (item->action != nullptr) item->action->setChecked(item->checked);
  backend().menu_command(window, command);
}

// A pop-up closed with Esc leaves the toolkit's menu bar holding the
// keyboard (its title lit, waiting for a second Esc): every key of the drill
// then went to the bar and did nothing. Once no pop-up is open any more (a
// move to the next pop-up with an arrow key closes one and opens another),
// the keyboard goes back to the client area, as after a chosen item.
void keyboard_back_after_menu(Window* window) {
  QTimer::singleShot(0, window->bar, [window] {
    if (!window->alive || QApplication::activePopupWidget() != nullptr) return;
    QWidget* focus = QApplication::focusWidget();
    QWidget* client = client_widget(window);
    bool bar_holds_it = focus != nullptr && (focus == window->bar || focus == window->right_bar);
    if (client != nullptr && bar_holds_it) client->setFocus(Qt::PopupFocusReason);
  });
}

// A chosen item goes to the window whose menu it is in.
void connect_item(Window* window, QAction* action, int command) {
  QObject::connect(action, &QAction::triggered, action, [window, command] { menu_chosen(window, command); });
}

}  // namespace

// Rows of level 0 stand on the bar, pop-ups or plain items; level 1 rows go
// into the pop-up above them, a row without text as a separator. A text
// starting with the byte 8 moves it and every later bar entry to a second
// bar at the right end.
Menu* build_menu(Window* window, HINSTANCE instance, const char* name) {
  const MenuTemplate* tmpl = find_menu_template(instance, name);
  if (tmpl == nullptr) return nullptr;
  auto* menu = new Menu();
  menu->window = window;
  auto* top = static_cast<QMainWindow*>(window->top);
  window->bar = new_bar(top);
  top->setMenuBar(window->bar);
  QMenuBar* bar = window->bar;
  QMenu* popup = nullptr;
  for (int i = 0; i < tmpl->count; ++i) {
    const MenuTemplateRow& row = tmpl->rows[i];
    if (row.level == 1 && row.text == nullptr) {
      if (popup != nullptr) popup->addSeparator();
      continue;
    }
    const char* text = row.text != nullptr ? row.text : "";
    if (row.level == 0 && text[0] == '\b') {
      if (window->right_bar == nullptr) {
        window->right_bar = new_bar(window->bar);
        window->bar->setCornerWidget(window->right_bar, Qt::TopRightCorner);
      }
      bar = window->right_bar;
      ++text;
    }
    QString label = decode_sjis_text(text);
    QAction* action = nullptr;
    if (row.level == 0 && row.command < 0) {
      popup = bar->addMenu(label);
      menu->popups.push_back(popup);
      QObject::connect(popup, &QMenu::aboutToHide, popup, [window] { keyboard_back_after_menu(window); });
      continue;
    }
    if (row.level == 0) {
      action = bar->addAction(label);
    } else if (popup != nullptr) {
      action = popup->addAction(label);
    } else {
      continue;
    }
    menu->items.push_back(MenuItem{row.command, action, row.level == 0 ? nullptr : popup, false, false});
    connect_item(window, action, row.command);
  }
  return menu;
}

BOOL InsertMenu(HMENU menu, UINT before, UINT flags, UINT command, const char* text) {
  if (menu == nullptr || (flags & MF_BYPOSITION) != 0) return FALSE;
  MenuItem* anchor = menu->find(before);
  if (anchor == nullptr || anchor->popup == nullptr) return FALSE;
  QMenu* popup = anchor->popup;
  QAction* place = anchor->action;
  if ((flags & MF_SEPARATOR) != 0) {
    popup->insertSeparator(place);
    return TRUE;
  }
  auto* action = new QAction(decode_sjis_text(text != nullptr ? text : ""), popup);
  popup->insertAction(place, action);
  // The anchor is not used past here: the list may move as it grows.
  menu->items.push_back(MenuItem{static_cast<int>(command), action, popup, false, false});
  connect_item(menu->window, action, static_cast<int>(command));
  return TRUE;
}

// F10 through the default processing opens the bar's first pop-up (Alt on
// its own is the menu bar's own business, see MenuBarStyle).
void give_menu_keyboard_focus(Window* window) {
  if (window->bar == nullptr || window->top == nullptr || !window->top->isVisible()) return;
  if (QApplication::activePopupWidget() != nullptr || window->bar->actions().isEmpty()) return;
  window->bar->setActiveAction(window->bar->actions().first());
}

HMENU GetMenu(HWND window) {
  return live_window(window) ? window->menu : nullptr;
}

BOOL EnableMenuItem(HMENU menu, UINT command, UINT flags) {
  if (menu == nullptr) return -1;
  MenuItem* item = menu->find(command);
  if (item == nullptr) return -1;
  BOOL previous = item->grayed ? MF_GRAYED : MF_ENABLED;
  item->grayed = (flags & (MF_GRAYED | 0x0002)) != 0;
  if (item->action != nullptr) item->action->setEnabled(!item->grayed);
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT command, UINT flags) {
  if (menu == nullptr) return 0xFFFFFFFF;
  MenuItem* item = menu->find(command);
  if (item == nullptr) return 0xFFFFFFFF;
  DWORD previous = item->checked ? MF_CHECKED : MF_UNCHECKED;
  item->checked = (flags & MF_CHECKED) != 0;
  if (item->action != nullptr) {
    item->action->setCheckable(true);
    item->action->setChecked(item->checked);
  }
  return previous;
}

UINT GetMenuState(HMENU menu, UINT command, UINT) {
  if (menu == nullptr) return 0xFFFFFFFF;
  MenuItem* item = menu->find(command);
  if (item == nullptr) return 0xFFFFFFFF;
  return (item->checked ? MF_CHECKED : 0) | (item->grayed ? MF_GRAYED : 0);
}

// ---------------------------------------------------------------------------
// 2. Icons and cursors
// ---------------------------------------------------------------------------

HICON LoadIcon(HINSTANCE instance, const char* name) {
  static std::deque<IconObject> icons;
  std::string path;
  if (reinterpret_cast<std::uintptr_t>(name) >= 0x10000)
    path = resource_file(instance, FileResourceKind::Icon, name);
  if (path.empty() && instance != nullptr && reinterpret_cast<std::uintptr_t>(name) >= 0x10000)
    return nullptr;
  for (IconObject& icon : icons) {
    if (icon.path == path) return &icon;
  }
  icons.push_back(IconObject{path});
  return &icons.back();
}

// The icons are PNG files, read as outside files, by the reader of that one
// format: a plain QIcon of the path would load every image plugin (SVG,
// JPEG, ...) at start-up to ask each whether it reads the file.
QIcon icon_for(const IconObject* icon) {
  if (icon == nullptr || icon->path.empty()) return QIcon();
  QImage image = read_outside_image(icon->path, "PNG");
  if (image.isNull()) return QIcon();
  return QIcon(QPixmap::fromImage(image));
}

HCURSOR LoadCursor(HINSTANCE, const char*) {
  static CursorObject arrow;
  return &arrow;
}
