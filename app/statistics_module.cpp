/*
 * Forwards three hooks to the statistics module through one shared table, which only opening can
 * fill.
 */
#include "statistics_module.h"

#include "modules.h"
#include "platform/sjis.h"

namespace {

using hooks_entry = statistics_window_hooks (*)();

statistics_window_hooks loaded = {};

bool load_statistics_module() {
  auto entry = reinterpret_cast<hooks_entry>(module_entry(ZV_STATISTICS_MODULE, "zorvanta_statistics_hooks"));
  if (entry != nullptr && loaded.open == nullptr) loaded = entry();
  // Tests the table, not the entry, so an entry that returned no open hook also counts as failure.
  return loaded.open != nullptr;
}

void open_from_module(HWND owner, const char* db_path) {
  if (load_statistics_module()) {
    loaded.open(owner, db_path);
  } else {
    tell_module_missing(owner, SJ("成績のウィンドウ"));
  }
}

void records_changed_if_loaded() {
  if (loaded.records_changed != nullptr) loaded.records_changed();
}

void close_if_loaded() {
  if (loaded.close != nullptr) loaded.close();
}

}  // namespace

statistics_window_hooks statistics_module_hooks() {
  // The forwarders stay the same when a later load fills the table behind them.
  return {open_from_module, records_changed_if_loaded, close_if_loaded};
}
