#include "records/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

export_result file_failed(const char* detail) {
  export_result result;
  result.runs = -1;
  result.file_failed = true;
  result.detail = detail;
  return result;
}

// Where the rows land. A symbolic link is followed to the file it names, so
// that the link stays a link. Only a plain file (or a new name) is replaced:
// renaming a finished file over a device, a pipe or a folder would put a
// plain file in its place, which for /dev/null run as root breaks the whole
// system. A new file gets the modes the user's umask gives. The reason it is
// refused, or nullptr.
const char* refused_target(const std::string& csv_path, std::string& target, mode_t& mode) {
  target = csv_path;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode = 0666 & ~mask;
  struct stat info {};
  if (::lstat(csv_path.c_str(), &info) != 0) return errno == ENOENT ? nullptr : std::strerror(errno);
  if (S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(csv_path.c_str(), resolved) == nullptr) return std::strerror(errno);
    target = resolved;
    if (::stat(target.c_str(), &info) != 0) return std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a plain file";
  mode = info.st_mode & 0777;
  return nullptr;
}

// A new file of its own beside the target: a fixed name such as FILE.part
// could be a link that someone else put there, and opening it would
// truncate whatever it points at.
std::FILE* open_temporary(const std::string& target, std::string& temporary, mode_t mode) {
  temporary = target + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return nullptr;
  std::FILE* file = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    int error_number = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = error_number;
  }
  return file;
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
  std::string target;
  mode_t mode = 0644;
  if (const char* refused = refused_target(csv_path, target, mode)) return file_failed(refused);
  std::string temporary;
  std::FILE* out = open_temporary(target, temporary, mode);
  if (out == nullptr) return file_failed(std::strerror(errno));
  bool ok = std::fputs(csv_header, out) >= 0;
  if (store != nullptr) {
    store->for_each_run(false, [&](const run_record& run) {
      ok = ok && std::fputs(csv_row(run).c_str(), out) >= 0;
      result.runs += 1;
      return ok;
    });
  }
  int error_number = errno;
  ok = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0 && ok;
  ok = std::fclose(out) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return result;
  if (ok) error_number = errno;
  std::remove(temporary.c_str());
  return file_failed(std::strerror(error_number));
}
