// Files from outside the program: the settings file, the word list, the hand
// pictures and the icons, the sound and the help page with its images. A user can put
// anything at those paths: a pipe with or without a writer, a terminal, a
// device such as /dev/zero, /proc/kmsg, or simply a file far too big. Reading
// one must never block the window nor fill the memory, so every reader goes
// through here: the file is opened without blocking and without becoming a
// controlling terminal, taken only when it is a regular file, and read only
// up to a cap.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cerrno>

#include "layer.h"

namespace {

// The files of /proc and /sys look regular but are the kernel's: some wait
// for data (/proc/kmsg), and reading some takes it away from others.
bool is_kernel_file(int fd) {
  struct statfs where {};
  return fstatfs(fd, &where) == 0 && (where.f_type == PROC_SUPER_MAGIC || where.f_type == SYSFS_MAGIC);
}

}  // namespace

int open_outside_file(const std::string& path, struct stat* info) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& s = info != nullptr ? *info : own;
  if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || is_kernel_file(fd)) {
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

QImage read_outside_image(const std::string& path, const char* format, size_t cap) {
  std::string bytes;
  if (read_outside_file(path, cap, OutsideCap::Whole, bytes) != OutsideRead::Ok) return QImage();
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The format is named: letting the reader guess would load every image
  // plugin (SVG, JPEG, ...) to ask each whether it reads the bytes.
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  QSize size = reader.size();
  if (!size.isValid() || size.width() > MAX_OUTSIDE_IMAGE_SIDE || size.height() > MAX_OUTSIDE_IMAGE_SIDE)
    return QImage();
  return reader.read();
}
