// Profile (INI) files with the window system's semantics: section and key
// names match regardless of case, values are trimmed, the first matching
// section and key win, and a write keeps every other byte of the file. A
// write replaces the file atomically, so that a killed writer or a full disk
// never leaves a truncated file; a failed write changes nothing.
//
// Sections:
//   1. Where the file is, reading it whole
//   2. Lines, sections and keys
//   3. The three calls
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layer.h"

// ---------------------------------------------------------------------------
// 1. Where the file is, reading it whole
// ---------------------------------------------------------------------------

namespace {

// Far beyond any settings file; a bigger one is not read (and so not
// rewritten) rather than held in memory.
constexpr off_t MAX_PROFILE_BYTES = 16 * 1024 * 1024;

// The program's folder under an XDG base folder: the variable when it holds
// an absolute path, else its default under the home folder.
std::string xdg_folder(const char* variable, const char* under_home) {
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zorvanta";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == 0) {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "/tmp";
  }
  return std::string(home) + "/" + under_home + "/zorvanta";
}

std::string config_folder() {
  if (!config_dir_override().empty()) return config_dir_override();
  return xdg_folder("XDG_CONFIG_HOME", ".config");
}

// A bare name lives in the configuration folder; a path is taken as given.
std::string profile_path(const char* file, bool* bare) {
  std::string name = file != nullptr ? file : "";
  *bare = name.find('/') == std::string::npos;
  return *bare ? config_folder() + "/" + name : name;
}

}  // namespace

// A test's data stays beside its settings unless it names a folder of its
// own.
const char* platform_data_folder() {
  static auto* folder = new std::string();
  if (!data_dir_override().empty()) {
    *folder = data_dir_override();
  } else if (!config_dir_override().empty()) {
    *folder = config_dir_override();
  } else {
    *folder = xdg_folder("XDG_DATA_HOME", ".local/share");
  }
  return folder->c_str();
}

namespace {

enum class Read { Ok, Missing, Failed };

// Only a regular file is read: a directory, a pipe or a device at the path
// gives the defaults without blocking.
Read read_whole(const std::string& path, std::string& out, mode_t* mode) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Read::Missing : Read::Failed;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MAX_PROFILE_BYTES) {
    ::close(fd);
    return Read::Failed;
  }
  if (mode != nullptr) *mode = info.st_mode & 07777;
  out.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (out.size() >= static_cast<size_t>(MAX_PROFILE_BYTES)) break;
      out.resize(out.size() + 4096);  // the file grew since fstat
    }
    ssize_t n = ::read(fd, &out[got], out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return Read::Failed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  return Read::Ok;
}

bool make_folders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A temporary file beside the target, written and flushed to the disk, then
// renamed over it.
bool replace_file(const std::string& path, const std::string& data, mode_t mode) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// ---------------------------------------------------------------------------
// 2. Lines, sections and keys
// ---------------------------------------------------------------------------

struct Line {
  size_t begin, end;  // the text, without "\r\n" or "\n"
  size_t next;        // where the following line starts
};

