// The CSV export.
//
// Sections:
//   1. The columns
//   2. Rows and times
//   3. The export
#include "records/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/replace_file.h"
#include "platform/win.h"

// ---------------------------------------------------------------------------
// 1. The columns
// ---------------------------------------------------------------------------

namespace {

// Widens each integer column to long long, so one helper serves them all; it also gives timestamp
// its fallback text.
std::string number(long long value) {
  return std::to_string(value);
}

// A column: its name in the header and its text for a run. A new column is
// one more row here (and its line in the README).
struct csv_column {
  const char* name;
  // A plain function pointer: the lambdas of the table capture nothing, so they convert to it.
  std::string (*value)(const run_record& run);
};

// The order here is the order in the file, for the header and the rows alike, since make_line
// walks this one table for both. A level or kana speed that a run does not have becomes an empty
// field, so that its marker value is not read as a figure.
const csv_column csv_columns[] = {
    {"started", [](const run_record& r) { return local_timestamp(r.started); }},
    {"kind", [](const run_record& r) { return std::string(run_kind_names[r.kind]); }},
    {"step", [](const run_record& r) { return number(r.step); }},
    {"stage", [](const run_record& r) { return number(r.stage); }},
    {"key_set", [](const run_record& r) { return number(r.key_set); }},
    {"level", [](const run_record& r) { return r.level == NO_LEVEL ? std::string() : number(r.level); }},
    {"keys", [](const run_record& r) { return number(r.keys); }},
    {"misses", [](const run_record& r) { return number(r.misses); }},
    {"duration_ms", [](const run_record& r) { return number(r.duration_ms); }},
    {"speed", [](const run_record& r) { return number(r.speed); }},
    {"passed", [](const run_record& r) { return number(r.passed ? 1 : 0); }},
    {"finished", [](const run_record& r) { return number(r.finished() ? 1 : 0); }},
    {"ended", [](const run_record& r) { return std::string(run_ending_names[r.ended]); }},
    {"kana_per_minute",
     [](const run_record& r) {
       return r.kana_per_minute == NO_KANA_SPEED ? std::string() : number(r.kana_per_minute);
     }},
    {"source", [](const run_record& r) { return std::string(run_source_names[r.source]); }},
};

// ---------------------------------------------------------------------------
// 2. Rows and times
// ---------------------------------------------------------------------------

// Each field that `field(column)` gives, separated by commas, and a line
// break.
template <typename F>
void make_line(std::string& line, F field) {
  line.clear();
  for (const csv_column& column : csv_columns) {
    // The comma goes before every column but the first, which is known by its address in the
    // table.
    if (&column != csv_columns) line += ',';
    line += csv_field(field(column));
  }
  line += '\n';
}

bool put(std::FILE* out, const std::string& line) {
  return std::fwrite(line.data(), 1, line.size(), out) == line.size();
}

std::string timestamp(long long seconds, bool local) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // A time whose year does not fit struct tm cannot be broken down; the bare count of seconds is
  // written instead of failing the row.
  if ((local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts)) == nullptr) return number(seconds);
  char text[40];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  if (!local) return std::string(text, n) + "Z";
  // Seconds east of UTC, negative to the west. The sign is taken apart first, so that hours and
  // minutes both divide a positive number: -12600 gives 210 minutes, written as -03:30.
  long offset = parts.tm_gmtoff;
  long minutes = (offset < 0 ? -offset : offset) / 60;
  std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

// A path with its folder made absolute and free of links, for a file that
// may not be there yet; "" when the folder cannot be read.
std::string settled_path(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "runs.csv" gives ".", "/runs.csv" keeps the slash and gives "/", "/a/runs.csv" gives "/a".
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  char resolved[PATH_MAX];
  // Only the folder is resolved, because realpath fails on a path whose last part does not exist
  // yet.
  if (::realpath(folder.c_str(), resolved) == nullptr) return "";
  // A file in the root comes out with two slashes; that does no harm, since same_file compares
  // only paths built here.
  return std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  // Device and inode together name a file, whatever path, link or hard link led to it. This needs
  // both files to exist; otherwise the settled paths are compared.
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  std::string settled = settled_path(a);
  // Two unreadable folders both give "", which must not count as the same file.
  return !settled.empty() && settled == settled_path(b);
}

