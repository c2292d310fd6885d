/*
 * Runs the real program inside the test process: a step table is put in use, the window layer and
 * the host's step state are reset, app_start opens the main window and the queue is drained. With
 * the recording table, handler calls land in one shared list, which take_events empties as it
 * hands it over.
 */
#include "support/program.h"

#include "host/app_state.h"
#include "keyboard/hand.h"
#include "lessons/course.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "window/main_window.h"
#include "window/menu.h"

namespace {

event_list recorded;

// A step handler is a plain function pointer with no room for context, so the step's ID is
// compiled in: one instance per ID.
template <int Step>
void record(HDC surface, int event, int key) {
  recorded.push_back({Step, event, key, surface == nullptr});
}

}  // namespace

const step_handler recording_steps[STEP_COUNT] = {record<0>, record<1>, record<2>, record<3>, record<4>,
                                                  record<5>, record<6>, record<7>, record<8>};

void PrintTo(const recorded_event& e, std::ostream* out) {
  *out << "{step " << e.step << ", event " << e.event << ", key " << e.key
       << (e.null_surface ? ", null surface}" : "}");
}

event_list take_events() {
  event_list out;
  out.swap(recorded);
  return out;
}

// The paints are gone for good afterwards, since take_events has already emptied the shared list.
event_list take_events_without_paints() {
  event_list out;
  for (const auto& e : take_events()) {
    if (e.event != EV_PAINT) out.push_back(e);
  }
  return out;
}

std::span<const course_step> course_table() {
  return {course_steps, static_cast<std::size_t>(course_step_count)};
}

void use_step_handlers(const step_handler* steps) {
  // Static because use_steps is handed a pointer to these rows, which must stay valid after this
  // function returns.
  static std::vector<course_step> rows;
  rows.assign(course_steps, course_steps + course_step_count);
  // An ID of -1, or of STEP_COUNT and above, gets a null handler instead of reading outside
  // `steps`.
  for (course_step& row : rows) row.handler = row.id >= 0 && row.id < STEP_COUNT ? steps[row.id] : nullptr;
  use_steps(rows.data(), static_cast<int>(rows.size()));
}

namespace {

void start_with_table_in_use(const std::string& config_dir, int width, int height) {
  platform_test::reset();
  reset_smooth_hands();
  platform_test::enable_scripted_mode();
  platform_test::set_config_dir(config_dir);
  current_step = 0;
  unlocked_step = 0;
  sub_step = 0;
  last_key_down = 0;
  window_resized = false;
  // Emptied before app_start, so events the start-up itself causes are kept for the test.
  recorded.clear();
  app_start(CreateInstance(&zorvanta_resources), nullptr, SW_SHOWNORMAL);
  // The tests' pictures are of the exact drawing.
  set_smooth_drawing(false);
  platform_test::resize_client(width, height);
  settle();
}

}  // namespace

void start_program(const std::string& config_dir, const step_handler* steps, int width, int height) {
  use_step_handlers(steps);
  start_with_table_in_use(config_dir, width, height);
}

void start_program(const std::string& config_dir, std::span<const course_step> rows, int width, int height) {
  use_steps(rows.data(), static_cast<int>(rows.size()));
  start_with_table_in_use(config_dir, width, height);
}

bool settle() {
  return platform_test::settle(dispatch_one);
}

void stop_program() {
  app_shutdown();
}

bool menu_item_greyed(int command) {
  // GetMenuState answers 0xFFFFFFFF for a command the menu lacks. That value has every bit set, so
  // without the first test a missing item would count as greyed.
  UINT state = GetMenuState(GetMenu(main_window), command, MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && (state & MF_GRAYED) != 0;
}

bool menu_item_checked(int command) {
  UINT state = GetMenuState(GetMenu(main_window), command, MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && (state & MF_CHECKED) != 0;
}
