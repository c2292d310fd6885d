// The characters of a UTF-8 text and the kinds the phrases tell apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phrase_chars {

// A code point and where its bytes stand; a malformed byte is a character
// of its own, U+FFFD, which no code page holds.
struct utf8_char {
  std::uint32_t code;
  std::size_t at, length;
};

std::vector<utf8_char> chars_of(std::string_view text);
void append_code_point(std::string& out, std::uint32_t c);

inline bool is_blank(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}

inline bool is_digit(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
}

inline bool is_latin(std::uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xFF21 && c <= 0xFF3A) ||
         (c >= 0xFF41 && c <= 0xFF5A);
}

// The unified ideographs, their extension A, and the repeat mark 々.
inline bool is_kanji(std::uint32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005;
}

inline bool is_hiragana(std::uint32_t c) {
  return c >= 0x3041 && c <= 0x309F;
}

inline bool is_katakana(std::uint32_t c) {
  return c >= 0x30A1 && c <= 0x30FF;
}

}  // namespace phrase_chars
