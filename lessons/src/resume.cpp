// The resume screen: shown once at start-up when the user has progress, it
// names the highest open step and enters it at the first key.
#include <cstdio>

#include "host/host.h"
#include "keyboard/render.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "screen/metrics.h"

namespace {

const char* const RESUME_TITLE = SJ("練習を始めましょう");
const char* const RESUME_BODY =
    SJ("あなたが練習しているステップは「%s」です。\n\n\nこのステップの練習を続けます。\n\n\n"
       "何かキーを押すと、練習を開始します。");
constexpr int BODY_SIZE = 256;
constexpr int BODY_MARGIN = 30;

void paint_resume(HDC surface) {
  HFONT displaced = SelectObject(surface, kana_font);
  draw_title(surface, RESUME_TITLE);
  RECT rect = {BODY_MARGIN, client_height / 3, client_width - BODY_MARGIN, client_height};
  SetTextColor(surface, DARK_BLUE);
  char body[BODY_SIZE];
  std::snprintf(body, sizeof body, RESUME_BODY, step_name(unlocked_step));
  DrawText(surface, body, -1, &rect, DT_CENTER);
  SelectObject(surface, displaced);
}

}  // namespace

void resume_step(HDC surface, int event, int) {
  switch (event) {
    case EV_PAINT:
      paint_resume(surface);
      break;
    case EV_KEYDOWN:
    case EV_NEXT:
    case EV_PREV:
      select_step(unlocked_step);
      break;
    case EV_START:
    case EV_START_LAST:
      invalidate_all(surface);
      break;
    default:
      break;
  }
}
