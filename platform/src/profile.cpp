// Profile (INI) files with the window system's semantics: section and key
// names match regardless of case, values are trimmed, the first matching
// section and key win, and a write keeps every other byte of the file. A
// write replaces the file atomically, so that a killed writer or a full disk
// never leaves a truncated file; a failed write changes nothing.
//
// Sections:
//   1. Where the file is, the lock, leftovers of killed writers
//   2. Reading and writing the bytes
//   3. Lines, sections and keys
//   4. The calls
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
#include "platform/replace_file.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. Where the file is, the lock, leftovers of killed writers
// ---------------------------------------------------------------------------

namespace {

// A settings file holds a few short lines; a file bigger than this is not
// one the program wrote. It is not read (and so not rewritten), and a write
// that would make a file bigger is refused, so that the next start still
// reads what is there.
constexpr size_t MAX_PROFILE_BYTES = 1024 * 1024;

const char* const NO_HOME_CAUSE = "profile: no home folder";
const char* const NO_HOME_TEXT =
    SJ("ホームフォルダーが見つからないため、設定を保存できません。\n"
       "進み具合と設定は、ゾルヴァンタを終了するまでの間だけ保たれます。");
const char* const WRITE_FAILED_CAUSE = "profile: write failed";
const char* const WRITE_FAILED_TEXT =
    SJ("設定ファイルに書き込めませんでした。\n"
       "変更はゾルヴァンタを終了するまで有効ですが、ファイルには保存されません。");

// A bare name lives in the configuration folder; a path is taken as given.
// "" when a bare name has no folder to live in (no home).
std::string where_profile_lives(const char* file, bool* bare) {
  std::string name = file != nullptr ? file : "";
  *bare = name.find('/') == std::string::npos;
  if (!*bare) return name;
  std::string folder = config_folder();
  return folder.empty() ? std::string() : folder + "/" + name;
}

// The file read and written; without a home nothing is, and the user is
// told once.
std::string profile_path(const char* file, bool* bare) {
  std::string path = where_profile_lives(file, bare);
  if (path.empty()) report_once(NO_HOME_CAUSE, NO_HOME_TEXT);
  return path;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
}

bool make_folders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The lock beside a profile file (ZORVAN.INI.lock), held by every copy of
// the program for each read-change-write of the file, so that two copies
// never lose each other's changes. A lock file that cannot be used as one (a
// folder, a link, someone else's) gives way to the folder itself, which
// every copy then locks alike. Waiting is bounded: a lock that is never let
// go (a file system whose locks hang) must not freeze the window, and the
// write then goes ahead alone.
class LockFile {
 public:
  explicit LockFile(const std::string& path) : path_(path + PROFILE_LOCK_SUFFIX) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat info {};
    if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) fd_ = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && !lock_with_patience(fd_)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  const std::string& lock_path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// The locks this process holds, by the profile file's path. A lock is taken
// once per process: a second flock on a new descriptor of the same file
// would wait for the first one. LockProfile keeps one for several calls.
struct HeldLock {
  std::string path;
  std::unique_ptr<LockFile> lock;
  int depth = 0;
};

std::vector<HeldLock>& held_locks() {
  static auto* held = new std::vector<HeldLock>();
  return *held;
}

void take_lock(const std::string& path) {
  for (HeldLock& held : held_locks()) {
    if (held.path == path) {
      ++held.depth;
      return;
    }
  }
  held_locks().push_back(HeldLock{path, std::make_unique<LockFile>(path), 1});
}

void let_go(const std::string& path) {
  auto& all = held_locks();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->path == path && --it->depth == 0) {
      all.erase(it);
      return;
    }
  }
}

