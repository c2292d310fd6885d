// The JIS 106-key keyboard as data.
//
// Sections:
//   1. The keys: start values of every key code, and the run-time table
//   2. The special keys: rectangles, legends and drawing routines
//   3. The practice keys and the row groups
//   4. Lookups
#include "keyboard/key_tables.h"

#include <array>

#include "keyboard/render.h"
#include "platform/sjis.h"
#include "resources/ids.h"

// ---------------------------------------------------------------------------
// 1. The keys
// ---------------------------------------------------------------------------

namespace {

struct listed_key {
  int code;
  key_info info;
};

// An ordinary key: one key wide, its four legends, labelled at the start.
constexpr key_info key(short column, short row, const char* shifted_char, const char* plain_char,
                       const char* shifted_kana, const char* plain_kana, short finger) {
  return {column, row, shifted_char, plain_char, shifted_kana, plain_kana, finger, label_flag};
}

// A key drawn from its special_key_table entry; its legends live there.
constexpr key_info special(short index, short finger, short flags) {
  return {COLUMN_SPECIAL, index, nullptr, nullptr, nullptr, nullptr, finger, flags};
}

constexpr key_info no_key = {COLUMN_NONE, 0, nullptr, nullptr, nullptr, nullptr, 0, 0};

// Every code that has a key. The second codes of CapsLock (240), カタカナ/ひらがな
// (242) and 半角/全角 (244) reach the same special entries as the first codes but
// govern no legends, so they start unlabelled and without a finger.
constexpr listed_key listed_keys[] = {
    {8, special(0, 9, label_flag)},   // Back space
    {9, special(1, 4, label_flag)},   // Tab
    {13, special(2, 0, 0)},           // Enter
    {16, special(3, 4, label_flag)},  // Shift
    {17, special(4, 4, label_flag)},  // Ctrl
    {18, special(5, 4, label_flag)},  // Alt
    {20, special(6, 4, label_flag)},  // CapsLock (英数)
    {28, special(7, 5, label_flag)},  // 変換
    {29, special(8, 0, label_flag)},  // 無変換
    {32, special(9, 0, 0)},           // Space
    {48, key(40, 0, SJ(""), SJ("0"), SJ("を"), SJ("わ"), 9)},
    {49, key(4, 0, SJ("!"), SJ("1"), SJ(""), SJ("ぬ"), 4)},
    {50, key(8, 0, SJ("\""), SJ("2"), SJ(""), SJ("ふ"), 3)},
    {51, key(12, 0, SJ("#"), SJ("3"), SJ("ぁ"), SJ("あ"), 2)},
    {52, key(16, 0, SJ("$"), SJ("4"), SJ("ぅ"), SJ("う"), 1)},
    {53, key(20, 0, SJ("%"), SJ("5"), SJ("ぇ"), SJ("え"), 1)},
    {54, key(24, 0, SJ("&"), SJ("6"), SJ("ぉ"), SJ("お"), 6)},
    {55, key(28, 0, SJ("'"), SJ("7"), SJ("ゃ"), SJ("や"), 6)},
    {56, key(32, 0, SJ("("), SJ("8"), SJ("ゅ"), SJ("ゆ"), 7)},
    {57, key(36, 0, SJ(")"), SJ("9"), SJ("ょ"), SJ("よ"), 8)},
    {65, key(7, 2, SJ("A"), SJ(""), SJ(""), SJ("ち"), 4)},
    {66, key(25, 3, SJ("B"), SJ(""), SJ(""), SJ("こ"), 1)},
    {67, key(17, 3, SJ("C"), SJ(""), SJ(""), SJ("そ"), 2)},
    {68, key(15, 2, SJ("D"), SJ(""), SJ(""), SJ("し"), 2)},
    {69, key(14, 1, SJ("E"), SJ(""), SJ("ぃ"), SJ("い"), 2)},
    {70, key(19, 2, SJ("F"), SJ(""), SJ(""), SJ("は"), 1)},
    {71, key(23, 2, SJ("G"), SJ(""), SJ(""), SJ("き"), 1)},
    {72, key(27, 2, SJ("H"), SJ(""), SJ(""), SJ("く"), 6)},
    {73, key(34, 1, SJ("I"), SJ(""), SJ(""), SJ("に"), 7)},
    {74, key(31, 2, SJ("J"), SJ(""), SJ(""), SJ("ま"), 6)},
    {75, key(35, 2, SJ("K"), SJ(""), SJ(""), SJ("の"), 7)},
    {76, key(39, 2, SJ("L"), SJ(""), SJ(""), SJ("り"), 8)},
    {77, key(33, 3, SJ("M"), SJ(""), SJ(""), SJ("も"), 6)},
    {78, key(29, 3, SJ("N"), SJ(""), SJ(""), SJ("み"), 6)},
    {79, key(38, 1, SJ("O"), SJ(""), SJ(""), SJ("ら"), 8)},
    {80, key(42, 1, SJ("P"), SJ(""), SJ("『"), SJ("せ"), 9)},
    {81, key(6, 1, SJ("Q"), SJ(""), SJ(""), SJ("た"), 4)},
    {82, key(18, 1, SJ("R"), SJ(""), SJ(""), SJ("す"), 1)},
    {83, key(11, 2, SJ("S"), SJ(""), SJ(""), SJ("と"), 3)},
    {84, key(22, 1, SJ("T"), SJ(""), SJ(""), SJ("か"), 1)},
    {85, key(30, 1, SJ("U"), SJ(""), SJ(""), SJ("な"), 6)},
    {86, key(21, 3, SJ("V"), SJ(""), SJ(""), SJ("ひ"), 1)},
    {87, key(10, 1, SJ("W"), SJ(""), SJ(""), SJ("て"), 3)},
    {88, key(13, 3, SJ("X"), SJ(""), SJ(""), SJ("さ"), 3)},
    {89, key(26, 1, SJ("Y"), SJ(""), SJ(""), SJ("ん"), 6)},
    {90, key(9, 3, SJ("Z"), SJ(""), SJ("っ"), SJ("つ"), 4)},
    {186, key(47, 2, SJ("*"), SJ(":"), SJ("ケ"), SJ("け"), 9)},
    {187, key(43, 2, SJ("+"), SJ(";"), SJ("』"), SJ("れ"), 9)},
    {188, key(37, 3, SJ("<"), SJ(","), SJ("、"), SJ("ね"), 7)},
    {189, key(44, 0, SJ("="), SJ("-"), SJ("￡"), SJ("ほ"), 9)},
    {190, key(41, 3, SJ(">"), SJ("."), SJ("。"), SJ("る"), 8)},
    {191, key(45, 3, SJ("?"), SJ("/"), SJ("・"), SJ("め"), 9)},
    {192, key(46, 1, SJ("`"), SJ("@"), SJ("￠"), SJ("゛"), 9)},
    {219, key(50, 1, SJ("{"), SJ("["), SJ("「"), SJ("゜"), 9)},
    {220, special(12, 9, label_flag)},  // yen key
    {221, key(51, 2, SJ("}"), SJ("]"), SJ("」"), SJ("む"), 9)},
    {222, key(48, 0, SJ("~"), SJ("^"), SJ("々"), SJ("へ"), 9)},
    {226, key(49, 3, SJ("_"), SJ("\\"), SJ("｜"), SJ("ろ"), 9)},
    {240, special(6, 0, 0)},            // 英数, second code of CapsLock
    {241, special(10, 4, label_flag)},  // カタカナ/ひらがな
    {242, special(10, 0, 0)},           // ひらがな, its second code
    {243, special(11, 4, label_flag)},  // 半角/全角
    {244, special(11, 0, 0)},           // 全角, its second code
};

constexpr std::array<key_info, KEY_TABLE_SIZE> expand_keys() {
  std::array<key_info, KEY_TABLE_SIZE> table{};
  for (auto& entry : table) entry = no_key;
  for (const auto& listed : listed_keys) table[listed.code] = listed.info;
  return table;
}

// The start values; reset_key_flags restores the flags from here.
constexpr std::array<key_info, KEY_TABLE_SIZE> start_keys = expand_keys();

}  // namespace