// A file the CSV must never replace: reached by its name, a link or a hard
// link, by the files kept beside it (their names are its own with these
// endings), or by its own name before the file is made.
struct kept_file {
  // Borrowed, not copied: the path given must outlive this struct.
  const std::string& path;
  const char* const* beside;  // ends with nullptr; "" the file itself
  const char* detail;
  // The flag of export_result to set when the CSV would land on this file.
  bool export_result::*told;
};

const char* const records_beside[] = {"", "-journal", "-wal", "-shm", nullptr};
const char* const settings_beside[] = {"", PROFILE_LOCK_SUFFIX, nullptr};

bool lands_on(const std::string& csv_path, const kept_file& kept) {
  // Without this, an empty path would have its endings tested as file names of their own, such as
  // "-wal" in the current folder.
  if (kept.path.empty()) return false;
  for (const char* const* ending = kept.beside; *ending != nullptr; ++ending) {
    if (same_file(csv_path, kept.path + *ending)) return true;
  }
  return false;
}

// A failure is blamed on either the database or the CSV file, never both, and its run count is -1.
export_result failed(bool database, store_error error, const std::string& detail) {
  export_result result;
  result.runs = -1;
  result.database_failed = database;
  result.file_failed = !database;
  result.error = error;
  result.detail = detail;
  return result;
}

}  // namespace

std::string csv_field(const std::string& text) {
  // Text without a comma, quote or line break goes out as it is. Otherwise it is wrapped in quotes
  // and each quote inside is doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string utc_timestamp(long long seconds) {
  return timestamp(seconds, false);
}

std::string local_timestamp(long long seconds) {
  return timestamp(seconds, true);
}

// ---------------------------------------------------------------------------
// 3. The export
// ---------------------------------------------------------------------------

export_result export_records_csv(const std::string& db_path, const std::string& csv_path,
                                 const std::string& settings_path) {
  store_error error = store_error::none;
  std::string detail;
  std::unique_ptr<records_store> store;
  // No records file yet is not an error: store stays null and the CSV gets its header alone.
  if (::access(db_path.c_str(), F_OK) == 0) {
    store = records_store::open_to_read(db_path, &error, &detail);
    if (store == nullptr) return failed(true, error, detail);
  }
  const kept_file kept[] = {
      {db_path, records_beside, "it is the records file itself", &export_result::onto_records},
      {settings_path, settings_beside, "it is the settings file itself", &export_result::onto_settings},
  };
  // Checked before the replacement is begun, so a refused path has nothing started on it.
  for (const kept_file& file : kept) {
    if (!lands_on(csv_path, file)) continue;
    export_result result = failed(false, store_error::none, file.detail);
    result.*file.told = true;
    return result;
  }
  file_replacement file;
  std::string refused = file.begin(csv_path);
  if (!refused.empty()) return failed(false, store_error::none, refused);

  export_result result;
  std::string line;
  make_line(line, [](const csv_column& column) { return std::string(column.name); });
  bool written = put(file.stream(), line);
  int error_number = errno;
  // The details are left out, as no column uses the per-key or confusion rows.
  bool read =
      store == nullptr || store->for_each_run(
                              false,
                              [&](const run_record& run) {
                                make_line(line, [&](const csv_column& column) { return column.value(run); });
                                written = written && put(file.stream(), line);
                                if (!written) error_number = errno;
                                result.runs += 1;
                                // A failed write stops the reading. The count then includes the
                                // run that failed, but that result is dropped for one made by
                                // failed().
                                return written;
                              },
                              &error, &detail);
  if (!read) return failed(true, error, detail);
  if (!written) return failed(false, store_error::none, error_text(error_number));
  // Reached only when every run was read and every line put; the failures above return before it.
  std::string not_placed = file.finish();
  if (!not_placed.empty()) return failed(false, store_error::none, not_placed);
  return result;
}
