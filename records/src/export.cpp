#include "records/export.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* csv_header =
    "started,kind,step,stage,key_set,level,keys,misses,duration_ms,speed,passed,finished,ended\n";

std::string csv_row(const run_record& r) {
  char row[256];
  std::string level = r.level == NO_LEVEL ? "" : std::to_string(r.level);
  std::snprintf(row, sizeof row, "%s,%s,%d,%d,%d,%s,%d,%d,%lld,%d,%d,%d,%s\n",
                utc_timestamp(r.started).c_str(), run_kind_names[r.kind], r.step, r.stage, r.key_set,
                level.c_str(), r.keys, r.misses, static_cast<long long>(r.duration_ms), r.speed,
                r.passed ? 1 : 0, r.finished() ? 1 : 0, run_ending_names[r.ended]);
  return row;
}

export_result file_failed(int error_number) {
  export_result result;
  result.runs = -1;
  result.file_failed = true;
  result.detail = std::strerror(error_number);
  return result;
}

}  // namespace

std::string utc_timestamp(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (gmtime_r(&t, &parts) == nullptr) return std::to_string(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

export_result export_records_csv(const std::string& db_path, const std::string& csv_path) {
  export_result result;
  std::unique_ptr<records_store> store;
  if (::access(db_path.c_str(), F_OK) == 0) {
    store = records_store::open(db_path, &result.error, &result.detail);
    if (store == nullptr) {
      result.runs = -1;
      result.database_failed = true;
      return result;
    }
  }
  std::string temporary = csv_path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) return file_failed(errno);
  bool ok = std::fputs(csv_header, out) >= 0;
  if (store != nullptr) {
    store->for_each_run(false, [&](const run_record& run) {
      ok = ok && std::fputs(csv_row(run).c_str(), out) >= 0;
      result.runs += 1;
      return ok;
    });
  }
  int error_number = errno;
  ok = std::fclose(out) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), csv_path.c_str()) == 0) return result;
  if (ok) error_number = errno;
  std::remove(temporary.c_str());
  return file_failed(error_number);
}
