// The layer's state, the instance with its resource folder, and the files
// of the resource table.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "backend.h"

Layer& layer() {
  static auto* state = new Layer();
  return *state;
}

std::string& resource_dir_override() {
  static auto* dir = new std::string();
  return *dir;
}

std::string& config_dir_override() {
  static auto* dir = new std::string();
  return *dir;
}

std::string& data_dir_override() {
  static auto* dir = new std::string();
  return *dir;
}

namespace {

HINSTANCE& current_instance() {
  static HINSTANCE instance = nullptr;
  return instance;
}

// Every instance made, so that a test that starts the program many times in
// one process can free them (free_instances).
std::vector<HINSTANCE>& made_instances() {
  static auto* instances = new std::vector<HINSTANCE>();
  return *instances;
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executable_folder() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool same_name(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

bool live_window(HWND window) {
  if (window == nullptr) return false;
  auto& all = layer().windows;
  return std::find(all.begin(), all.end(), window) != all.end() && window->alive;
}

// A file of the resource table that the folder lacks is told on stderr, one
// line each, when the real program starts: the program itself only shows a
// panic box for a missing hand picture, and a missing sound or help page
// would go unnoticed.
void report_missing_files(const Instance& instance) {
  if (instance.resources == nullptr) return;
  for (int i = 0; i < instance.resources->file_count; ++i) {
    const FileResource& file = instance.resources->files[i];
    if (file.path == nullptr) continue;
    std::string path = instance.folder + "/" + file.path;
    if (::access(path.c_str(), R_OK) != 0)
      std::fprintf(stderr, "zorvanta: missing resource file %s\n", path.c_str());
  }
}

// Bound at once (RTLD_NOW), so that a function the library lacks makes the
// load fail here rather than the program later. Only a plain file is taken,
// as for every file from outside: dlopen would wait for ever on a pipe.
HMODULE LoadLibrary(const char* file) {
  if (file == nullptr || file[0] == 0) return nullptr;
  std::string path = file[0] == '/' ? std::string(file) : executable_folder() + "/" + file;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "zorvanta: cannot load %s: not a plain file\n", path.c_str());
    return nullptr;
  }
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) std::fprintf(stderr, "zorvanta: cannot load %s: %s\n", path.c_str(), ::dlerror());
  return static_cast<HMODULE>(library);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<FARPROC>(::dlsym(module, name));
}

HINSTANCE CreateInstance(const ResourceTable* resources) {
  auto* instance = new Instance();
  instance->resources = resources;
  std::string installed = executable_folder() + "/../share/zorvanta";
  if (!resource_dir_override().empty()) {
    instance->folder = resource_dir_override();
  } else if (!executable_folder().empty() && is_folder(installed)) {
    instance->folder = installed;
  } else {
    instance->folder = ZV_SOURCE_RESOURCES;
  }
  current_instance() = instance;
  made_instances().push_back(instance);
  backend().check_resource_files(*instance);
  return instance;
}

void free_instances() {
  for (HINSTANCE instance : made_instances()) delete instance;
  made_instances().clear();
  current_instance() = nullptr;
}

const char* ResourcePath(HINSTANCE instance, const char* relative) {
  if (instance == nullptr || instance->folder.empty()) return "";
  instance->paths.push_back(instance->folder + "/" + (relative != nullptr ? relative : ""));
  return instance->paths.back().c_str();
}

// The full path of the named file resource of that kind ("" when the table
// has none). Names match regardless of case.
std::string resource_file(HINSTANCE instance, FileResourceKind kind, const char* name) {
  if (instance == nullptr) instance = current_instance();
  if (instance == nullptr || instance->resources == nullptr || name == nullptr) return std::string();
  const ResourceTable& table = *instance->resources;
  for (int i = 0; i < table.file_count; ++i) {
    const FileResource& file = table.files[i];
    if (file.kind == kind && file.name != nullptr && file.path != nullptr && same_name(file.name, name)) {
      return instance->folder + "/" + file.path;
    }
  }
  return std::string();
}
