// Writing a file of the user's whole before it takes the place of the old
// one, for files too large to hold in memory (the records' export): a
// killed or failed write never leaves the old file half overwritten, and a
// file the user may not write is never replaced.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

// Whether the user may write the file: it is the user's own and its owner
// may write it. A rename over it would go through either way, and give the
// user someone else's file or one its owner made read-only.
bool user_may_write(const struct stat& info);

// The name of a writer's temporary beside `path`, as mkstemp takes it: the
// file's name, ".zorvanta-" and six X, which mkstemp makes letters or
// digits. The mark sets a temporary of ours apart from a file of the user's
// whose name only adds a dot and six letters ("runs.csv.backup"): what a
// writer takes for a killed writer's leftover it removes.
std::string temporary_template(const std::string& path);
// Whether `name` is a temporary file of a writer of `file`, as
// temporary_template names one.
bool is_temporary_of(const std::string& name, const std::string& file);

// The system's text for an errno value, in English whatever the locale.
std::string error_text(int error_number);

// An exclusive lock (flock) on the descriptor, waited for two seconds at
// most: a file system whose locks hang must not freeze the program. False
// when it was not had.
bool lock_with_patience(int fd);

class file_replacement {
 public:
  file_replacement() = default;
  ~file_replacement();  // abandons a replacement not finished
  file_replacement(const file_replacement&) = delete;
  file_replacement& operator=(const file_replacement&) = delete;

  // Prepares to write `path`. A symbolic link is followed to the file it
  // names, so that the link stays a link. Anything but a plain file (a
  // device, a pipe, a folder) and a file the user may not write is
  // refused and left as it is. The temporaries that killed writers of the
  // file left beside it are removed. "" when ready, else the reason, in
  // English.
  std::string begin(const std::string& path);
  // Where the new contents go, once begin succeeded.
  std::FILE* stream() const { return stream_; }
  // Puts the new contents in place: renamed over the old file, or written
  // into it when it has other hard links, which a rename would part from
  // this name. "" when done, else the reason; the temporary is gone either
  // way.
  std::string finish();
  // Leaves the old file as it is.
  void abandon();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool in_place_ = false;
};
