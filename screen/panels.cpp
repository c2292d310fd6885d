// Text panels: temporary definitions so that the program links.
#include "screen/panels.h"

char prompt_text[6] = "     ";

void draw_title(HDC, const char*) {}
void draw_message(HDC, const char*) {}
void draw_text_in(HDC, const char*, int, int, int, int) {}
void draw_prompt_box(HDC, const char*) {}
void show_prompt_key(HDC, int, int) {}
void draw_centered_lines(HDC, const char*) {}
