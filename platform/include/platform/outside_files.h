// Files from outside the program, read as every reader of the platform reads
// them: opened without blocking and without becoming a controlling terminal,
// taken only when they are regular files (not a pipe, a device, a folder or a
// file of /proc or /sys), and read only up to a cap.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

enum class OutsideRead { Ok, Missing, Refused, Failed };
// Whole: a file longer than the cap is refused. Head: its first cap bytes.
enum class OutsideCap { Whole, Head };

// The descriptor of a regular file, or -1 (errno ENOENT when there is
// nothing at the path).
int open_outside_file(const std::string& path, struct stat* info = nullptr);
// `info`, when given, holds what the file was found to be, also when it was
// refused: a regular file refused is one longer than the cap.
OutsideRead read_outside_file(const std::string& path, std::size_t cap, OutsideCap how, std::string& out,
                              struct stat* info = nullptr);
