// Run-time UTF-8 to Shift-JIS, over the same table and decoder as the
// compile-time literals, so that a text read from a file and the same text
// written in a source give the same bytes; and Shift-JIS back to Unicode.
#include "platform/sjis.h"

#include <vector>

namespace zv_sjis {

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    Utf8Char c = decode_utf8(bytes.data(), bytes.size(), i);
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

std::string_view without_utf8_bom(std::string_view bytes) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  return bytes.substr(0, bom.size()) == bom ? bytes.substr(bom.size()) : bytes;
}

bool utf8_to_sjis(std::string_view utf8, std::string& out) {
  for (std::size_t i = 0; i < utf8.size();) {
    Utf8Char c = decode_utf8(utf8.data(), utf8.size(), i);
    std::int32_t code = c.length == 0 ? -1 : find_sjis(c.code);
    if (code < 0) return false;
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += c.length;
  }
  return true;
}

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

// The inverse of the table, indexed by the byte or byte pair (0 where the
// code page defines nothing). The table is sorted by code point, so the
// last entry of a byte pair is its highest code point, the full-width form
// that the code page itself reads.
const std::vector<char16_t>& inverse_table() {
  static const std::vector<char16_t> inverse = [] {
    std::vector<char16_t> v(0x10000, 0);
    for (const Pair& pair : table) v[pair.sjis] = pair.unicode;
    return v;
  }();
  return inverse;
}

bool is_lead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool is_trail(unsigned char b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace

SjisChar decode_sjis(const char* bytes, std::size_t n, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = b(i);
  if (lead < 0x80) return {lead, 1};
  const std::vector<char16_t>& inverse = inverse_table();
  if (is_lead(lead)) {
    if (i + 1 >= n || !is_trail(b(i + 1))) return {REPLACEMENT, 1};
    char16_t code = inverse[static_cast<std::size_t>(lead << 8 | b(i + 1))];
    return {code != 0 ? code : REPLACEMENT, 2};
  }
  char16_t code = inverse[lead];
  return {code != 0 ? code : REPLACEMENT, 1};
}

void append_utf8(std::string& out, char16_t c) {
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

std::string sjis_to_utf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (std::size_t i = 0; i < sjis.size();) {
    SjisChar c = decode_sjis(sjis.data(), sjis.size(), i);
    append_utf8(out, c.code);
    i += c.length;
  }
  return out;
}

}  // namespace zv_sjis
