#include "window/status_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lessons/drill_status.h"
#include "platform/sjis.h"
#include "screen/metrics.h"

namespace {

HFONT status_font = nullptr;
std::string shown_note;

// Pixels of a screen at 96 pixels an inch; the window's are finer by its
// device pixel ratio.
constexpr int INCH = 96;
// Readable at the smallest window, never larger than a person finds
// comfortable under a drawing whose texts grow past it.
constexpr int SMALLEST_CELL = 13;
constexpr int LARGEST_CELL = 28;

// The drawing's rule for its small texts (a third of a row, the twelfth of
// the height), over the height the drawing and the line share: the line's
// own height leaves it unchanged, so a maximised window, which gives the
// line's room to the drawing, settles at once. No wider than the window
// takes: a third of a key's width.
int status_cell(HWND window) {
  HDC surface = GetDC(window);
  int per_inch = GetDeviceCaps(surface, LOGPIXELSY);
  ReleaseDC(window, surface);
  int shared_rows = (client_height + GetStatusHeight(window)) / 12;
  int cell = std::min(shared_rows / 3, key_width / 3);
  return std::clamp(cell, SMALLEST_CELL * per_inch / INCH, LARGEST_CELL * per_inch / INCH);
}

}  // namespace

void size_status_line(HWND window) {
  LOGFONT logfont = font_template;
  logfont.lfHeight = status_cell(window);
  logfont.lfWidth = 0;
  logfont.lfCharSet = SHIFTJIS_CHARSET;
  std::memset(logfont.lfFaceName, 0, sizeof logfont.lfFaceName);
  std::strncpy(logfont.lfFaceName, SJ("ＭＳ Ｐゴシック"), sizeof logfont.lfFaceName - 1);
  HFONT font = CreateFontIndirect(&logfont);
  SetStatusFont(window, font);
  if (status_font != nullptr) DeleteObject(status_font);
  status_font = font;
}

void show_drill_status(HWND window) {
  std::string note = drill_status_line();
  if (note == shown_note) return;
  shown_note = note;
  SetStatusNote(window, note.c_str());
}

void reset_status_line_state() {
  status_font = nullptr;
  shown_note.clear();
}
