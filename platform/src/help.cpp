// The help: a page of the program's resources, shown in a browser window of
// the program's own.
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include "backend.h"

namespace {

QTextBrowser*& help_window() {
  static QTextBrowser* window = nullptr;
  return window;
}

constexpr UINT HELP_QUIT = 2;

}  // namespace

void close_help_window() {
  if (help_window() != nullptr) help_window()->close();
}

BOOL WinHelp(HWND, const char* file, UINT command, DWORD) {
  return backend().help(file, command);
}

// The help file is a page of the program's resources, shown in a window of
// the program at its top.
BOOL show_help(const char* file, UINT command) {
  if (qApp == nullptr) return TRUE;
  if (command == HELP_QUIT) {
    close_help_window();
    return TRUE;
  }
  std::string path = resource_file(nullptr, FileResourceKind::Other, file);
  if (path.empty() && file != nullptr) path = file;
  QTextBrowser*& browser = help_window();
  if (browser == nullptr) {
    browser = new QTextBrowser();
    browser->setAttribute(Qt::WA_QuitOnClose, false);
    browser->setOpenExternalLinks(true);
    browser->resize(640, 560);
  }
  if (::access(path.c_str(), R_OK) == 0) {
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    browser->setWindowTitle(browser->documentTitle());
  } else {
    browser->setPlainText(QString::fromUtf8("ヘルプファイルが見つかりません: ") +
                          QString::fromStdString(path));
  }
  browser->verticalScrollBar()->setValue(0);
  browser->show();
  browser->raise();
  browser->activateWindow();
  return TRUE;
}
