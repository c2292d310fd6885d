/*
 * Finds entry points in modules loaded on demand, and reports a window that cannot open.
 */
#include "modules.h"

#include <map>
#include <string>

#include "platform/sjis.h"

void* module_entry(const char* path, const char* entry) {
  // Keyed by path alone, so a path must always be asked for the same entry name.
  static std::map<std::string, void*> entries;
  auto found = entries.find(path);
  if (found != entries.end()) return found->second;
  HMODULE module = LoadLibrary(path);
  void* address = reinterpret_cast<void*>(GetProcAddress(module, entry));
  entries[path] = address;
  return address;
}

void tell_module_missing(HWND owner, const char* window_name) {
  std::string text =
      std::string(window_name) + SJ("を開けませんでした。\nプログラムの一部を読み込めません。");
  MessageBox(owner, text.c_str(), "Zorvanta", MB_OK);
}
