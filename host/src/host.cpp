// The lesson host: the table of steps in use, the step state, navigation
// between steps and the step menu.
//
// Sections:
//   1. The table and the names
//   2. Calling handlers
//   3. Navigation
//   4. The step menu and the resume screen
#include "host/host.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/settings.h"
#include "resources/ids.h"

// ---------------------------------------------------------------------------
// 1. The table and the names
// ---------------------------------------------------------------------------

int current_step = 0;
int unlocked_step = 0;
int sub_step = 0;

namespace {

step_rows table = {nullptr, nullptr};

// The names the screens read, made once from the items when the table is
// handed in, so that each is written only in its row.
struct row_names {
  std::string name, short_name;
  std::string items[2];
};
std::vector<row_names> names;

// No byte of "(&", "(", ")" or the tab can be the second byte of a
// Shift-JIS character, so they are found byte by byte.
std::string without_mnemonic(const char* text) {
  std::string name(text != nullptr ? text : "");
  name.erase(std::min(name.find('\t'), name.size()));
  std::size_t open = name.find("(&");
  if (open != std::string::npos) name.erase(open, name.find(')', open) + 1 - open);
  return name;
}

std::string before_parenthesis(const std::string& name) {
  return name.substr(0, std::min(name.find('('), name.size()));
}

const row_names* names_of(const course_step* row) {
  if (row == nullptr) return nullptr;
  return &names[static_cast<std::size_t>(row - table.first)];
}

bool is_open(const course_step& row) {
  if (row.opens_when != nullptr) return row.opens_when();
  return unlocked_step >= row.opens_at;
}

}  // namespace

void use_steps(const course_step* rows, int count) {
  table = rows != nullptr ? step_rows{rows, rows + count} : step_rows{nullptr, nullptr};
  names.clear();
  for (const course_step& row : table) {
    row_names n;
    for (int i = 0; i < 2; ++i) n.items[i] = without_mnemonic(row.items[i].text);
    n.name = n.items[0];
    n.short_name = before_parenthesis(n.name);
    names.push_back(n);
  }
}

bool steps_in_use() {
  return table.first != nullptr;
}

step_rows all_steps() {
  return table;
}

const course_step* find_step(int id) {
  if (id == NO_STEP) return nullptr;
  for (const course_step& row : table)
    if (row.id == id) return &row;
  return nullptr;
}

const course_step* step_of_command(int command) {
  if (command == NO_COMMAND) return nullptr;
  for (const course_step& row : table)
    for (const step_item& item : row.items)
      if (item.command == command) return &row;
  return nullptr;
}

const char* step_name(int step) {
  const row_names* n = names_of(find_step(step));
  return n != nullptr ? n->name.c_str() : "";
}

const char* step_short_name(int step) {
  const row_names* n = names_of(find_step(step));
  return n != nullptr ? n->short_name.c_str() : "";
}

const char* step_title(int step) {
  const course_step* row = find_step(step);
  return row != nullptr && row->title != nullptr ? row->title : "";
}

const char* item_name(int command) {
  const course_step* row = step_of_command(command);
  if (row == nullptr) return "";
  for (int i = 0; i < 2; ++i)
    if (row->items[i].command == command) return names_of(row)->items[i].c_str();
  return "";
}

// ---------------------------------------------------------------------------
// 2. Calling handlers
// ---------------------------------------------------------------------------

namespace {

// Navigation enters a step with the null surface: the entered handler only
// sets its state and asks for a repaint.
void enter_step(int event, int key = 0) {
  call_current_step(nullptr, event, key);
}

}  // namespace

void call_current_step(HDC surface, int event, int key) {
  // A table that was never set up, or a step number outside it, would send
  // the call through a wild pointer; such an event is dropped instead.
  const course_step* row = find_step(current_step);
  if (row != nullptr && row->handler != nullptr) row->handler(surface, event, key);
}

// ---------------------------------------------------------------------------
// 3. Navigation
// ---------------------------------------------------------------------------

