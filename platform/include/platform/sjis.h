// Shift-JIS texts: literals made at compile time, UTF-8 read at run time, and
// the way back to Unicode.
//
// Every text the program shows is held in memory as code page 932 bytes, as
// the drawing code and the byte counts of the lessons expect. The sources are
// UTF-8, so SJ("ステップ") converts its literal while compiling and yields a
// pointer to a zero-terminated Shift-JIS array with static storage. A
// character that code page 932 cannot encode is a compile error. Texts read
// from files in UTF-8 go through utf8_to_sjis, which uses the same table.
// The program's texts go back to Unicode through decode_sjis, the one
// decoder: the drawing, the runner's output and the statistics window use it.
//
// Pitfall: the backslash is the byte 0x5C, which the kana fonts draw as the
// yen sign. Write it as "\\" in the literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sjis_table.h"

namespace zv_sjis {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// One UTF-8 sequence: its code point and its length in bytes. The length is
// 0 when the bytes at i are not a well-formed sequence: a stray continuation
// byte, a sequence cut off by the end, an overlong form, a surrogate, or a
// code point beyond U+10FFFF.
struct Utf8Char {
  std::uint32_t code;
  std::size_t length;
};

constexpr Utf8Char decode_utf8(const char* bytes, std::size_t n, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  std::uint32_t lead = b(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > n) return {0, 0};
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (b(i + k) & 0x3F);
  }
  constexpr std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < smallest[length] || code > 0x10FFFF || surrogate) return {0, 0};
  return {code, length};
}

// The code page 932 form of a code point: ASCII as itself, one byte below
// 0x100, otherwise the lead byte in the high half; -1 when it has none.
constexpr std::int32_t find_sjis(std::uint32_t unicode) {
  if (unicode < 0x80) return static_cast<std::int32_t>(unicode);
  std::size_t lo = 0, hi = sizeof(table) / sizeof(table[0]);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (table[mid].unicode == unicode) return table[mid].sjis;
    if (table[mid].unicode < unicode)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// A literal's character at i as its code page 932 form; a character the code
// page cannot hold stops the compilation here.
constexpr std::int32_t literal_char(const char* bytes, std::size_t n, std::size_t& i) {
  Utf8Char c = decode_utf8(bytes, n, i);
  if (c.length == 0) throw "the literal is not well-formed UTF-8";
  std::int32_t code = find_sjis(c.code);
  if (code < 0) throw "character has no Shift-JIS form";
  i += c.length;
  return code;
}

// Number of Shift-JIS bytes, terminator included.
template <Utf8Literal S>
constexpr std::size_t encoded_size() {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes);)
    n += literal_char(S.bytes, sizeof(S.bytes) - 1, i) < 0x100 ? 1 : 2;
  return n + 1;
}

template <Utf8Literal S>
constexpr std::array<char, encoded_size<S>()> encode() {
  std::array<char, encoded_size<S>()> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
    std::int32_t code = literal_char(S.bytes, sizeof(S.bytes) - 1, i);
    if (code >= 0x100) out[o++] = static_cast<char>(code >> 8);
    out[o++] = static_cast<char>(code & 0xFF);
  }
  out[o] = 0;
  return out;
}

template <Utf8Literal S>
inline constexpr auto literal = encode<S>();

// Run-time conversion of texts read from files.

// Whether the bytes are well-formed UTF-8 throughout (ASCII is).
bool is_utf8(std::string_view bytes);
// The bytes without a leading UTF-8 byte-order mark.
std::string_view without_utf8_bom(std::string_view bytes);
// Appends the code page 932 form of a UTF-8 text to out. Returns false at the
// first character that is not well-formed UTF-8 or that the code page cannot
// hold; out then ends with the characters before it.
bool utf8_to_sjis(std::string_view utf8, std::string& out);

// Code page 932 back to Unicode, over the same table. Where several code
// points share one byte pair, the code page's own reading wins: the
// full-width forms (～ ∥ － ￠ ￡ ￢), the table's last. The byte 0x5C is the
// backslash; fonts that draw it as the yen sign are the drawing's concern.

// One character: its code point and its length in bytes.
struct SjisChar {
  char16_t code;
  std::size_t length;
};
// The character at bytes[i] (i < n). A byte or byte pair the code page does
// not define is U+FFFD; so is a lead byte without a trail byte after it,
// which then takes only its own byte, and the next is read afresh.
SjisChar decode_sjis(const char* bytes, std::size_t n, std::size_t i);
// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
void append_utf8(std::string& out, char16_t c);
// The whole text in UTF-8; a zero byte stays a zero byte.
std::string sjis_to_utf8(std::string_view sjis);

}  // namespace zv_sjis

// A Shift-JIS literal: const char*, zero-terminated, usable in constant tables.
#define SJ(text) (::zv_sjis::literal<text>.data())
// Its length in bytes, without the terminator.
#define SJ_LEN(text) (static_cast<int>(::zv_sjis::literal<text>.size()) - 1)
