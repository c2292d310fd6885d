// Files and temporary folders for tests.
#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes (kept when ZV_KEEP_TEST_DIRS=1, for a look).
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Reads a whole file; "" when it cannot be read.
std::string read_file(const std::string& path);
// Writes a whole file, making its folder if needed; false on failure.
bool write_file(const std::string& path, const std::string& contents);

// A folder or file no one may change: immutable for root (whom permissions
// do not stop), read-only for anyone else. Put back as it was at the end.
// locked() is false when the file system cannot do it (the test then skips).
class locked_path {
 public:
  explicit locked_path(const std::string& path);
  ~locked_path();
  locked_path(const locked_path&) = delete;
  locked_path& operator=(const locked_path&) = delete;
  bool locked() const { return locked_; }

 private:
  std::string path_;
  unsigned mode_ = 0;
  bool immutable_ = false;
  bool locked_ = false;
};
