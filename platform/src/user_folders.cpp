// The user's own folders: the home folder, the folders of the settings file
// and of the program's data, and the private folder of the single-copy lock.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "layer.h"

namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An absolute path from the environment; "" when unset, empty or relative
// (a relative one is ignored, as the desktop's conventions ask).
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// A folder of ours that no one else can change: owned by us, and written by
// nobody else.
bool is_private_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

// $HOME when it names a folder, else the folder of the user's passwd entry.
// A process without either (a user id with no passwd entry, started with an
// empty environment) has no home: its settings are not kept anywhere, since
// a stand-in such as /tmp is a place another user can prepare.
std::string home_folder() {
  std::string home = absolute_variable("HOME");
  if (is_folder(home)) return home;
  const passwd* user = getpwuid(geteuid());
  if (user != nullptr && user->pw_dir != nullptr && is_folder(user->pw_dir)) return user->pw_dir;
  return std::string();
}

namespace {

// The program's folder under a base folder of the desktop's conventions:
// the variable when it holds an absolute path, else its default under the
// home folder; "" without a home.
std::string xdg_folder(const char* variable, const char* under_home) {
  std::string xdg = absolute_variable(variable);
  if (!xdg.empty()) return xdg + "/zorvanta";
  std::string home = home_folder();
  return home.empty() ? std::string() : home + "/" + under_home + "/zorvanta";
}

}  // namespace

std::string config_folder() {
  if (!config_dir_override().empty()) return config_dir_override();
  return xdg_folder("XDG_CONFIG_HOME", ".config");
}

// A test's data stays beside its settings unless it names a folder of its
// own.
const char* platform_data_folder() {
  static auto* folder = new std::string();
  if (!data_dir_override().empty()) {
    *folder = data_dir_override();
  } else if (!config_dir_override().empty()) {
    *folder = config_dir_override();
  } else {
    *folder = xdg_folder("XDG_DATA_HOME", ".local/share");
  }
  return folder->c_str();
}

// The runtime folder when it is the user's own, mode 0700, as the desktop
// makes it; otherwise a folder of ours under the cache folder, made private
// (or refused when someone else made it). "" when there is none.
std::string private_runtime_folder() {
  std::string runtime = absolute_variable("XDG_RUNTIME_DIR");
  if (!runtime.empty() && is_private_folder(runtime)) return runtime;
  std::string folder = xdg_folder("XDG_CACHE_HOME", ".cache");
  if (folder.empty()) return std::string();
  ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return is_private_folder(folder) ? folder : std::string();
}
