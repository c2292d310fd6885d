// zorvanta-history [--runs N] [--days D] [--seed S] FILE
//
// Writes a made-up history of practice (tools/history.h) into the records
// database FILE, made when missing: for trying the statistics window, for
// the benchmarks and for the pictures in docs/.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/store.h"
#include "tools/history.h"

int main(int argc, char** argv) {
  history_plan plan;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--runs") == 0 && has_value) {
      plan.runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--days") == 0 && has_value) {
      plan.days = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && has_value) {
      plan.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (file == nullptr && argv[i][0] != '-') {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr || plan.runs < 1 || plan.days < 1) {
    std::fputs("usage: zorvanta-history [--runs N] [--days D] [--seed S] FILE\n", stderr);
    return 2;
  }
  store_error error = store_error::none;
  std::string detail;
  auto store = records_store::open(file, &error, &detail);
  if (store == nullptr || !write_history(*store, plan)) {
    std::fprintf(stderr, "zorvanta-history: cannot write %s: %s\n", file, detail.c_str());
    return 1;
  }
  return 0;
}
