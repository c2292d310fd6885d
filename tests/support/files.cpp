/*
 * Gives tests scratch folders, whole-file reads and writes, and paths that refuse changes for a
 * while. The two classes change the disk in their constructors and remember what took effect, so
 * that their destructors undo no more than that.
 */
#include "support/files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

temp_dir::temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "zv-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name. On failure
  // path_ stays empty, and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

temp_dir::~temp_dir() {
  const char* keep = std::getenv("ZV_KEEP_TEST_DIRS");
  if (path_.empty() || (keep != nullptr && std::string(keep) == "1")) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write_file(const std::string& path, const std::string& contents) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

locked_path::locked_path(const std::string& path) : path_(path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  mode_ = info.st_mode & 07777;
  if (geteuid() == 0) {
    immutable_ = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
    locked_ = immutable_;
  } else {
    // Clears the three write bits and leaves the rest: 0755 becomes 0555. mode_ keeps the full
    // value for the destructor.
    locked_ = chmod(path.c_str(), mode_ & ~0222u) == 0;
  }
}

locked_path::~locked_path() {
  if (immutable_) {
    if (std::system(("chattr -i '" + path_ + "'").c_str()) != 0)
      std::fprintf(stderr, "cannot unlock %s\n", path_.c_str());
  } else if (locked_) {
    chmod(path_.c_str(), mode_);
  }
}
