// The kept texts of one's own and the text pasted last, as files.
#include "phrases/kept_texts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "characters.h"
#include "phrases/text_file.h"
#include "platform/outside_files.h"
#include "platform/replace_file.h"
#include "platform/sjis.h"
#include "platform/win.h"

namespace {

using namespace phrase_chars;

constexpr const char* HEADER = "# 自分の文章で練習: 表記<TAB>よみ; 使わない文は「#-」の行\n";
constexpr const char* LEFT_OUT = "#-\t";
constexpr const char* SUFFIX = ".txt";
constexpr int NAME_CHARACTERS = 32;
// The files the window writes itself, read back whole: a kept text holds
// each phrase with its reading, some times the text it was read from (a
// text file of 1 MiB keeps 2.5 MiB), and what was pasted may be longer
// than a text file may be. Far more than any text one would type.
constexpr std::size_t MAX_OWN_FILE_BYTES = 64 * 1024 * 1024;

bool read_own_file(const std::string& path, std::string& bytes) {
  return read_outside_file(path, MAX_OWN_FILE_BYTES, OutsideCap::Whole, bytes) == OutsideRead::Ok;
}

std::string data_folder() {
  return platform_data_folder();
}

std::string path_of(const std::string& name) {
  return kept_texts_folder() + "/" + name + SUFFIX;
}

// The folder and those above it that are missing.
bool make_folder(const std::string& path) {
  if (path.empty() || mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0 || !make_folder(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A name the file system takes as one file's: no slash, no line end, not
// hidden, and short enough with its ending.
bool is_file_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() + 4 > 255) return false;
  return name.find_first_of("/\n\r\t", 0) == std::string::npos && name.find('\0') == std::string::npos;
}

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Writes a file whole (a link followed, a file that is no plain file left
// alone).
bool write_whole(const std::string& path, const std::string& contents) {
  file_replacement file;
  if (!file.begin(path).empty()) return false;
  if (std::fputs(contents.c_str(), file.stream()) < 0) {
    file.abandon();
    return false;
  }
  return file.finish().empty();
}

// A field of the file: a tab or line end inside it would split it, and "#"
// would begin a comment where the file is read as a words-ja.txt.
std::string field(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') {
      out += ' ';
    } else if (c == '#') {
      out += "＃";
    } else {
      out += c;
    }
  }
  return out;
}

kept_phrase phrase_of(const std::string& line, bool used) {
  std::size_t tab = line.find('\t');
  kept_phrase p;
  p.text = line.substr(0, tab);
  p.reading = tab == std::string::npos ? p.text : line.substr(tab + 1);
  p.used = used;
  return p;
}

}  // namespace

std::string kept_texts_folder() {
  std::string data = data_folder();
  return data.empty() ? "" : data + "/texts";
}

std::string kept_text_file(const std::vector<kept_phrase>& phrases) {
  std::string file = HEADER;
  for (const kept_phrase& p : phrases) {
    file += (p.used ? "" : LEFT_OUT) + field(p.text) + "\t" + field(p.reading) + "\n";
  }
  return file;
}

std::vector<kept_phrase> parse_kept_text(const std::string& file) {
  std::vector<kept_phrase> phrases;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? file.size() : end + 1;
    if (line.rfind(LEFT_OUT, 0) == 0) {
      phrases.push_back(phrase_of(line.substr(3), false));
    } else if (!line.empty() && line[0] != '#') {
      phrases.push_back(phrase_of(line, true));
    }
  }
  return phrases;
}

std::vector<std::string> kept_text_names() {
  struct named {
    std::string name;
    long long changed;
  };
  std::vector<named> found;
  std::string folder = kept_texts_folder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return {};
  while (dirent* entry = readdir(dir)) {
    std::string file = entry->d_name;
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, SUFFIX) != 0 || file[0] == '.') continue;
    struct stat info {};
    if (stat((folder + "/" + file).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    long long changed = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    found.push_back({file.substr(0, file.size() - 4), changed});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const named& a, const named& b) {
    return a.changed != b.changed ? a.changed > b.changed : a.name < b.name;
  });
  std::vector<std::string> names;
  for (const named& n : found) names.push_back(n.name);
  return names;
}

bool load_kept_text(const std::string& name, kept_text& text) {
  if (!is_file_name(name) || kept_texts_folder().empty()) return false;
  std::string bytes, utf8;
  if (!read_own_file(path_of(name), bytes) || !decode_text(bytes, utf8)) return false;
  text.name = name;
  text.phrases = parse_kept_text(utf8);
  return true;
}

bool save_kept_text(const kept_text& text) {
  std::string folder = kept_texts_folder();
  if (!is_file_name(text.name) || folder.empty()) return false;
  if (!make_folder(folder)) return false;
  return write_whole(path_of(text.name), kept_text_file(text.phrases));
}

namespace {

std::string base_name(const std::vector<kept_phrase>& phrases) {
  std::string first = phrases.empty() ? "" : phrases[0].text;
  std::string name;
  int count = 0;
  for (const utf8_char& c : chars_of(first)) {
    if (count == NAME_CHARACTERS) break;
    if (c.code < 0x20 || (name.empty() && (c.code == '.' || c.code == '/' || is_blank(c.code)))) continue;
    name += c.code == '/' ? "／" : first.substr(c.at, c.length);
    ++count;
  }
  return name.empty() ? "文章" : name;
}

bool same_texts(const std::vector<kept_phrase>& a, const std::vector<kept_phrase>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (field(a[i].text) != field(b[i].text)) return false;
  }
  return true;
}

}  // namespace

std::string new_kept_text_name(const std::vector<kept_phrase>& phrases) {
  std::string name = base_name(phrases);
  std::string unique = name;
  for (int n = 2; exists(path_of(unique)); ++n) unique = name + " (" + std::to_string(n) + ")";
  return unique;
}

// Every kept text is looked at, not only those named by the first phrase:
// a text renamed is still the same text.
bool find_kept_text(const std::vector<kept_phrase>& phrases, kept_text& found) {
  for (const std::string& kept : kept_text_names()) {
    kept_text text;
    if (load_kept_text(kept, text) && same_texts(text.phrases, phrases)) {
      found = text;
      return true;
    }
  }
  return false;
}

bool rename_kept_text(const std::string& from, const std::string& to) {
  if (!is_file_name(from) || !is_file_name(to) || kept_texts_folder().empty()) return false;
  if (from == to) return exists(path_of(from));
  if (exists(path_of(to))) return false;
  return std::rename(path_of(from).c_str(), path_of(to).c_str()) == 0;
}

bool delete_kept_text(const std::string& name) {
  if (!is_file_name(name) || kept_texts_folder().empty()) return false;
  return unlink(path_of(name).c_str()) == 0;
}

// The text pasted is the learner's own, written here by the window: it is
// read back as it was written, longer than a text file may be and with
// whatever characters it holds, so that nothing pasted is lost.
std::string read_pasted_text() {
  std::string data = data_folder(), bytes;
  if (data.empty()) return "";
  if (!read_own_file(data + "/pasted.txt", bytes)) return "";
  return zv_sjis::is_utf8(bytes) ? bytes : "";
}

bool write_pasted_text(const std::string& text) {
  std::string data = data_folder();
  if (data.empty() || !make_folder(data)) return false;
  if (text.empty()) return unlink((data + "/pasted.txt").c_str()) == 0 || errno == ENOENT;
  return write_whole(data + "/pasted.txt", text);
}
