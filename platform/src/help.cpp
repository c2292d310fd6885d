// The help: a page of the program's resources, shown in a browser window of
// the program's own.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include "backend.h"
#include "platform/placement.h"

namespace {

// Far beyond the help page the program ships; a page or a style sheet
// bigger than this is not read.
constexpr size_t MAX_PAGE_BYTES = 4 * 1024 * 1024;

// The smallest the help window is made, so that a place kept from a
// smaller screen still shows a page.
constexpr int MIN_WIDTH = 320, MIN_HEIGHT = 240;

// The page and its pictures are outside files, read through the one reader
// of such files: a pipe, a terminal or /dev/zero in their place is refused
// instead of freezing the window or filling the memory. Esc and Ctrl+W
// close the window, and the keyboard goes back to the main window (without
// a window manager it would go nowhere).
class HelpWindow : public QTextBrowser {
 public:
  HelpWindow() {
    setAttribute(Qt::WA_QuitOnClose, false);
    setOpenExternalLinks(true);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    resize(640, 560);
  }
  // The window that opened the help last, told where it was when it closes.
  void set_owner(Window* owner) { owner_ = owner; }

  // What cannot be read is an empty resource, never a null one: for a null
  // one the document opens the file itself, and waits on a pipe for ever.
  // A data: URL is the document's own business (it holds its bytes).
  QVariant loadResource(int type, const QUrl& name) override {
    if (name.scheme() == QLatin1String("data")) return QVariant();
    QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (!url.isLocalFile()) return QByteArray();
    bool page = type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource;
    std::string bytes;
    read_outside_file(url.toLocalFile().toStdString(), page ? MAX_PAGE_BYTES : MAX_OUTSIDE_IMAGE_BYTES,
                      OutsideCap::Whole, bytes);
    return QByteArray::fromStdString(bytes);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    bool ctrl_w = event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier;
    if (escape || ctrl_w) {
      close();
      return;
    }
    QTextBrowser::keyPressEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    QTextBrowser::closeEvent(event);
    if (live_window(owner_)) {
      const QRect r = geometry();
      RECT place{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
      SendMessage(owner_, WM_HELPCLOSED, 0, reinterpret_cast<LPARAM>(&place));
    }
    Window* main = main_window_of_layer();
    if (main != nullptr) activate_window(main);
  }

 private:
  Window* owner_ = nullptr;
};

HelpWindow*& help_window() {
  static HelpWindow* window = nullptr;
  return window;
}

constexpr UINT HELP_QUIT = 2;

// Where SetHelpPlace put it, else beside the window that opened it where it
// fits, and always inside the screen's free area, frame and all.
void place_help(QWidget& help, Window* owner) {
  const RECT& kept = layer().help_place;
  window_place kept_place{kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top};
  if (kept_place.width <= 0 || kept_place.height <= 0) kept_place = {};
  RECT outer{};
  window_place main;
  if (owner != nullptr && GetWindowRect(owner, &outer))
    main = {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top};
  const window_place area = free_area_around(kept_place.width > 0 ? kept_place : main);
  if (area.width == 0) return;
  window_place p =
      open_place(kept_place, main, help.width(), help.height(), area, frame_borders(), MIN_WIDTH, MIN_HEIGHT);
  help.setGeometry(p.x, p.y, p.width, p.height);
}

// Shown again, the window goes back inside the free area, its frame too,
// wherever it was moved meanwhile.
void keep_frame_inside(QWidget& help) {
  const QRect frame = help.frameGeometry();
  const window_place outer{frame.x(), frame.y(), frame.width(), frame.height()};
  const window_place area = free_area_around(outer);
  if (area.width == 0) return;
  window_place inside = place_kept(outer, area);
  help.move(help.pos() + QPoint(inside.x - frame.x(), inside.y - frame.y()));
}

}  // namespace

void close_help_window() {
  if (help_window() != nullptr && help_window()->isVisible()) help_window()->close();
}

BOOL WinHelp(HWND window, const char* file, UINT command, DWORD) {
  return backend().help(window, file, command);
}

void SetHelpPlace(const RECT& place) {
  layer().help_place = place;
}

// The help file is a page of the program's resources, shown in a window of
// the program at its top. A page that cannot be read is said so in the
// window.
BOOL show_help(Window* owner, const char* file, UINT command) {
  if (qApp == nullptr) return TRUE;
  if (command == HELP_QUIT) {
    close_help_window();
    return TRUE;
  }
  std::string path = resource_file(nullptr, FileResourceKind::Other, file);
  if (path.empty() && file != nullptr) path = file;
  HelpWindow*& browser = help_window();
  if (browser == nullptr) {
    browser = new HelpWindow();
    place_help(*browser, owner);
  }
  browser->set_owner(owner);
  std::string page;
  OutsideRead read = read_outside_file(path, MAX_PAGE_BYTES, OutsideCap::Whole, page);
  if (read == OutsideRead::Ok) {
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    browser->setWindowTitle(browser->documentTitle());
  } else {
    const char* what =
        read == OutsideRead::Missing ? "ヘルプファイルが見つかりません: " : "ヘルプファイルを読めません: ";
    browser->setPlainText(QString::fromUtf8(what) + QString::fromStdString(path));
  }
  browser->verticalScrollBar()->setValue(0);
  browser->show();
  keep_frame_inside(*browser);
  browser->raise();
  browser->activateWindow();
  return TRUE;
}
