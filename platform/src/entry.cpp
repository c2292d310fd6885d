// Starting the program: the graphical-session check, the toolkit, the
// single-copy lock, and the headless start of tests and the scripted runner.
#include "platform/entry.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "layer.h"
#include "platform/testing.h"

#ifdef ZV_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != 0;
}

bool headless_platform_asked() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr) return false;
  return std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0;
}

#ifdef ZV_HAVE_XCB
// The connection that found the display open, held until the toolkit has
// its own: an X server with no client left resets itself and drops the
// connections that come in meanwhile, so letting go of it first made a bare
// X server (Xvfb without a window manager) now and then refuse the toolkit.
xcb_connection_t* display_check = nullptr;
#endif

// Whether the X display the toolkit would open can be opened: the toolkit
// aborts when it cannot. Only asked when X is the platform that will be used.
// A server that is resetting drops a connection at once, so a refusal is
// asked again a few times over a quarter of a second.
bool x_display_opens() {
#ifdef ZV_HAVE_XCB
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  bool x = set("QT_QPA_PLATFORM") ? std::strncmp(platform, "xcb", 3) == 0 : !set("WAYLAND_DISPLAY");
  if (!x || !set("DISPLAY")) return true;
  constexpr int ATTEMPTS = 6;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    if (attempt > 0) ::usleep(50 * 1000);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
      display_check = connection;
      return true;
    }
    xcb_disconnect(connection);
  }
  return false;
#else
  return true;
#endif
}

void end_display_check() {
#ifdef ZV_HAVE_XCB
  if (display_check != nullptr) xcb_disconnect(display_check);
  display_check = nullptr;
#endif
}

// The toolkit's own texts (the file dialog's, the standard buttons') in the
// user's language, from the toolkit's translations, when there is one for
// it; otherwise they stay English.
void load_toolkit_translation() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

// The toolkit keeps references to argc and argv for its whole life.
void start_toolkit(int argc, char** argv) {
  if (qApp != nullptr) return;
  static int toolkit_argc;
  static char* fallback[] = {const_cast<char*>("zorvanta"), nullptr};
  toolkit_argc = argc > 0 && argv != nullptr ? argc : 1;
  char** toolkit_argv = argc > 0 && argv != nullptr ? argv : fallback;
  // The menu bar is always the window's own. Without this every menu bar
  // would first ask the session bus whether the desktop has a global menu,
  // waiting for the answer (or for a bus to be started) at start-up.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  auto* app = new QApplication(toolkit_argc, toolkit_argv);
  app->setQuitOnLastWindowClosed(false);
  load_toolkit_translation();
  use_ui_face_for_toolkit();
}

// Held until the process ends; the kernel drops it when a copy dies in any
// way, so a crashed copy never locks the user out. It lives in a folder that
// is the user's own and that no one else can write (the runtime folder when
// it is such a folder, else a private one under the cache folder): in a
// shared place another user could make and hold it, and the tutor would only
// say that it is already running. False only when another copy of ours
// holds it: a lock that cannot be made at all, or a file there that is not
// ours, lets the program run.
bool take_single_copy_lock() {
  std::string folder = private_runtime_folder();
  if (folder.empty()) return true;
  std::string path = folder + "/zorvanta.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return true;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    ::close(fd);
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // the descriptor stays open
  bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return !busy;
}

Instance other_copy;  // what the previous-instance argument points at

// The window's images are large blocks made anew at every size. By default
// the allocator, once such a block is freed, serves blocks up to its size
// from its heap from then on, which it seldom gives back: after a few
// resizes between a small and a large window the large images lay in the
// heap and the freed ones stayed with the program. With the threshold kept
// fixed each large block is a mapping of its own, made when needed and
// returned when freed, and a bitmap not drawn into yet costs no pages.
constexpr int OWN_MAPPING_FROM_BYTES = 128 * 1024;

void give_large_blocks_back() {
  mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM_BYTES);
}

}  // namespace

int platform_main(int argc, char** argv, const ResourceTable* resources, win_main_fn win_main) {
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !headless_platform_asked()) {
    std::fputs("zorvanta: a graphical session is needed (DISPLAY or WAYLAND_DISPLAY is not set)\n", stderr);
    return 1;
  }
  if (!x_display_opens()) {
    std::fprintf(stderr, "zorvanta: cannot open the display %s; a graphical session is needed\n",
                 std::getenv("DISPLAY"));
    return 1;
  }
  give_large_blocks_back();
  start_toolkit(argc, argv);
  end_display_check();
  HINSTANCE previous = take_single_copy_lock() ? nullptr : &other_copy;
  HINSTANCE instance = CreateInstance(resources);
  return win_main(instance, previous, "", SW_SHOWNORMAL);
}

void keep_running_past_file_size_limit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

void platform_init_headless(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  start_toolkit(argc, argv);
  platform_test::enable_scripted_mode();
}