// The run-time table is a copy of the start values made at compile time (the
// flags change while the program runs), so it is valid before any code runs.
#define ZV_KEYS4(i) start_keys[i], start_keys[i + 1], start_keys[i + 2], start_keys[i + 3]
#define ZV_KEYS16(i) ZV_KEYS4(i), ZV_KEYS4(i + 4), ZV_KEYS4(i + 8), ZV_KEYS4(i + 12)
#define ZV_KEYS64(i) ZV_KEYS16(i), ZV_KEYS16(i + 16), ZV_KEYS16(i + 32), ZV_KEYS16(i + 48)
constinit key_info key_table[KEY_TABLE_SIZE] = {
    ZV_KEYS64(0),  ZV_KEYS64(64), ZV_KEYS64(128), ZV_KEYS16(192),  ZV_KEYS16(208),  ZV_KEYS16(224),
    ZV_KEYS4(240), ZV_KEYS4(244), ZV_KEYS4(248),  start_keys[252], start_keys[253], start_keys[254],
};
#undef ZV_KEYS64
#undef ZV_KEYS16
#undef ZV_KEYS4

// ---------------------------------------------------------------------------
// 2. The special keys
// ---------------------------------------------------------------------------

namespace {

constexpr int SMALL_ALPHA = 1;
constexpr int SMALL_KANA = 2;
constexpr special_label no_label = {0, 0, 0, nullptr};

// A key of one or two rectangles of the same size.
constexpr special_key boxed(short code, short column, short row, short width, special_label first,
                            special_label second) {
  return {code, 1, {{column, row}, {0, 0}}, width, 1, {first, second}, nullptr};
}

constexpr special_key boxed_twice(short code, short column, short row, short column2, short width,
                                  special_label label) {
  return {code, 2, {{column, row}, {column2, row}}, width, 1, {label, no_label}, nullptr};
}

// A key whose shape its own routine draws.
constexpr special_key drawn(short code, void (*routine)(HDC, const keyboard_geometry&, int)) {
  return {code, 0, {{0, 0}, {0, 0}}, 0, 0, {no_label, no_label}, routine};
}

}  // namespace

