// A text file of one's own: UTF-8 (a byte-order mark is fine) or Shift-JIS,
// told apart by the bytes themselves. The file is read as the platform reads
// every file from outside: a pipe, a device or a folder at the path is not
// waited on, and nothing past the cap is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t MAX_TEXT_FILE_BYTES = 1024 * 1024;

enum class text_file_problem { none, missing, too_big, not_plain_file, not_text, unreadable };

struct text_file {
  text_file_problem problem = text_file_problem::none;
  std::string utf8;  // lines end in LF
};

text_file read_text_file(const std::string& path);

// The bytes as UTF-8 text with LF line ends: UTF-8 as it is, Shift-JIS
// converted. False when they are neither, or hold a zero byte or a control
// character that no text has.
bool decode_text(std::string_view bytes, std::string& utf8);

// What the learner is told when a file is not taken (UTF-8): one message
// that says what a usable file is, and why this one is not.
std::string text_file_message(text_file_problem problem);
