// The resume screen: shown once at start-up when the user has progress, it
// names the highest open step and enters it at the first key; when the
// Japanese course was practised last, it names the course's item with its
// level and enters that instead.
#include <cstdio>

#include "host/host.h"
#include "host/settings.h"
#include "keyboard/render.h"
#include "lessons/japanese.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "screen/metrics.h"

namespace {

const char* const RESUME_TITLE = SJ("練習を始めましょう");
const char* const RESUME_BODY =
    SJ("あなたが練習しているステップは「%s」です。\n\n\nこのステップの練習を続けます。\n\n\n"
       "何かキーを押すと、練習を開始します。");
// The course's item and its level ("レベル 3").
const char* const JAPANESE_RESUME_BODY =
    SJ("あなたが練習しているのは「%s」の%s です。\n\n\nこの練習を続けます。\n\n\n"
       "何かキーを押すと、練習を開始します。");
constexpr int BODY_SIZE = 256;
constexpr int BODY_MARGIN = 30;

// The Japanese course's item to resume: the method practised last, once its
// item is open; NO_COMMAND when the steps are resumed.
int resumed_command() {
  if (last_japanese_method == STEPS_PRACTISED) return NO_COMMAND;
  int command = japanese_course_command(japanese_method_mode(last_japanese_method));
  return item_is_open(command) ? command : NO_COMMAND;
}

void format_body(char* body, int size) {
  int command = resumed_command();
  if (command == NO_COMMAND) {
    std::snprintf(body, static_cast<std::size_t>(size), RESUME_BODY, step_name(unlocked_step));
    return;
  }
  char shown_level[32];
  format_level(shown_level, sizeof shown_level, japanese_ladder, japanese_level[last_japanese_method]);
  std::snprintf(body, static_cast<std::size_t>(size), JAPANESE_RESUME_BODY, item_name(command), shown_level);
}

void resume() {
  int command = resumed_command();
  if (command == NO_COMMAND) {
    select_step(unlocked_step);
  } else {
    select_item(command);
  }
}

void paint_resume(HDC surface) {
  HFONT displaced = SelectObject(surface, kana_font);
  draw_title(surface, RESUME_TITLE);
  RECT rect = {BODY_MARGIN, client_height / 3, client_width - BODY_MARGIN, client_height};
  SetTextColor(surface, DARK_BLUE);
  char body[BODY_SIZE];
  format_body(body, sizeof body);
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
      resume();
      break;
    case EV_START:
    case EV_START_LAST:
      invalidate_all(surface);
      break;
    default:
      break;
  }
}
