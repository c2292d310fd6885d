// Run-time UTF-8 to Shift-JIS, over the same table and decoder as the
// compile-time literals, so that a text read from a file and the same text
// written in a source give the same bytes.
#include "platform/sjis.h"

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

}  // namespace zv_sjis
