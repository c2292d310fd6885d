// The legends of the key table as the characters and kana that keystrokes
// type.
#include "kana/keystrokes.h"

#include <cstring>

#include "keyboard/key_tables.h"

namespace {

constexpr int YEN_KEY = 220;

bool is_lead_byte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

const char* legend(const char* text) {
  return text != nullptr ? text : "";
}

// The yen key is drawn from its special-key entry, whose two legends each
// hold the character and the kana with a blank between: "| ￢" above and
// "\ ー" below. The character is the first byte, the kana what follows the
// blank.
struct split_legend {
  std::string character, kana;
};

split_legend split_special_legend(const char* text) {
  const char* blank = std::strchr(legend(text), ' ');
  if (blank == nullptr) return {legend(text), ""};
  return {std::string(text, blank), blank + 1};
}

// Texts of the yen key's split legends; they live as long as the program.
struct yen_legends {
  split_legend upper, lower;
};

const yen_legends& yen_key_legends() {
  static const yen_legends legends = [] {
    const special_key& entry = special_key_table[key_of(YEN_KEY).row];
    return yen_legends{split_special_legend(entry.labels[0].text),
                       split_special_legend(entry.labels[1].text)};
  }();
  return legends;
}

std::vector<key_legends> collect_legend_keys() {
  std::vector<key_legends> keys;
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    const key_info& key = key_table[code];
    if (key.column >= 0) {
      keys.push_back({code, legend(key.shifted_char), legend(key.plain_char), legend(key.shifted_kana),
                      legend(key.plain_kana)});
    } else if (code == YEN_KEY) {
      const yen_legends& yen = yen_key_legends();
      keys.push_back({code, yen.upper.character.c_str(), yen.lower.character.c_str(), yen.upper.kana.c_str(),
                      yen.lower.kana.c_str()});
    }
  }
  return keys;
}

// A legend of exactly one character, or 0.
sjis_char single_char(const char* text) {
  std::vector<sjis_char> chars = sjis_chars(text);
  return chars.size() == 1 ? chars[0] : 0;
}

// A letter key prints only its capital; unshifted it types the lower case.
char plain_char_of(const key_legends& key) {
  if (key.plain_char[0] != '\0') return static_cast<char>(single_char(key.plain_char));
  char capital = key.shifted_char[0];
  return capital >= 'A' && capital <= 'Z' ? static_cast<char>(capital - 'A' + 'a') : 0;
}

const key_legends* find_key(int key) {
  for (const key_legends& k : legend_keys()) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

}  // namespace

std::vector<sjis_char> sjis_chars(const char* text) {
  std::vector<sjis_char> chars;
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; b[i] != 0; ++i) {
    if (is_lead_byte(b[i]) && b[i + 1] != 0) {
      chars.push_back(static_cast<sjis_char>(b[i] << 8 | b[i + 1]));
      ++i;
    } else {
      chars.push_back(b[i]);
    }
  }
  return chars;
}

void append_sjis_char(std::string& text, sjis_char c) {
  if (c > 0xFF) text += static_cast<char>(c >> 8);
  text += static_cast<char>(c & 0xFF);
}

const std::vector<key_legends>& legend_keys() {
  static const std::vector<key_legends> keys = collect_legend_keys();
  return keys;
}

char keystroke_char(int stroke) {
  const key_legends* key = find_key(keystroke_key(stroke));
  if (key == nullptr) return 0;
  if (!keystroke_shifted(stroke)) return plain_char_of(*key);
  sjis_char c = single_char(key->shifted_char);
  return c < 0x80 ? static_cast<char>(c) : 0;
}

sjis_char keystroke_kana(int stroke) {
  const key_legends* key = find_key(keystroke_key(stroke));
  if (key == nullptr) return 0;
  return single_char(keystroke_shifted(stroke) ? key->shifted_kana : key->plain_kana);
}

int char_keystroke(char c) {
  if (c == 0) return -1;
  for (const key_legends& key : legend_keys()) {
    if (plain_char_of(key) == c) return keystroke(key.key, false);
    if (single_char(key.shifted_char) == static_cast<unsigned char>(c)) return keystroke(key.key, true);
  }
  return -1;
}

int kana_keystroke(sjis_char kana) {
  if (kana == 0) return -1;
  for (const key_legends& key : legend_keys()) {
    if (single_char(key.plain_kana) == kana) return keystroke(key.key, false);
    if (single_char(key.shifted_kana) == kana) return keystroke(key.key, true);
  }
  return -1;
}
