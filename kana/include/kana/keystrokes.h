// Keystrokes and what the key tops print for them.
//
// A keystroke is a key code with the Shift state it was struck in. What it
// types is read off the key table's legends, so the course asks for exactly
// what the keyboard drawing shows: in romaji input the character legends (a
// letter key types its lower-case letter, with Shift its capital), in kana
// input the kana legends (the lower one plain, the upper one with Shift).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SHIFTED = 0x100;

constexpr int keystroke(int key, bool shifted) {
  return key | (shifted ? SHIFTED : 0);
}
constexpr int keystroke_key(int stroke) {
  return stroke & 0xFF;
}
constexpr bool keystroke_shifted(int stroke) {
  return (stroke & SHIFTED) != 0;
}

// One character of a Shift-JIS text: a single byte, or the lead byte in the
// high half and the trail byte in the low half.
using sjis_char = std::uint16_t;

std::vector<sjis_char> sjis_chars(const char* text);
void append_sjis_char(std::string& text, sjis_char c);

// The character a keystroke types in romaji input, 0 when it types none.
char keystroke_char(int stroke);
// The kana (or mark) a keystroke types in kana input, 0 when it types none.
sjis_char keystroke_kana(int stroke);
// The keystroke that types the character or the kana; -1 when none does.
int char_keystroke(char c);
int kana_keystroke(sjis_char kana);

// Every key that prints legends, with the four it prints (Shift-JIS, "" when
// the key top carries none), in key-code order.
struct key_legends {
  int key;
  const char* shifted_char;
  const char* plain_char;
  const char* shifted_kana;
  const char* plain_kana;
};
const std::vector<key_legends>& legend_keys();
