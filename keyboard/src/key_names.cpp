// The name of each key, as the statistics and the exports show it: the
// unshifted legend of a character key, the printed name of the others.
#include <cstdio>

#include "keyboard/key_tables.h"
#include "platform/sjis.h"

// Pairs key codes with display names and turns a code into its name by a linear scan from the top.
// The first match wins, so the rows need no order, but a second row for a code would never be
// reached. Codes 160 and 161 have names here though the keyboard's own table lists no key for
// them.
const key_name_entry key_names[] = {
    {8, "Backspace"},
    {9, "Tab"},
    {13, "Enter"},
    {16, "Shift"},
    {17, "Ctrl"},
    {18, "Alt"},
    {20, "CapsLock"},
    {28, SJ("変換")},
    {29, SJ("無変換")},
    {32, "Space"},
    {48, "0"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {65, "A"},
    {66, "B"},
    {67, "C"},
    {68, "D"},
    {69, "E"},
    {70, "F"},
    {71, "G"},
    {72, "H"},
    {73, "I"},
    {74, "J"},
    {75, "K"},
    {76, "L"},
    {77, "M"},
    {78, "N"},
    {79, "O"},
    {80, "P"},
    {81, "Q"},
    {82, "R"},
    {83, "S"},
    {84, "T"},
    {85, "U"},
    {86, "V"},
    {87, "W"},
    {88, "X"},
    {89, "Y"},
    {90, "Z"},
    {160, SJ("左Shift")},
    {161, SJ("右Shift")},
    {186, ":"},
    {187, ";"},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "@"},
    {219, "["},
    {220, SJ("￥")},
    {221, "]"},
    {222, "^"},
    {226, SJ("＼")},
    {240, SJ("英数")},
    {241, SJ("カタカナ/ひらがな")},
    {242, SJ("ひらがな")},
    {243, SJ("半角/全角")},
    {244, SJ("全角")},
};
// Follows the table's length, so a new row needs no change here.
const int key_name_count = sizeof(key_names) / sizeof(key_names[0]);

std::string key_name(int code) {
  for (const key_name_entry& entry : key_names) {
    if (entry.code == code) return entry.name;
  }
  // A code without a row still gets a distinct name: 200 gives "vk200". The longest int,
  // -2147483648, takes 14 bytes with the prefix and the closing zero, so 16 hold every code.
  char name[16];
  std::snprintf(name, sizeof name, "vk%d", code);
  return name;
}
