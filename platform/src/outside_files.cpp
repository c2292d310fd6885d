// Files from outside the program: the settings file, the word list, the hand
// pictures, the sound and the help page with its images. A user can put
// anything at those paths: a pipe with or without a writer, a terminal, a
// device such as /dev/zero, /proc/kmsg, or simply a file far too big. Reading
// one must never block the window nor fill the memory, so every reader goes
// through here: the file is opened without blocking and without becoming a
// controlling terminal, taken only when it is a regular file, and read only
// up to a cap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "layer.h"

int open_outside_file(const std::string& path, struct stat* info) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& s = info != nullptr ? *info : own;
  if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

namespace {

// Reads to the end or to `limit` bytes. The size fstat gives is only a hint:
// files of /proc say 0 and a file may grow while it is read. A file that
// would block (a regular file of /proc that waits for data) is a failure.
bool read_up_to(int fd, size_t limit, size_t hint, std::string& out) {
  constexpr size_t CHUNK = 64 * 1024;
  out.clear();
  out.resize(std::min(limit, std::max(hint, CHUNK)));
  size_t got = 0;
  while (got < limit) {
    if (got == out.size()) out.resize(std::min(limit, out.size() + CHUNK));
    ssize_t n = ::read(fd, &out[got], out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace

OutsideRead read_outside_file(const std::string& path, size_t cap, OutsideCap how, std::string& out,
                              struct stat* info) {
  out.clear();
  struct stat own {};
  struct stat& s = info != nullptr ? *info : own;
  int fd = open_outside_file(path, &s);
  if (fd < 0) return errno == ENOENT ? OutsideRead::Missing : OutsideRead::Refused;
  // One byte past the cap tells a file that is too long to be taken whole.
  size_t limit = how == OutsideCap::Whole ? cap + 1 : cap;
  bool ok = read_up_to(fd, limit, static_cast<size_t>(std::max<off_t>(s.st_size, 0)) + 1, out);
  ::close(fd);
  if (!ok) {
    out.clear();
    return OutsideRead::Failed;
  }
  if (how == OutsideCap::Whole && out.size() > cap) {
    out.clear();
    return OutsideRead::Refused;
  }
  return OutsideRead::Ok;
}
