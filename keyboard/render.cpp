// Keyboard drawing: temporary definitions so that the program links.
#include "keyboard/render.h"

// Reduces keyboard drawing to key state: pressing and marking a key both go through paint_key,
// which sets pressed_flag in the entry from key_of, and release_key clears it again. The surface
// is never drawn on.
void draw_keyboard(HDC) {}
void show_keyboard(HDC, int row_mask) { set_row_labels(row_mask); }
void draw_key_face(HDC, const key_info&) {}
void draw_key_kana(HDC, const key_info&) {}
void draw_special_key(HDC, const special_key&) {}
void draw_special_keys(HDC) {}
void draw_enter_key(HDC, int) {}
void draw_left_shift(HDC, int) {}
void draw_right_shift(HDC, int) {}
void draw_shift_keys(HDC, int) {}
void paint_key(HDC, int code, HBRUSH) { key_of(code).flags |= pressed_flag; }
// The null brush is harmless because paint_key ignores its brush.
void press_key(HDC surface, int code) { paint_key(surface, code, nullptr); }
void mark_key(HDC surface, int code) { paint_key(surface, code, nullptr); }
void press_key_labelled(HDC, int) {}
// Clears the pressed bit alone, so label_flag and hand_flag survive: flags of 6 become 4, and
// clear_key_marks can still see the hand afterwards.
void release_key(HDC, int code) { key_of(code).flags &= ~pressed_flag; }
void save_keyboard(HDC) {}
void invalidate_all(HDC) {}
void invalidate_text_area(HDC) {}
void invalidate_key(HDC, int) {}
