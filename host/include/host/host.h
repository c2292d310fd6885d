// The lesson host: the step table, the event codes the step handlers get,
// and the navigation between steps.
#pragma once

#include "platform/win.h"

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

// Steps 0..5, the resume screen (6) and the Japanese course (7). Neither of
// the last two is reached by navigation: the resume screen is entered at
// start-up, the course from its menu items.
constexpr int STEP_COUNT = 8;
constexpr int RESUME_STEP = 6;
constexpr int JAPANESE_STEP = 7;

// The course's table (course_steps, window/src/step_table.cpp) is made by the top
// layer, the one that sees every lesson; start-up points step_table at it.
// The host only indexes it, so tests can give it a recording table instead.
extern const step_handler* step_table;
extern const step_handler course_steps[STEP_COUNT];

extern int current_step;
extern int unlocked_step;
extern int sub_step;

int clamp_step(int requested);
int select_step(int requested);
int next_step();
int prev_step();
int complete_step();
void update_step_menu();
const char* step_name(int step);  // Shift-JIS, steps 0..5
void show_resume_screen();
// Enters the Japanese course once it is open (JAPANESE_OPEN_STEP unlocked),
// otherwise does nothing; returns current_step afterwards. The course gets
// EV_START with the command of the item chosen as its key, which names the
// input method.
int select_japanese_step(int command);

// Calls the handler of the current step.
void call_current_step(HDC surface, int event, int key);

// Back to the start values, for a fresh program in the same process.
void reset_host_state();
