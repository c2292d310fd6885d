// Shift-JIS text literals made at compile time.
//
// Every text the program shows is held in memory as code page 932 bytes, as
// the drawing code and the byte counts of the lessons expect. The sources are
// UTF-8, so SJ("ステップ") converts its literal while compiling and yields a
// pointer to a zero-terminated Shift-JIS array with static storage. A
// character that code page 932 cannot encode is a compile error.
//
// Pitfall: the backslash is the byte 0x5C, which the kana fonts draw as the
// yen sign. Write it as "\\" in the literal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/sjis_table.h"

namespace zv_sjis {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// Decodes one UTF-8 sequence at bytes[i]; advances i.
constexpr std::uint32_t decode_utf8(const char* bytes, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  std::uint32_t c = b(i);
  if (c < 0x80) { i += 1; return c; }
  if ((c & 0xE0) == 0xC0) { std::uint32_t r = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F); i += 2; return r; }
  if ((c & 0xF0) == 0xE0) {
    std::uint32_t r = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return r;
  }
  throw "characters outside the Basic Multilingual Plane have no Shift-JIS form";
}

constexpr std::uint16_t lookup(std::uint32_t unicode) {
  std::size_t lo = 0, hi = sizeof(table) / sizeof(table[0]);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (table[mid].unicode == unicode) return table[mid].sjis;
    if (table[mid].unicode < unicode) lo = mid + 1; else hi = mid;
  }
  throw "character has no Shift-JIS form";
}

// Number of Shift-JIS bytes, terminator included.
template <Utf8Literal S>
constexpr std::size_t encoded_size() {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
    std::uint32_t c = decode_utf8(S.bytes, i);
    n += (c < 0x80 || lookup(c) < 0x100) ? 1 : 2;
  }
  return n + 1;
}

template <Utf8Literal S>
constexpr std::array<char, encoded_size<S>()> encode() {
  std::array<char, encoded_size<S>()> out{};
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
    std::uint32_t c = decode_utf8(S.bytes, i);
    if (c < 0x80) { out[o++] = static_cast<char>(c); continue; }
    std::uint16_t code = lookup(c);
    if (code >= 0x100) out[o++] = static_cast<char>(code >> 8);
    out[o++] = static_cast<char>(code & 0xFF);
  }
  out[o] = 0;
  return out;
}

template <Utf8Literal S>
inline constexpr auto literal = encode<S>();

}  // namespace zv_sjis

// A Shift-JIS literal: const char*, zero-terminated, usable in constant tables.
#define SJ(text) (::zv_sjis::literal<text>.data())
// Its length in bytes, without the terminator.
#define SJ_LEN(text) (static_cast<int>(::zv_sjis::literal<text>.size()) - 1)
