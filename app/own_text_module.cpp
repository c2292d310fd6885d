/*
 * Forwards open and close to a module's hooks, kept in one table that stays empty until an open
 * fills it.
 */
#include "own_text_module.h"

#include "modules.h"
#include "platform/sjis.h"

namespace {

using hooks_entry = own_text_window_hooks (*)();

own_text_window_hooks loaded = {};

void open_from_module(HWND owner) {
  auto entry = reinterpret_cast<hooks_entry>(module_entry(ZV_OWN_TEXT_MODULE, "zorvanta_own_text_hooks"));
  // The entry is called again only while the table has no open hook.
  if (entry != nullptr && loaded.open == nullptr) loaded = entry();
  if (loaded.open != nullptr) {
    loaded.open(owner);
  } else {
    tell_module_missing(owner, SJ("自分の文章で練習のウィンドウ"));
  }
}

void close_if_loaded() {
  if (loaded.close != nullptr) loaded.close();
}

}  // namespace

own_text_window_hooks own_text_module_hooks() {
  return {open_from_module, close_if_loaded};
}