const special_key special_key_table[SPECIAL_KEY_COUNT] = {
    boxed(8, 56, 0, 4, {8, 10, SMALL_ALPHA, SJ("Back")}, {8, 2, SMALL_ALPHA, SJ("space")}),
    boxed(9, 0, 1, 6, {5, 3, SMALL_ALPHA, SJ("Tab")}, no_label),
    drawn(13, draw_enter_key_in),
    drawn(16, draw_shift_keys_in),
    boxed_twice(17, 0, 4, 54, 6, {5, 3, SMALL_ALPHA, SJ("Ctrl")}),
    boxed_twice(18, 10, 4, 44, 6, {5, 3, SMALL_ALPHA, SJ("Alt")}),
    boxed(20, 0, 2, 7, {5, 10, SMALL_ALPHA, SJ("CapsLock")}, {5, 2, SMALL_KANA, SJ("英数")}),
    boxed(28, 31, 4, 7, {10, 10, SMALL_KANA, SJ("前候補")}, {10, 2, SMALL_KANA, SJ("変換(次候補)")}),
    boxed(29, 16, 4, 7, {5, 3, SMALL_KANA, SJ("無変換")}, no_label),
    boxed(32, 23, 4, 8, no_label, no_label),
    boxed(241, 38, 4, 6, {10, 10, SMALL_KANA, SJ("カタカナ")}, {10, 2, SMALL_KANA, SJ("ひらがな")}),
    boxed(243, 0, 0, 4, {5, 10, SMALL_KANA, SJ("半角/")}, {5, 2, SMALL_KANA, SJ("全角")}),
    // The byte 0x5C is the yen sign of the single-byte set; the kana font
    // draws it as ¥.
    boxed(220, 52, 0, 4, {5, 10, SMALL_KANA, SJ("| ￢")}, {5, 2, SMALL_KANA, SJ("\\ ー")}),
};

// ---------------------------------------------------------------------------
// 3. The practice keys and the row groups
// ---------------------------------------------------------------------------

// "ASDFGHJKL;:]QWERTYUIOP@[ZXCVBNM,./_1234567890-^" and the byte 0x5C.
const char practice_keys[PRACTICE_KEY_COUNT] = {
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', ':', ']',        // home row
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '@', '[',        // upper row
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/', '_',             // lower row
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '^', '\\',  // number row
};

const short practice_key_codes[PRACTICE_KEY_COUNT] = {
    65, 83, 68, 70, 71, 72, 74, 75,  76,  187, 186, 221,       // home row
    81, 87, 69, 82, 84, 89, 85, 73,  79,  80,  192, 219,       // upper row
    90, 88, 67, 86, 66, 78, 77, 188, 190, 191, 226,            // lower row
    49, 50, 51, 52, 53, 54, 55, 56,  57,  48,  189, 222, 220,  // number row
};

