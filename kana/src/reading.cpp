// Bringing a reading to the symbols an input method types.
#include "kana/reading.h"

#include "platform/sjis.h"

bool kana_text_to_sjis(std::string_view utf8, std::string& sjis) {
  constexpr std::string_view hiragana_vu = "\xE3\x82\x94", katakana_vu = "\xE3\x83\xB4";  // ゔ, ヴ
  std::string text(utf8);
  for (std::size_t at = text.find(hiragana_vu); at != std::string::npos; at = text.find(hiragana_vu, at))
    text.replace(at, hiragana_vu.size(), katakana_vu);
  return zv_sjis::utf8_to_sjis(text, sjis);
}

// ヴ has no hiragana in the code page, so kana input splits the katakana.
const voiced_kana voiced_kana_table[2] = {
    {SJ("がぎぐげござじずぜぞだぢづでどばびぶべぼヴ"), SJ("かきくけこさしすせそたちつてとはひふへほう"),
     SJ("゛")},
    {SJ("ぱぴぷぺぽ"), SJ("はひふへほ"), SJ("゜")},
};

namespace {

// Katakana ァ (0x8340) to ン (0x8393) and hiragana ぁ (0x829F) to ん (0x82F1)
// run in the same order; the katakana skip the byte 0x7F.
constexpr sjis_char FIRST_KATAKANA = 0x8340;
constexpr sjis_char LAST_KATAKANA = 0x8393;
constexpr sjis_char KATAKANA_GAP = 0x837F;
constexpr sjis_char FIRST_HIRAGANA = 0x829F;

bool is_blank(sjis_char c) {
  return c == ' ' || c == 0x8140;  // the ideographic space
}

// The unvoiced kana and the mark of a voiced kana; false for any other.
bool split_voiced(sjis_char c, sjis_char& unvoiced, sjis_char& mark) {
  for (const voiced_kana& row : voiced_kana_table) {
    std::vector<sjis_char> voiced = sjis_chars(row.voiced);
    std::vector<sjis_char> plain = sjis_chars(row.unvoiced);
    for (std::size_t i = 0; i < voiced.size() && i < plain.size(); ++i) {
      if (voiced[i] == c) {
        unvoiced = plain[i];
        mark = sjis_chars(row.mark)[0];
        return true;
      }
    }
  }
  return false;
}

}  // namespace

sjis_char to_hiragana(sjis_char c) {
  if (c < FIRST_KATAKANA || c > LAST_KATAKANA || c == KATAKANA_GAP) return c;
  int index = c - FIRST_KATAKANA - (c > KATAKANA_GAP ? 1 : 0);
  return static_cast<sjis_char>(FIRST_HIRAGANA + index);
}

std::vector<reading_symbol> typing_symbols(input_mode mode, const char* reading) {
  std::vector<reading_symbol> symbols;
  for (sjis_char c : sjis_chars(reading)) {
    if (is_blank(c)) continue;
    c = to_hiragana(c);
    sjis_char unvoiced = 0, mark = 0;
    if (mode == input_mode::kana && split_voiced(c, unvoiced, mark)) {
      symbols.push_back({unvoiced, 0});
      symbols.push_back({mark, 1});
    } else {
      symbols.push_back({c, 1});
    }
  }
  return symbols;
}

std::vector<sjis_char> reading_kana(const char* reading) {
  std::vector<sjis_char> kana;
  for (sjis_char c : sjis_chars(reading)) {
    if (!is_blank(c)) kana.push_back(to_hiragana(c));
  }
  return kana;
}

int reading_length(const char* reading) {
  int n = 0;
  for (sjis_char c : sjis_chars(reading)) n += is_blank(c) ? 0 : 1;
  return n;
}
