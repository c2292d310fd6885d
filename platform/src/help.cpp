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
    resize(640, 560);
  }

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
    Window* main = main_window_of_layer();
    if (main != nullptr) activate_window(main);
  }
};

HelpWindow*& help_window() {
  static HelpWindow* window = nullptr;
  return window;
}

constexpr UINT HELP_QUIT = 2;

// Beside the main window where it fits, always inside the screen's free
// area.
void place_beside_main_window(QWidget& help) {
  Window* main = main_window_of_layer();
  if (main == nullptr || main->top == nullptr) return;
  QRect frame = main->top->frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = screen->availableGeometry();
  window_place p = place_beside({frame.x(), frame.y(), frame.width(), frame.height()}, help.width(),
                                help.height(), {area.x(), area.y(), area.width(), area.height()});
  help.setGeometry(p.x, p.y, p.width, p.height);
}

}  // namespace

void close_help_window() {
  if (help_window() != nullptr) help_window()->close();
}

BOOL WinHelp(HWND, const char* file, UINT command, DWORD) {
  return backend().help(file, command);
}

// The help file is a page of the program's resources, shown in a window of
// the program at its top. A page that cannot be read is said so in the
// window.
BOOL show_help(const char* file, UINT command) {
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
    place_beside_main_window(*browser);
  }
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
  browser->raise();
  browser->activateWindow();
  return TRUE;
}