const finger_colour finger_colours[COLOURED_FINGER_COUNT] = {
    {1, 0x008080C0}, {2, 0x0080C040}, {3, 0x00FF8080}, {4, 0x00808000},
    {6, 0x008080FF}, {7, 0x00C0C000}, {8, 0x00C080C0}, {9, 0x008040C0},
};

namespace {

// Each bit of a row mask names one run of the practice order.
struct row_group {
  int bit;
  int first;  // index into practice_key_codes
  int end;
};

constexpr row_group row_groups[] = {
    {ROW_NUMBER, 35, 48},
    {ROW_UPPER, 12, 24},
    {ROW_HOME, 0, 12},
    {ROW_LOWER, 24, 35},
};

// ---------------------------------------------------------------------------
// 4. Lookups
// ---------------------------------------------------------------------------

// The special keys that light up when pressed and can be restored.
constexpr int highlightable_specials[] = {8, 9, 13, 16, 32, 220};

// Punctuation keys whose code is not their character.
struct key_character {
  int code;
  char character;
};

constexpr key_character key_characters[] = {
    {186, ':'}, {187, ';'}, {188, ','},  {189, '-'}, {190, '.'}, {191, '/'},
    {192, '@'}, {219, '['}, {220, '\\'}, {221, ']'}, {222, '^'}, {226, '_'},
};

// What practice_index answers for a key outside the practice set: the "."
// key, so that a stray key shows as "." wherever a typed key is displayed.
constexpr int NO_PRACTICE_INDEX = 32;

}  // namespace

int shift_of_other_hand(int code) {
  return key_of(code).finger <= 4 ? static_cast<int>(VK_RSHIFT) : static_cast<int>(VK_LSHIFT);
}

int held_shift_for(int code) {
  if (GetKeyState(static_cast<int>(VK_LSHIFT)) < 0) return static_cast<int>(VK_LSHIFT);
  if (GetKeyState(static_cast<int>(VK_RSHIFT)) < 0) return static_cast<int>(VK_RSHIFT);
  return shift_of_other_hand(code);
}

bool is_side_shift(int code) {
  return code == static_cast<int>(VK_LSHIFT) || code == static_cast<int>(VK_RSHIFT);
}

key_info& key_of(int code) {
  // Handed out afresh each time, so that a caller's flag change on it never
  // makes a missing key look like a key.
  static key_info scratch;
  if (code >= 0 && code < KEY_TABLE_SIZE) return key_table[code];
  scratch = no_key;
  return scratch;
}

bool is_highlightable_special(int code) {
  for (int special_code : highlightable_specials) {
    if (special_code == code) return true;
  }
  return false;
}

char practice_char(int index) {
  return practice_keys[index];
}

int practice_vk(int index) {
  return practice_key_codes[index];
}

int practice_index(int code) {
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (practice_key_codes[i] == code) return i;
  }
  return NO_PRACTICE_INDEX;
}

char vk_to_char(int code) {
  for (const auto& entry : key_characters) {
    if (entry.code == code) return entry.character;
  }
  return static_cast<char>(code & 0xFF);
}

// The yen key is drawn from its special entry, whose legends are a picture
// of two characters; what Shift gives there is "|".
char shifted_char_of(int code) {
  if (code == 220) return '|';
  const char* legend = key_of(code).shifted_char;
  return legend != nullptr && key_of(code).column >= 0 ? legend[0] : 0;
}

int char_to_vk(char c) {
  if (c == ' ') return KEY_SPACE;
  for (int i = 0; i < PRACTICE_KEY_COUNT; ++i) {
    if (vk_to_char(practice_key_codes[i]) == c) return practice_key_codes[i];
  }
  return 0;
}

void set_row_labels(int row_mask) {
  for (const auto& group : row_groups) {
    const bool shown = (row_mask & group.bit) != 0;
    for (int i = group.first; i < group.end; ++i) {
      key_info& entry = key_table[practice_key_codes[i]];
      entry.flags = static_cast<short>(shown ? entry.flags | label_flag : entry.flags & ~label_flag);
    }
  }
}

void reset_key_flags() {
  for (int code = 0; code < KEY_TABLE_SIZE; ++code) key_table[code].flags = start_keys[code].flags;
}
