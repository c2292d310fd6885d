/*
 * Turns code page 932 text into UTF-8 through a reverse table of 65536 slots, built on the first
 * call and kept for the rest of the run. A one-byte character is looked up by its own value, a
 * two-byte one by lead byte times 256 plus trail byte. Bytes without an entry come out as U+FFFD,
 * so the conversion never stops on bad text.
 */
#include "tools/cp932.h"

#include <cstdint>
#include <vector>

#include "platform/sjis_table.h"

namespace {

// Code page 932 bytes to Unicode, the inverse of the table the SJ() literals
// are made from. The first code point listed for a byte sequence wins.
const std::vector<std::uint16_t>& cp932_to_unicode() {
  static const std::vector<std::uint16_t> inverse = [] {
    std::vector<std::uint16_t> v(0x10000, 0);
    for (const auto& pair : zv_sjis::table) {
      if (v[pair.sjis] == 0) v[pair.sjis] = pair.unicode;
    }
    return v;
  }();
  return inverse;
}

// Three bytes are enough because the table holds 16-bit code points: U+3042 becomes E3 81 82.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_lead_byte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

std::string sjis_to_utf8(const char* text, std::size_t length) {
  const auto& inverse = cp932_to_unicode();
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t c;
    if (b < 0x80) {
      c = b;
    } else if (is_lead_byte(b) && i + 1 < length) {
      c = inverse[(b << 8) | static_cast<unsigned char>(text[++i])];
    } else {
      c = inverse[b];
    }
    // Zero marks an empty slot of the table, so only a real NUL byte may keep it.
    if (c == 0 && b != 0) c = 0xFFFD;
    append_utf8(out, c);
  }
  return out;
}
