// The text panels above the keyboard.
#pragma once

#include "platform/win.h"

extern char prompt_text[6];

void draw_title(HDC surface, const char* text);
void draw_message(HDC surface, const char* text);
void draw_text_in(HDC surface, const char* text, int left, int top, int right, int bottom);
void draw_prompt_box(HDC surface, const char* text);
void show_prompt_key(HDC surface, int key, int with_guide);
// show_prompt_key with the character shown above the keyboard given (what
// Shift gives on the key, in the symbols drill).
void show_prompt_char(HDC surface, int key, int with_guide, char shown);
void draw_centered_lines(HDC surface, const char* text);

// Back to the start values, for a fresh program in the same process.
void reset_panels_state();
