// Key tables: temporary definitions so that the program links.
#include "keyboard/key_tables.h"

// Keeps the zero-initialised key tables and hands out writable entries through key_of, which is
// how the drawing code sets and clears a key's flags.
key_info key_table[KEY_TABLE_SIZE] = {};
const special_key special_key_table[SPECIAL_KEY_COUNT] = {};
const char practice_keys[PRACTICE_KEY_COUNT] = {};
const short practice_key_codes[PRACTICE_KEY_COUNT] = {};

key_info& key_of(int code) {
  static key_info scratch;
  // Codes outside 0 to 254 share one static entry, so callers can write flags without a range
  // check, but a flag set through code 255 is also seen through code -1.
  if (code < 0 || code >= KEY_TABLE_SIZE) return scratch;
  return key_table[code];
}
bool is_highlightable_special(int) { return false; }
char practice_char(int) { return '.'; }
int practice_vk(int) { return 0; }
int practice_index(int) { return 32; }
// Keeps the low byte only: 0x141 gives 0x41, 'A'.
char vk_to_char(int code) { return static_cast<char>(code & 0xFF); }
void set_row_labels(int) {}
void reset_key_flags() {}
