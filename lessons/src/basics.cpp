// Step 0: the basics of the home position. Six sub-steps in a fixed order:
// don't look at the keyboard, find J, the right hand's home keys, find F,
// the left hand's home keys, and the finger map, where Space completes the
// step.
//
// Sections:
//   1. The sub-step table and its texts
//   2. The introduction
//   3. The guided sub-steps (find a key, put a hand on its home keys)
//   4. The finger map
//   5. The step handler
#include <cstring>

#include "host/host.h"
#include "keyboard/hand.h"
#include "keyboard/key_tables.h"
#include "keyboard/render.h"
#include "lessons/lessons.h"
#include "panels/panels.h"
#include "platform/sjis.h"
#include "resources/ids.h"
#include "screen/metrics.h"

namespace {

// ---------------------------------------------------------------------------
// 1. The sub-step table
// ---------------------------------------------------------------------------

constexpr int ALL_ROWS = ROW_NUMBER | ROW_UPPER | ROW_HOME | ROW_LOWER;
constexpr int LAST_SUB_STEP = 5;

void basics_intro(HDC surface, int event, int key);
void basics_find_j(HDC surface, int event, int key);
void basics_right_home(HDC surface, int event, int key);
void basics_find_f(HDC surface, int event, int key);
void basics_left_home(HDC surface, int event, int key);
void basics_finger_map(HDC surface, int event, int key);

// What a guided sub-step shows and waits for. The key to find is lit red;
// home keys are marked green; the hand rests on hand_key. All of it goes
// into the snapshot, so releasing a key brings this picture back.
struct key_guide {
  int awaited_key;
  int red_key;          // 0: none
  short green_keys[4];  // 0: none
  int hand_key;
  const char* caption;  // drawn in red into the text's empty lines; nullptr: none
};

struct basics_sub_step {
  step_handler handler;
  const char* title;
  const char* text;  // the introduction draws its own three lines
  key_guide guide;   // sub-steps 1 to 4
};

const basics_sub_step basics_sub_steps[6] = {
    {basics_intro, SJ("キーボードを見ないで！"), nullptr, {}},
    {basics_find_j,
     SJ("Jを探せ！"),
     SJ("ではホームポジションを探しましょう\n ＦとＪは他のキーとは触った感じが違います\n\n "
        "キーボードを見ずに手触りでＪのキーを探して\n 下の絵の様に、右手の人差し指で押してください。"),
     {KEY_J, KEY_J, {}, KEY_J, nullptr}},
    {basics_right_home,
     SJ("右手のホームポジション"),
     SJ("右手の人差し指はＪの上に置いたまま、中指、薬指、小指を\n "
        "それぞれＫ、Ｌ、；のキーの上に置いてください\n\n\n\n "
        "正しくホームポジションに指があるかキーを押して確認してください\n "
        "確認したらSpaceキーを親指で押してください"),
     {KEY_SPACE, 0, {74, 75, 76, 187}, KEY_J, SJ("これが右手のホームポジション（基準となる位置）です")}},
    {basics_find_f,
     SJ("Fを探せ！"),
     SJ("今度は左手のホームポジションを探しましょう\n\n "
        "Ｆも触った感じが違うので、キーボードを見ずにＦを探して\n "
        "下の絵の様に、左手の人差し指で押してください。"),
     {KEY_F, KEY_F, {}, KEY_F, nullptr}},
    {basics_left_home,
     SJ("左手のホームポジション"),
     SJ("左手の人差し指はＦの上に置いたまま、中指、薬指、小指を\n "
        "それぞれＤ、Ｓ、Ａのキーの上に置いてください\n\n\n\n "
        "正しくホームポジションに指があるかキーを押して確認してください\n "
        "確認したらSpaceキーを親指で押してください"),
     {KEY_SPACE, 0, {70, 68, 83, 65}, KEY_F, SJ("これが左手のホームポジション（基準となる位置）です")}},
    {basics_finger_map,
     SJ("キーを押す指を覚えましょう"),
     SJ("各キーを押す指は下の通りです\n\n ホームポジション指を置いた後、幾つかのキーを押して\n "
        "表示される正しい指で押しているか確認してください。\n\n "
        "キーと指の対応がわかったらSpaceキーを押してください"),
     {}},
};

// The sub-step at sub_step receives (surface, EV_START, key).
void enter_sub_step(HDC surface, int key) {
  basics_sub_steps[sub_step].handler(surface, EV_START, key);
}

void advance(HDC surface, int key) {
  sub_step += 1;
  enter_sub_step(surface, key);
}

// ---------------------------------------------------------------------------
// 2. The introduction
// ---------------------------------------------------------------------------

struct intro_line {
  const char* text;
  COLORREF color;
  int (*top)(int height);
};

const intro_line intro_lines[] = {
    {SJ("練習する間は"), DARK_BLUE, [](int height) { return height / 3; }},
    {SJ("キーボードを見ないでディスプレイだけを見てください"), CAPTION_RED,
     [](int height) { return height / 2; }},
    {SJ("用意ができたら何かキーを押してください"), DARK_BLUE, [](int height) { return height - height / 3; }},
};

void paint_intro(HDC surface) {
  HFONT displaced = SelectObject(surface, kana_font);
  draw_title(surface, basics_sub_steps[0].title);
  RECT area{30, 0, client_width - 30, client_height};
  for (const intro_line& line : intro_lines) {
    SetTextColor(surface, line.color);
    area.top = line.top(client_height);
    DrawText(surface, line.text, -1, &area, DT_CENTER);
  }
  SelectObject(surface, displaced);
}

void basics_intro(HDC surface, int event, int key) {
  if (event == EV_START) invalidate_all(surface);
  if (event == EV_PAINT) paint_intro(surface);
  if (event == EV_KEYDOWN) advance(surface, key);
}

// ---------------------------------------------------------------------------
// 3. The guided sub-steps
// ---------------------------------------------------------------------------

void paint_guided(HDC surface, const basics_sub_step& step) {
  const key_guide& guide = step.guide;
  draw_title(surface, step.title);
  show_keyboard(surface, ALL_ROWS);
  if (guide.red_key != 0) press_key(surface, guide.red_key);
  for (short code : guide.green_keys) {
    if (code != 0) mark_key(surface, code);
  }
  show_hand(surface, guide.hand_key);
  save_keyboard(surface);
  draw_message(surface, step.text);
  if (guide.caption != nullptr) {
    SetTextColor(surface, CAPTION_RED);
    draw_text_in(surface, guide.caption, 30, client_height / 5, client_width - 30, client_height);
  }
}

void guided_sub_step(HDC surface, int event, int key, const basics_sub_step& step) {
  if (event == EV_START) invalidate_all(surface);
  if (event == EV_PAINT) paint_guided(surface, step);
  if (event == EV_KEYDOWN) {
    if (key == step.guide.awaited_key) {
      advance(surface, key);
    } else {
      press_key(surface, key);
    }
  }
}

void basics_find_j(HDC surface, int event, int key) {
  guided_sub_step(surface, event, key, basics_sub_steps[1]);
}
void basics_right_home(HDC surface, int event, int key) {
  guided_sub_step(surface, event, key, basics_sub_steps[2]);
}
void basics_find_f(HDC surface, int event, int key) {
  guided_sub_step(surface, event, key, basics_sub_steps[3]);
}
void basics_left_home(HDC surface, int event, int key) {
  guided_sub_step(surface, event, key, basics_sub_steps[4]);
}

// ---------------------------------------------------------------------------
// 4. The finger map
// ---------------------------------------------------------------------------

// The special keys each little finger strikes, coloured with its brush.
struct special_key_group {
  int finger;
  short entries[3];  // special_key_table indexes
  void (*draw_shift)(HDC surface, int mode);
};

constexpr special_key_group little_finger_keys[2] = {
    {4, {11, 1, 6}, draw_left_shift},   // 半角/全角, Tab, CapsLock
    {9, {0, 2, 12}, draw_right_shift},  // Back space, Enter, the yen key
};

// Finger names above the keyboard: the word, and half a row below it "指".
struct finger_name {
  const char* word;
  int word_column;
  int finger_column;
};

const finger_name finger_names[8] = {
    {SJ("小"), 3, 3},       {SJ("薬"), 9, 9},   {SJ("中"), 13, 13}, {SJ("人差し"), 17, 19},
    {SJ("人差し"), 26, 28}, {SJ("中"), 33, 33}, {SJ("薬"), 37, 37}, {SJ("小"), 49, 49},
};

void draw_finger_names(HDC surface) {
  SetTextColor(surface, DARK_BLUE);
  HFONT displaced = SelectObject(surface, kana_font);
  const char* finger = SJ("指");
  int y = keyboard_top - row_height;
  for (const finger_name& name : finger_names) {
    TextOut(surface, keyboard_left + name.word_column * quarter_width, y, name.word,
            static_cast<int>(std::strlen(name.word)));
    TextOut(surface, keyboard_left + name.finger_column * quarter_width, y + row_height / 2, finger,
            SJ_LEN("指"));
  }
  SelectObject(surface, displaced);
}

// The brushes live for this one paint.
void paint_finger_map(HDC surface, const basics_sub_step& step) {
  draw_title(surface, step.title);
  show_keyboard(surface, ALL_ROWS);

  HBRUSH brushes[10] = {};
  for (const finger_colour& entry : finger_colours) brushes[entry.finger] = CreateSolidBrush(entry.colour);

  for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
    const key_info& key = key_table[code];
    if (key.column == COLUMN_NONE || key.column == COLUMN_SPECIAL) continue;
    if (key.finger >= 0 && key.finger < 10 && brushes[key.finger] != nullptr) {
      paint_key(surface, code, brushes[key.finger]);
    }
  }