std::vector<Line> split_lines(const std::string& text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t newline = text.find('\n', begin);
    size_t end = newline == std::string::npos ? text.size() : newline;
    size_t next = newline == std::string::npos ? text.size() : newline + 1;
    size_t stop = end > begin && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(Line{begin, stop, next});
    begin = next;
  }
  return lines;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string_view> section_of(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  size_t close = line.find(']');
  return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyLine {
  std::string_view key, value;
};

std::optional<KeyLine> key_of(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{trim(line.substr(0, equals)), trim(line.substr(equals + 1))};
}

// Where the first matching section and its first matching key are.
struct Found {
  int section = -1;      // index of the header line
  int section_end = -1;  // first line after the section
  int key = -1;
  std::string_view value;
};

Found find(const std::string& text, const std::vector<Line>& lines, std::string_view section,
           const char* key) {
  Found found;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    std::string_view line(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    auto name = section_of(line);
    if (found.section >= 0) {
      if (name) {
        found.section_end = i;
        return found;
      }
      if (found.key < 0 && key != nullptr) {
        auto entry = key_of(line);
        if (entry && same(entry->key, key)) {
          found.key = i;
          found.value = entry->value;
        }
      }
    } else if (name && same(*name, section)) {
      found.section = i;
    }
  }
  if (found.section >= 0) found.section_end = static_cast<int>(lines.size());
  return found;
}

std::optional<std::string> lookup(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr) return std::nullopt;
  bool bare;
  std::string text;
  if (read_whole(profile_path(file, &bare), text, nullptr) != Read::Ok) return std::nullopt;
  std::vector<Line> lines = split_lines(text);
  Found found = find(text, lines, section, key);
  if (found.key < 0) return std::nullopt;
  return std::string(found.value);
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The three calls
// ---------------------------------------------------------------------------

// The buffer gets at most size - 1 bytes and a terminator; the result is the
// number of bytes copied.
int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                            int size, const char* file) {
  if (buffer == nullptr || size <= 0) return 0;
  std::optional<std::string> value = lookup(section, key, file);
  const char* source = value ? value->c_str() : (fallback != nullptr ? fallback : "");
  int n = 0;
  while (n < size - 1 && source[n] != 0) {
    buffer[n] = source[n];
    ++n;
  }
  buffer[n] = 0;
  return n;
}

// Leading blanks, an optional minus sign and decimal digits; no digits give
// 0, a missing key the fallback.
UINT GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* file) {
  std::optional<std::string> value = lookup(section, key, file);
  if (!value) return static_cast<UINT>(fallback);
  const char* p = value->c_str();
  while (blank(*p)) ++p;
  bool negative = *p == '-';
  if (negative) ++p;
  long long number = 0;
  while (*p >= '0' && *p <= '9') {
    number = std::min<long long>(number * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    ++p;
  }
  if (negative) number = -number;
  number = std::clamp<long long>(number, INT_MIN, INT_MAX);
  return static_cast<UINT>(static_cast<int>(number));
}

// A null key removes the section, a null value the key. A new key goes after
// the last non-blank line of its section; a new section goes at the end.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || file == nullptr) return FALSE;
  bool bare;
  std::string path = profile_path(file, &bare);
  std::string text;
  mode_t mode = 0644;
  Read read = read_whole(path, text, &mode);
  if (read == Read::Failed) return FALSE;
  if (read == Read::Missing && bare && !make_folders(config_folder())) return FALSE;

  std::vector<Line> lines = split_lines(text);
  const char* eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  Found found = find(text, lines, section, key);
  auto start_of = [&](int i) {
    return i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)].begin : text.size();
  };
  std::string entry =
      key != nullptr && value != nullptr ? std::string(key) + "=" + value + eol : std::string();
  std::string out;

  if (found.section < 0) {
    if (key == nullptr || value == nullptr) return TRUE;  // nothing to remove
    out = text;
    if (!out.empty() && out.back() != '\n') out += eol;
    out.append("[").append(section).append("]").append(eol).append(entry);
  } else if (key == nullptr) {
    out = text.substr(0, start_of(found.section)) + text.substr(start_of(found.section_end));
  } else if (found.key >= 0) {
    const Line& line = lines[static_cast<size_t>(found.key)];
    std::string replacement;
    // The line keeps its own line break.
    if (value != nullptr)
      replacement = std::string(key) + "=" + value + text.substr(line.end, line.next - line.end);
    out = text.substr(0, line.begin) + replacement + text.substr(line.next);
  } else {
    if (value == nullptr) return TRUE;
    int last = found.section;
    for (int i = found.section + 1; i < found.section_end; ++i) {
      const Line& line = lines[static_cast<size_t>(i)];
      if (!trim(std::string_view(text.data() + line.begin, line.end - line.begin)).empty()) last = i;
    }
    const Line& after = lines[static_cast<size_t>(last)];
    out = text.substr(0, after.next);
    // The last line had no line break (a lone CR at the end of the file is
    // none either: a key added after it would join that line and be lost).
    if (after.next == 0 || text[after.next - 1] != '\n') out += eol;
    out += entry + text.substr(after.next);
  }
  return replace_file(path, out, mode) ? TRUE : FALSE;
}
