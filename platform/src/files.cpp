// Plain files, and the upper-casing of text that leaves double-byte
// characters whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "layer.h"

// A file opened for reading is an outside file (the word list): a pipe, a
// terminal or a device at its path is refused rather than waited on, and
// reading it never blocks (a read that would is a failed read).
HFILE _lopen(const char* path, int mode) {
  if (path == nullptr) return HFILE_ERROR;
  if ((mode & 3) == 0) {
    int fd = open_outside_file(path);
    return fd < 0 ? HFILE_ERROR : fd;
  }
  int flags = (mode & 3) == 1 ? O_WRONLY : O_RDWR;
  int fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  return fd < 0 ? HFILE_ERROR : fd;
}

UINT _lread(HFILE file, void* buffer, UINT size) {
  if (file < 0 || (buffer == nullptr && size > 0)) return 0xFFFFFFFF;
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < size) {
    ssize_t n = ::read(file, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : 0xFFFFFFFF;
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

HFILE _lclose(HFILE file) {
  return file >= 0 && ::close(file) == 0 ? 0 : HFILE_ERROR;
}

UINT AnsiUpperBuff(char* buffer, UINT length) {
  if (buffer == nullptr) return 0;
  for (UINT i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(buffer[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // the trail byte of a double-byte character stays as it is
    } else if (c >= 'a' && c <= 'z') {
      buffer[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return length;
}