class Locked {
 public:
  explicit Locked(const std::string& path) : path_(path) { take_lock(path_); }
  ~Locked() { let_go(path_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  std::string path_;
};

// A writer killed between making its temporary file and renaming it leaves
// the temporary behind. Under the lock no copy is writing, so every such file
// of ours beside the profile file is a leftover. Done the first time a
// process reads or writes the file, which for the program is its start.
void remove_leftovers_once(const std::string& path) {
  static auto* tidied = new std::vector<std::string>();
  if (std::find(tidied->begin(), tidied->end(), path) != tidied->end()) return;
  tidied->push_back(path);
  std::string folder = folder_of(path);
  std::string file = path.substr(path.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  Locked lock(path);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temporary_of(entry->d_name, file)) continue;
    struct stat info {};
    if (::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid()) {
      ::unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// ---------------------------------------------------------------------------
// 2. Reading and writing the bytes
// ---------------------------------------------------------------------------

// Where a write lands: a symbolic link is followed to its final target, which
// need not exist yet, so that a settings file kept with the user's other
// dotfiles and linked in stays that one file. "" for a loop of links.
std::string write_target(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof buffer)) return at;
    std::string target(buffer, static_cast<size_t>(n));
    at = target[0] == '/' ? target : folder_of(at) + "/" + target;
  }
  return std::string();
}

bool write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes over the file itself, then cuts it to the new length: for a file
// with other hard links, which a rename would part from this name, and for
// one that cannot be renamed over (a file bind-mounted into place).
bool write_in_place(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && write_all(fd, data) &&
            ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

enum class Replaced { Done, NoTemporary, NotRenamed };

// A temporary file beside the target, written and flushed to the disk, then
// renamed over it.
Replaced replace_file(const std::string& path, const std::string& data, mode_t mode) {
  std::string temp = temporary_template(path);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return Replaced::NoTemporary;
  bool ok = write_all(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return Replaced::NoTemporary;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return Replaced::NotRenamed;
  }
  int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Replaced::Done;
}

// The new bytes reach the file: by a rename when that keeps the file what it
// is, else in place. A folder the user may not write takes nothing, like a
// file the user may not write; a file that cannot be written even in place
// is reported, once.
bool store(const std::string& path, const std::string& data, const struct stat* existing) {
  if (existing != nullptr && existing->st_nlink > 1) {
    if (write_in_place(path, data)) return true;
    report_once(WRITE_FAILED_CAUSE, WRITE_FAILED_TEXT);
    return false;
  }
  switch (replace_file(path, data, existing != nullptr ? existing->st_mode & 07777 : 0644)) {
    case Replaced::Done:
      return true;
    case Replaced::NoTemporary:
      return false;
    case Replaced::NotRenamed:
      break;
  }
  if (existing != nullptr && write_in_place(path, data)) return true;
  report_once(WRITE_FAILED_CAUSE, WRITE_FAILED_TEXT);
  return false;
}

// ---------------------------------------------------------------------------
// 3. Lines, sections and keys
// ---------------------------------------------------------------------------

// The lines of a text one by one, without holding them: a file of a million
// empty lines costs no more than its bytes. f gets the line's text (without
// "\r\n" or "\n"), where it starts and where the next line starts, and
// returns false to stop.
template <typename F>
void for_each_line(const std::string& text, F f) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t newline = text.find('\n', begin);
    size_t end = newline == std::string::npos ? text.size() : newline;
    size_t next = newline == std::string::npos ? text.size() : newline + 1;
    size_t stop = end > begin && text[end - 1] == '\r' ? end - 1 : end;
    if (!f(std::string_view(text.data() + begin, stop - begin), begin, next)) return;
    begin = next;
  }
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

constexpr size_t NONE = std::string::npos;

// Where the first matching section and its first matching key are, as byte
// offsets into the text.
struct Found {
  size_t section = NONE;      // start of the header line
  size_t section_end = NONE;  // start of the first line after the section
  size_t after_last = NONE;   // start of the line after the section's last non-blank line
  size_t key = NONE;          // start of the key's line
  size_t key_end = NONE;      // end of its text
  size_t key_next = NONE;     // start of the line after it
  std::string_view value;
};

Found find(const std::string& text, std::string_view section, const char* key) {
  Found found;
  for_each_line(text, [&](std::string_view line, size_t begin, size_t next) {
    if (line.empty()) return true;
    auto name = section_of(line);
    if (found.section == NONE) {
      if (name && same(*name, section)) {
        found.section = begin;
        found.after_last = next;
      }
      return true;
    }
    if (name) {
      found.section_end = begin;
      return false;
    }
    if (!trim(line).empty()) found.after_last = next;
    if (found.key == NONE && key != nullptr) {
      auto entry = key_of(line);
      if (entry && same(entry->key, key)) {
        found.key = begin;
        found.key_end = begin + line.size();
        found.key_next = next;
        found.value = entry->value;
      }
    }
    return true;
  });
  if (found.section != NONE && found.section_end == NONE) found.section_end = text.size();
  return found;
}

std::optional<std::string> lookup(const char* section, const char* key, const char* file) {
  if (section == nullptr || key == nullptr) return std::nullopt;
  bool bare;
  std::string path = profile_path(file, &bare);
  if (path.empty()) return std::nullopt;
  remove_leftovers_once(path);
  std::string text;
  if (read_outside_file(path, MAX_PROFILE_BYTES, OutsideCap::Whole, text) != OutsideRead::Ok)
    return std::nullopt;
  Found found = find(text, section, key);
  if (found.key == NONE) return std::nullopt;
  return std::string(found.value);
}

// The text after the write; nullopt when it stays as it is. A null key
// removes the section, a null value the key. A new key goes after the last
// non-blank line of its section; a new section goes at the end.
std::optional<std::string> edited(const std::string& text, const char* section, const char* key,
                                  const char* value) {
  const char* eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  Found found = find(text, section, key);
  std::string entry =
      key != nullptr && value != nullptr ? std::string(key) + "=" + value + eol : std::string();
  if (found.section == NONE) {
    if (key == nullptr || value == nullptr) return std::nullopt;  // nothing to remove
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += eol;
    return out.append("[").append(section).append("]").append(eol).append(entry);
  }
  if (key == nullptr) return text.substr(0, found.section) + text.substr(found.section_end);
  if (found.key != NONE) {
    std::string replacement;
    // The line keeps its own line break.
    if (value != nullptr)
      replacement =
          std::string(key) + "=" + value + text.substr(found.key_end, found.key_next - found.key_end);
    return text.substr(0, found.key) + replacement + text.substr(found.key_next);
  }
  if (value == nullptr) return std::nullopt;
  std::string out = text.substr(0, found.after_last);
  // The last line had no line break (a lone CR at the end of the file is
  // none either: a key added after it would join that line and be lost).
  if (found.after_last == 0 || text[found.after_last - 1] != '\n') out += eol;
  return out + entry + text.substr(found.after_last);
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. The calls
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

// Read, changed and written under the file's lock, so that what another
// copy wrote in the meantime is kept.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (section == nullptr || file == nullptr) return FALSE;
  bool bare;
  std::string path = profile_path(file, &bare);
  if (path.empty()) return FALSE;
  if (bare && !make_folders(config_folder())) return FALSE;
  remove_leftovers_once(path);
  Locked lock(path);
  std::string target = write_target(path);
  if (target.empty()) return FALSE;
  std::string text;
  struct stat info {};
  OutsideRead read = read_outside_file(target, MAX_PROFILE_BYTES, OutsideCap::Whole, text, &info);
  if (read != OutsideRead::Ok && read != OutsideRead::Missing) return FALSE;
  bool exists = read == OutsideRead::Ok;
  if (exists && !user_may_write(info)) return FALSE;
  std::optional<std::string> out = edited(text, section, key, value);
  if (!out) return TRUE;
  if (out->size() > MAX_PROFILE_BYTES) return FALSE;
  return store(target, *out, exists ? &info : nullptr) ? TRUE : FALSE;
}

void LockProfile(const char* file) {
  bool bare;
  std::string path = profile_path(file, &bare);
  if (path.empty()) return;
  if (bare) make_folders(config_folder());
  take_lock(path);
}

void UnlockProfile(const char* file) {
  bool bare;
  std::string path = profile_path(file, &bare);
  if (!path.empty()) let_go(path);
}

const char* platform_profile_path(const char* file) {
  static auto* path = new std::string();
  bool bare;
  *path = where_profile_lives(file, &bare);
  return path->c_str();
}
