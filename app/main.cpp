#include <cstdio>
#include <cstring>

#include "platform/entry.h"
#include "records/export.h"
#include "records/recorder.h"
#include "resources/resources.h"
#include "statistics_module.h"
#include "window/main_window.h"
#include "window/records_menu.h"

namespace {

// zorvanta --export-csv FILE: the records as CSV, without a window (and so
// without a graphical session).
int export_csv(const char* file) {
  const char* records = records_default_path();
  export_result result = export_records_csv(records, file);
  if (result.database_failed) {
    std::fprintf(stderr, "zorvanta: cannot read the records in %s: %s\n", records, result.detail.c_str());
    return 1;
  }
  if (result.runs < 0) {
    std::fprintf(stderr, "zorvanta: cannot export the records to %s: %s\n", file, result.detail.c_str());
    return 1;
  }
  std::printf("zorvanta: %d runs written to %s\n", result.runs, file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  keep_running_past_file_size_limit();
  if (argc == 3 && std::strcmp(argv[1], "--export-csv") == 0) return export_csv(argv[2]);
  statistics_window = statistics_module_hooks();
  return platform_main(argc, argv, &zorvanta_resources, WinMain);
}
