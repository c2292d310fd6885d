/*
 * Splits UTF-8 into code points with their byte positions, and encodes a code point back into
 * bytes.
 */
#include "characters.h"

#include "platform/sjis.h"

namespace phrase_chars {

std::vector<utf8_char> chars_of(std::string_view text) {
  std::vector<utf8_char> out;
  for (std::size_t i = 0; i < text.size();) {
    zv_sjis::Utf8Char c = zv_sjis::decode_utf8(text.data(), text.size(), i);
    // A malformed byte decodes with length 0; stepping by 1 keeps the loop from standing still.
    std::size_t n = c.length == 0 ? 1 : c.length;
    out.push_back({c.length == 0 ? 0xFFFDu : c.code, i, n});
    i += n;
  }
  return out;
}

void append_code_point(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // The count of continuation bytes: U+3042 gives 2, hence E3 81 82.
  int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  constexpr unsigned char lead[4] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(lead[tail] | (c >> (6 * tail)));
  for (int k = tail - 1; k >= 0; --k) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
}

}  // namespace phrase_chars
