// Shift-JIS (code page 932) bytes to UTF-8, for the runner's output.
#pragma once

#include <cstddef>
#include <string>

// Bytes that code page 932 does not define, and a lead byte at the very end,
// become U+FFFD. The byte 0x5C is the backslash.
std::string sjis_to_utf8(const char* text, std::size_t length);
inline std::string sjis_to_utf8(const std::string& text) {
  return sjis_to_utf8(text.data(), text.size());
}
