// The JIS keyboard: where each key sits on the drawing, its four legends,
// its finger and its run-time flags; the special keys; the 48 practice keys.
#pragma once

#include <string>

#include "platform/win.h"
#include "screen/metrics.h"

constexpr int label_flag = 1;
constexpr int pressed_flag = 2;
constexpr int hand_flag = 4;

constexpr int COLUMN_NONE = -1;     // the code has no key on the drawing
constexpr int COLUMN_SPECIAL = -2;  // drawn from special_key_table

struct key_info {
  short column;              // quarter-key units, or COLUMN_NONE / COLUMN_SPECIAL
  short row;                 // 0..4, or the special_key_table index
  const char* shifted_char;  // Shift-JIS legends; nullptr when absent
  const char* plain_char;
  const char* shifted_kana;
  const char* plain_kana;
  short finger;  // 0..9
  short flags;   // label_flag | pressed_flag | hand_flag
};

constexpr int KEY_TABLE_SIZE = 255;
extern key_info key_table[KEY_TABLE_SIZE];

struct special_label {
  short x_divisor, y_divisor;
  short font_kind;  // 0 none, 1 small_alpha_font, 2 small_kana_font
  const char* text;
};

struct special_key {
  short code;  // the code whose label_flag governs the legends
  short rect_count;
  short origin[2][2];  // (column, row) of each rectangle
  short width;         // quarter-key units
  short height;        // rows
  special_label labels[2];
  // For rect_count 0; mode 0 draws, 1 restores from the snapshot.
  void (*draw_routine)(HDC surface, const keyboard_geometry& keyboard, int mode);
};

constexpr int SPECIAL_KEY_COUNT = 13;
extern const special_key special_key_table[SPECIAL_KEY_COUNT];

constexpr int PRACTICE_KEY_COUNT = 48;
extern const char practice_keys[PRACTICE_KEY_COUNT];
extern const short practice_key_codes[PRACTICE_KEY_COUNT];

// The colour of each finger's keys in the finger map (and the statistics):
// the thumb (5) and code 0 colour no key.
struct finger_colour {
  int finger;
  COLORREF colour;
};
constexpr int COLOURED_FINGER_COUNT = 8;
extern const finger_colour finger_colours[COLOURED_FINGER_COUNT];

// Row masks of set_row_labels.
constexpr int ROW_NUMBER = 1;
constexpr int ROW_UPPER = 2;
constexpr int ROW_HOME = 4;
constexpr int ROW_LOWER = 8;

// The key code for a code that may be out of the table's range: such codes
// have no key (the layer never delivers them, but fuzzing does).
key_info& key_of(int code);

bool is_highlightable_special(int code);

// The two Shift keys have one code (16); the records tell them apart by
// the codes VK_LSHIFT and VK_RSHIFT. Fingers 0 to 4 are the left hand's.
// The Shift a touch typist holds for a key: the other hand's.
int shift_of_other_hand(int code);
// The Shift held now, as the key events told; when they did not tell
// (no scan code), the one a touch typist holds for the key.
int held_shift_for(int code);
bool is_side_shift(int code);
char practice_char(int index);
int practice_vk(int index);
int practice_index(int code);  // 32 when no practice key has the code
char vk_to_char(int code);
// The character the key types with Shift, as its upper legend shows it
// ("!" for 1, "|" for ¥); 0 for a key without one.
char shifted_char_of(int code);
// The key whose unshifted character c is (Space for a blank), 0 when no key
// types it.
int char_to_vk(char c);
void set_row_labels(int row_mask);

// The name of a key (Shift-JIS), as the statistics and the exports show
// it: "A", ";", "Space", "Shift", "無変換"...; "vk" and the number for a code
// without a key. The table is ordered by code.
struct key_name_entry {
  int code;
  const char* name;
};
extern const key_name_entry key_names[];
extern const int key_name_count;
std::string key_name(int code);
// Restores every key's flags to their start values (tests, a new run).
void reset_key_flags();