int clamp_step(int requested) {
  if (requested < 0) return 0;
  // A locked step is never reached, and neither is the resume screen.
  if (requested > unlocked_step) return current_step;
  return requested;
}

int select_step(int requested) {
  current_step = clamp_step(requested);
  if (current_step == requested) enter_step(EV_START);
  return current_step;
}

namespace {

// The course's step `delta` rows away from the current one in the table's
// order; the current step when it is not a step of the course or there is
// none there.
int course_neighbour(int delta) {
  const course_step* row = find_step(current_step);
  if (row == nullptr || !row->in_course) return current_step;
  for (const course_step* at = row + delta; at >= table.first && at < table.last; at += delta)
    if (at->in_course) return at->id;
  return current_step;
}

// One step forward or back: the entered step gets its start event only when
// the step changed. A step of the course is never left for a locked one.
int move_step(int delta, int event) {
  int old = current_step;
  int to = course_neighbour(delta);
  const course_step* row = find_step(to);
  if (row != nullptr && is_open(*row)) current_step = to;
  if (current_step != old) enter_step(event);
  return current_step;
}

}  // namespace

int next_step() {
  return move_step(+1, EV_START);
}

// A step outside the course goes back to the step it names, from its
// beginning.
int prev_step() {
  const course_step* row = find_step(current_step);
  if (row != nullptr && !row->in_course) {
    if (row->back_to != NO_STEP) select_step(row->back_to);
    return current_step;
  }
  return move_step(-1, EV_START_LAST);
}

// Only a step of the course opens the next one; finishing any other moves
// nowhere.
int complete_step() {
  const course_step* row = find_step(current_step);
  int following = course_neighbour(+1);
  const course_step* next = find_step(following);
  if (row != nullptr && row->in_course && next != nullptr && next != row && unlocked_step < next->opens_at) {
    unlocked_step = next->opens_at;
    write_setting_number("Step", unlocked_step);
    update_step_menu();
  }
  return next_step();
}

int select_item(int command) {
  const course_step* row = step_of_command(command);
  if (row == nullptr || row->handler == nullptr || !is_open(*row)) return current_step;
  if (row->in_course) return select_step(row->id);
  current_step = row->id;
  enter_step(EV_START, command);
  return current_step;
}

bool item_is_open(int command) {
  const course_step* row = step_of_command(command);
  return row != nullptr && is_open(*row);
}

// ---------------------------------------------------------------------------
// 4. The step menu and the resume screen
// ---------------------------------------------------------------------------

void build_step_menu() {
  HMENU menu = GetMenu(main_window);
  for (menu_group group : {menu_group::course, menu_group::japanese, menu_group::drills}) {
    bool any = false;
    for (const course_step& row : table) {
      if (row.group != group) continue;
      for (const step_item& item : row.items)
        if (item.command != NO_COMMAND) InsertMenu(menu, EXIT_COMMAND, MF_BYCOMMAND, item.command, item.text);
      any = true;
    }
    if (any) InsertMenu(menu, EXIT_COMMAND, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
  }
}

// The locked items are greyed in the table's order, then the open ones are
// enabled from the last back to the first.
void update_step_menu() {
  HMENU menu = GetMenu(main_window);
  for (const course_step& row : table)
    if (!is_open(row))
      for (const step_item& item : row.items)
        if (item.command != NO_COMMAND) EnableMenuItem(menu, item.command, MF_GRAYED);
  for (const course_step* row = table.last; row != table.first;) {
    --row;
    if (is_open(*row))
      for (const step_item& item : row->items)
        if (item.command != NO_COMMAND) EnableMenuItem(menu, item.command, MF_ENABLED);
  }
}

void show_resume_screen() {
  if (unlocked_step == 0) return;
  current_step = RESUME_STEP;
  enter_step(EV_START);
}

void reset_host_state() {
  use_steps(nullptr, 0);
  current_step = 0;
  unlocked_step = 0;
  sub_step = 0;
}
