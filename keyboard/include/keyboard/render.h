// Drawing the keyboard, lighting keys and restoring them from the snapshot.
#pragma once

#include "keyboard/key_tables.h"
#include "platform/win.h"
#include "screen/metrics.h"

// Whether drawing on the surface can change the keyboard's area, from the
// row above the keyboard to the bottom: a paint's region may miss it.
bool reaches_keyboard(HDC surface);
// The main window's keyboard, as the routines without a geometry draw it.
void draw_keyboard(HDC surface);
// A keyboard of its own geometry and fonts (screen/metrics.h); nothing of
// the main window's keyboard is used or changed.
void draw_keyboard(HDC surface, const keyboard_geometry& keyboard);
// One key of that keyboard painted in the brush, its legends in the colour
// given; its flags are left as they are.
void paint_key_face(HDC surface, const keyboard_geometry& keyboard, int code, HBRUSH brush, COLORREF legends);
// A special key of that keyboard from its entry, painted so.
void paint_special_key(HDC surface, const keyboard_geometry& keyboard, const special_key& entry, HBRUSH brush,
                       COLORREF legends);
// One Shift key alone, VK_LSHIFT or VK_RSHIFT, painted so.
void paint_side_shift(HDC surface, const keyboard_geometry& keyboard, int side, HBRUSH brush,
                      COLORREF legends);
void show_keyboard(HDC surface, int row_mask);
void draw_key_face(HDC surface, const key_info& key);
void draw_key_kana(HDC surface, const key_info& key);
void draw_special_key(HDC surface, const special_key& entry);
void draw_special_keys(HDC surface);
// The drawn special keys in a keyboard's geometry (the special key table's
// routines), and in the main window's.
void draw_enter_key_in(HDC surface, const keyboard_geometry& keyboard, int mode);
void draw_shift_keys_in(HDC surface, const keyboard_geometry& keyboard, int mode);
void draw_side_shift(HDC surface, const keyboard_geometry& keyboard, int side);
void draw_enter_key(HDC surface, int mode);
void draw_left_shift(HDC surface, int mode);
void draw_right_shift(HDC surface, int mode);
void draw_shift_keys(HDC surface, int mode);
void paint_key(HDC surface, int code, HBRUSH brush);
// paint_key with the legends in the colour given (paint_key's are white).
void paint_key_in(HDC surface, int code, HBRUSH brush, COLORREF legends);
void press_key(HDC surface, int code);
void mark_key(HDC surface, int code);
void press_key_labelled(HDC surface, int code);
void release_key(HDC surface, int code);
// The Shift a touch typist strikes with the key: the other hand's. Shift's
// own press_key lights both; these light and release that one alone (and
// set and clear Shift's pressed_flag, as press_key and release_key do).
void press_shift_for(HDC surface, int code);
void release_shift_for(HDC surface, int code);
void save_keyboard(HDC surface);
void invalidate_all(HDC surface);
void invalidate_text_area(HDC surface);
void invalidate_key(HDC surface, int code);

// Copies the part of the rectangle that lies inside the snapshot area back
// from keybitmap (SRCCOPY); the rest of the surface is left as it is.
void restore_from_snapshot(HDC surface, int x, int y, int width, int height);
// Asks for the rectangle to be erased and repainted on the main window.
void invalidate_rectangle(int left, int top, int right, int bottom);
