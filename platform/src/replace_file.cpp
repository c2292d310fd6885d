// Writing a file of the user's through a temporary beside it.
//
// A writer holds a lock on its own temporary for as long as it writes, and
// makes it while it holds a lock on the folder; a later writer of the same
// file, under that folder lock, removes every temporary of the file that
// no one holds: the writer that made it was killed. So killed writers leave
// nothing behind for longer than the next write of the file.
#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// In English whatever the locale: the reason goes to the terminal of a
// command and into the program's own English texts.
std::string error_text(int error_number) {
  const char* text = strerrordesc_np(error_number);
  return text != nullptr ? text : "error " + std::to_string(error_number);
}

namespace {

// The folder's lock, taken for the moment it takes to tidy the folder and
// make a temporary. A write that cannot have it goes ahead without tidying.
class folder_lock {
 public:
  explicit folder_lock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && !lock_with_patience(fd_)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~folder_lock() {
    if (fd_ >= 0) ::close(fd_);
  }
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Under the folder's lock: every temporary of the file that is a plain file
// of the user's and that no writer holds.
void remove_abandoned_temporaries(const std::string& target) {
  std::string file = name_of(target);
  DIR* dir = ::opendir(folder_of(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temporary_of(entry->d_name, file)) continue;
    int fd = ::openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dirfd(dir), entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// The file a link names, and what is there; the reason it cannot be
// written, or "".
std::string check_target(const std::string& path, std::string& target, struct stat& info, bool& exists) {
  target = path;
  exists = false;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? "" : error_text(errno);
  if (S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return error_text(errno);
    target = resolved;
    if (::stat(target.c_str(), &info) != 0) return error_text(errno);
  }
  if (S_ISDIR(info.st_mode)) return error_text(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a plain file";
  if (!user_may_write(info)) return error_text(EACCES);
  exists = true;
  return "";
}

bool write_all(int fd, const char* data, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The temporary's bytes written over the file itself, which is then cut to
// their length.
bool copy_into(const std::string& temporary, const std::string& target) {
  int from = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  int to = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  bool ok = from >= 0 && to >= 0 && fstat(to, &info) == 0 && S_ISREG(info.st_mode);
  off_t at = 0;
  char buffer[64 * 1024];
  while (ok) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write_all(to, buffer, static_cast<size_t>(n), at);
    at += n;
  }
  int error_number = errno;
  ok = ok && ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
  if (!ok && errno != 0) error_number = errno;
  if (from >= 0) ::close(from);
  if (to >= 0 && ::close(to) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  errno = error_number;
  return ok;
}

}  // namespace

bool lock_with_patience(int fd) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool user_may_write(const struct stat& info) {
  return info.st_uid == geteuid() && (info.st_mode & S_IWUSR) != 0;
}

namespace {

constexpr const char TEMPORARY_MARK[] = ".zorvanta-";
constexpr size_t TEMPORARY_MARK_LENGTH = sizeof TEMPORARY_MARK - 1;
constexpr size_t UNIQUE_LENGTH = 6;  // mkstemp's X

}  // namespace

std::string temporary_template(const std::string& path) {
  return path + TEMPORARY_MARK + std::string(UNIQUE_LENGTH, 'X');
}

bool is_temporary_of(const std::string& name, const std::string& file) {
  const size_t unique = file.size() + TEMPORARY_MARK_LENGTH;
  if (name.size() != unique + UNIQUE_LENGTH || name.compare(0, file.size(), file) != 0 ||
      name.compare(file.size(), TEMPORARY_MARK_LENGTH, TEMPORARY_MARK) != 0)
    return false;
  for (size_t i = unique; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

file_replacement::~file_replacement() {
  abandon();
}

std::string file_replacement::begin(const std::string& path) {
  abandon();
  struct stat info {};
  bool exists = false;
  std::string refused = check_target(path, target_, info, exists);
  if (!refused.empty()) return refused;
  mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = exists ? info.st_mode & 07777 : 0666 & ~mask;
  in_place_ = exists && info.st_nlink > 1;

  folder_lock lock(folder_of(target_));
  if (lock.held()) remove_abandoned_temporaries(target_);
  temporary_ = temporary_template(target_);
  int fd = ::mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return error_text(errno);
  }
  // Held until the temporary is closed: the mark of a writer still at work.
  ::flock(fd, LOCK_EX | LOCK_NB);
  if (::fchmod(fd, mode) == 0) stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    int error_number = errno;
    ::close(fd);
    abandon();
    return error_text(error_number);
  }
  return "";
}

std::string file_replacement::finish() {
  if (stream_ == nullptr) return error_text(EBADF);
  bool ok = std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
  int error_number = errno;
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  stream_ = nullptr;
  if (ok && in_place_) {
    ok = copy_into(temporary_, target_);
    error_number = errno;
  } else if (ok) {
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    error_number = errno;
    if (ok) temporary_.clear();
  }
  abandon();
  return ok ? "" : error_text(error_number);
}

void file_replacement::abandon() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}
