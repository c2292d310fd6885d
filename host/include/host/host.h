// The lesson host: the table of course steps the program runs, the event
// codes the step handlers get, the navigation between steps and the step
// menu.
//
// Sections:
//   1. Event codes and handlers
//   2. The table of course steps
//   3. Navigation and the step menu
#pragma once

#include "platform/win.h"

// ---------------------------------------------------------------------------
// 1. Event codes and handlers
// ---------------------------------------------------------------------------

// Event codes. The first four are the window system's message numbers.
constexpr int EV_PAINT = 15;
constexpr int EV_KEYDOWN = 256;
constexpr int EV_KEYUP = 257;
constexpr int EV_TIMER = 275;
constexpr int EV_START = 1024;
constexpr int EV_START_LAST = 1025;
constexpr int EV_NEXT = 1026;
constexpr int EV_PREV = 1027;
constexpr int EV_PASSED = 1028;
constexpr int EV_FAILED = 1029;
constexpr int EV_KEYSET_CHANGED = 1030;

// A step handler gets the surface of the event (nullptr, the null surface,
// on EV_START and EV_START_LAST from the host), the event code and a key
// whose meaning depends on the event.
using step_handler = void (*)(HDC surface, int event, int key);

// ---------------------------------------------------------------------------
// 2. The table of course steps
//
// One row per step: everything the program knows about a step besides its
// lesson. The menu, Next and Previous, the result line, the statistics and
// the drills' key plans are all read from the rows. The course's own table
// is lessons/course.h; start-up hands it to use_steps, and a test may hand
// in another.
// ---------------------------------------------------------------------------

// What a drill practises (practice/generator.h); the host only passes it on.
struct key_plan;

constexpr int NO_STEP = -1;
constexpr int NO_COMMAND = -1;

// An item of the ステップ menu.
struct step_item {
  int command = NO_COMMAND;
  const char* text = nullptr;  // Shift-JIS, "&" before the mnemonic
};

// The groups of the ステップ menu in their order; each is followed by a
// separator, and 終了 stands last. `none` puts no item in the menu.
enum class menu_group { none, course, japanese, drills };

struct course_step {
  // What current_step, the records and the exported CSV hold. Never
  // renumbered: settings files and records databases keep their meaning.
  int id = NO_STEP;
  // The step's items; the first names the step. A row with items but no
  // handler is an item only: its command is carried out by the menu.
  step_item items[2] = {};
  menu_group group = menu_group::none;
  // The items are open once unlocked_step reaches this, or, for a step that
  // opens by something else, when this says so.
  int opens_at = 0;
  bool (*opens_when)() = nullptr;
  // A step of the course: "Step" counts it, and Next and Previous lead from
  // one to the other in the table's order. Other steps are entered from
  // their items; Previous at their start goes back to `back_to`.
  bool in_course = false;
  int back_to = NO_STEP;
  step_handler handler = nullptr;
  // A drill's title, the rows labelled in its first stages and its keys.
  const char* title = "";
  int labels = 0;
  const key_plan* plan = nullptr;
  // Its runs are recorded: the statistics give it a line of its own.
  bool recorded = false;
};

// The table the program runs (the rows are used where they are, not
// copied); a null table runs no step.
void use_steps(const course_step* rows, int count);
bool steps_in_use();

// The rows in table order, for a range-for.
struct step_rows {
  const course_step* first;
  const course_step* last;
  const course_step* begin() const { return first; }
  const course_step* end() const { return last; }
};
step_rows all_steps();

// The row with that ID, or with an item of that command; null for none.
const course_step* find_step(int id);
const course_step* step_of_command(int command);

// The step's name as its first item reads without the mnemonic,
// "中段の練習(asdf...)", and its short name, the part before any
// parenthesis, "中段の練習" (Shift-JIS; "" for no such step).
const char* step_name(int step);
const char* step_short_name(int step);
// A drill's title, "" for a step without one.
const char* step_title(int step);
// An item's text without its mnemonic (Shift-JIS; "" for no such item).
const char* item_name(int command);

// ---------------------------------------------------------------------------
// 3. Navigation and the step menu
// ---------------------------------------------------------------------------

extern int current_step;
extern int unlocked_step;
extern int sub_step;

int clamp_step(int requested);
int select_step(int requested);
int next_step();
int prev_step();
int complete_step();
void show_resume_screen();
// The item's step, when the item is open: a step of the course as
// select_step enters it; any other gets EV_START with the command as its
// key (the Japanese course learns its input method from it). Returns
// current_step afterwards.
int select_item(int command);
// Whether the item's step is open (unlocked_step has reached it).
bool item_is_open(int command);

// The rows' items put into the ステップ menu, in front of 終了; once, after the
// window is made.
void build_step_menu();
// Enables the items that are open, greys the others.
void update_step_menu();

// Calls the handler of the current step.
void call_current_step(HDC surface, int event, int key);

// Back to the start values, for a fresh program in the same process.
void reset_host_state();
