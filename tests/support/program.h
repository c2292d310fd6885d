// Running the program inside the test process, for tests that call the host,
// the window procedure or a handler directly. (For whole scenarios prefer the
// scripted runner, support/replay.h: each run there is a fresh process.)
//
//   temp_dir dir;
//   start_program(dir.path(), recording_steps);   // or course_table()
//   platform_test::key_down(65);
//   settle();
//   EXPECT_EQ(take_events(), (event_list{{0, EV_KEYDOWN, 65}}));
//   stop_program();
//
// start_program clears the window-system layer (platform_test::reset), keeps
// the settings file in `config_dir` (write ZORVAN.INI there first to start
// from it), resets the host's step state, runs the real start-up with
// `steps` as the step table, sends a 640 x 480 size message and lets the
// program settle. The lessons' own state is NOT reset between starts.
//
// A table of handlers is indexed by the steps' stored IDs: the course's own
// rows are used with each row's handler taken from it (null: the step
// does nothing).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "resources/ids.h"

// The stored IDs a table of handlers covers.
constexpr int STEP_COUNT = SYMBOLS_STEP + 1;

// One call of a step handler.
struct recorded_event {
  int step;
  int event;
  int key;
  bool null_surface = false;  // called with the null surface
  bool operator==(const recorded_event& other) const {
    return step == other.step && event == other.event && key == other.key &&
           null_surface == other.null_surface;
  }
};
using event_list = std::vector<recorded_event>;
void PrintTo(const recorded_event& e, std::ostream* out);

// A step table whose handler k records (k, event, key) and does nothing
// else. The events recorded since the last take_events().
extern const step_handler recording_steps[STEP_COUNT];
event_list take_events();
// The events recorded, without the paints (what most routing tests read).
event_list take_events_without_paints();

void start_program(const std::string& config_dir, const step_handler* steps = recording_steps,
                   int width = 640, int height = 480);
// The same with a table of rows of one's own (the rows must outlive the
// program's run).
void start_program(const std::string& config_dir, std::span<const course_step> rows, int width = 640,
                   int height = 480);
// The course's own table.
std::span<const course_step> course_table();
// Puts in use the course's rows with the handlers given by stored ID.
void use_step_handlers(const step_handler* steps);
// Runs the queued messages through the program's own dispatch (accelerators
// included) until no paint is pending. False once the program has quit.
bool settle();
// The shutdown of the real program.
void stop_program();

// Whether the menu item with that command is greyed / checked.
bool menu_item_greyed(int command);
bool menu_item_checked(int command);