  SetBkMode(surface, TRANSPARENT);
  SetTextColor(surface, WHITE);
  HBRUSH displaced_brush = nullptr;
  HFONT displaced_font = nullptr;
  for (const special_key_group& group : little_finger_keys) {
    HBRUSH before = SelectObject(surface, brushes[group.finger]);
    if (displaced_brush == nullptr) displaced_brush = before;
    for (short entry : group.entries) draw_special_key(surface, special_key_table[entry]);
    HFONT font_before = SelectObject(surface, small_alpha_font);
    if (displaced_font == nullptr) displaced_font = font_before;
    group.draw_shift(surface, 0);
  }
  SelectObject(surface, displaced_brush);
  SelectObject(surface, displaced_font);
  for (HBRUSH brush : brushes) {
    if (brush != nullptr) DeleteObject(brush);
  }

  draw_finger_names(surface);
  save_keyboard(surface);
  draw_message(surface, step.text);
}

void basics_finger_map(HDC surface, int event, int key) {
  const basics_sub_step& step = basics_sub_steps[5];
  if (event == EV_START) invalidate_all(surface);
  if (event == EV_PAINT) paint_finger_map(surface, step);
  if (event != EV_KEYDOWN) return;
  if (key == KEY_SPACE) {
    invalidate_all(surface);
    complete_step();
    return;
  }
  // Lit red with the hand of its finger on it until the key goes up.
  press_key(surface, key);
  show_hand(surface, key);
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. The step handler
// ---------------------------------------------------------------------------

void basics_step(HDC surface, int event, int key) {
  switch (event) {
    case EV_PAINT:
    case EV_KEYDOWN:
      basics_sub_steps[sub_step].handler(surface, event, key);
      break;
    case EV_KEYUP:
      clear_key_marks(surface, key);
      break;
    case EV_START:
      set_row_labels(ALL_ROWS);
      sub_step = 0;
      enter_sub_step(surface, key);
      break;
    case EV_START_LAST:
      sub_step = LAST_SUB_STEP;
      enter_sub_step(surface, key);
      break;
    case EV_NEXT:
      if (sub_step < LAST_SUB_STEP) {
        advance(surface, key);
      } else {
        next_step();
      }
      break;
    case EV_PREV:
      if (sub_step > 0) {
        sub_step -= 1;
        enter_sub_step(surface, key);
      } else {
        prev_step();
      }
      break;
    default:
      break;
  }
}
