// The settings file: read once at start-up, each change written through at
// once by the part of the program that makes it.
#include "host/settings.h"

#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "resources/ids.h"

char settings_section[8] = "";
bool sound_on = false;
bool smooth_on = true;
int practice_key_set = KEYSET_LETTERS_DIGITS;
int level = 0;
int japanese_level[JAPANESE_METHODS] = {};
const char* const japanese_level_key[JAPANESE_METHODS] = {"JaLevel", "KanaLevel"};
int last_japanese_method = STEPS_PRACTISED;

namespace {

constexpr const char* SECTION = "nobody";

// The values of "Last": the steps, then the Japanese methods in their order.
constexpr const char* LAST_KEY = "Last";
const char* const practised_values[JAPANESE_METHODS + 1] = {"step", "romaji", "kana"};

// A text value as the program sees it: at most 7 characters, so a longer
// value is cut and then never equals "on". A missing key is `missing`.
bool setting_is_on(const char* key, const char* missing = "off") {
  char value[8];
  GetPrivateProfileString(settings_section, key, missing, value, sizeof value, settings_file);
  return std::strcmp(value, "on") == 0;
}

int read_setting_number(const char* key) {
  return static_cast<int>(GetPrivateProfileInt(settings_section, key, 0, settings_file));
}

}  // namespace

void load_settings(HWND window) {
  std::strcpy(settings_section, SECTION);

  sound_on = setting_is_on("Sound");
  HMENU menu = GetMenu(window);
  CheckMenuItem(menu, SOUND_COMMAND, sound_on ? MF_CHECKED : MF_UNCHECKED);

  use_smooth_drawing(setting_is_on("Smooth", "on"));
  CheckMenuItem(menu, SMOOTH_COMMAND, smooth_on ? MF_CHECKED : MF_UNCHECKED);

  practice_key_set = setting_is_on("Symbol") ? KEYSET_ALL_KEYS : KEYSET_LETTERS_DIGITS;

  // The numbers index tables, so a hand-edited negative value starts over
  // from the beginning rather than reaching outside them.
  unlocked_step = read_setting_number("Step");
  if (unlocked_step > LAST_COURSE_STEP) unlocked_step = LAST_COURSE_STEP;
  if (unlocked_step < 0) unlocked_step = 0;
  update_step_menu();

  level = read_setting_number("Level");
  if (level < 0) level = 0;
  for (int method = 0; method < JAPANESE_METHODS; ++method) {
    japanese_level[method] = read_setting_number(japanese_level_key[method]);
    if (japanese_level[method] < 0) japanese_level[method] = 0;
  }

  char practised[8];
  GetPrivateProfileString(settings_section, LAST_KEY, "", practised, sizeof practised, settings_file);
  last_japanese_method = STEPS_PRACTISED;
  for (int method = 0; method < JAPANESE_METHODS; ++method) {
    if (std::strcmp(practised, practised_values[method + 1]) == 0) last_japanese_method = method;
  }
}

void remember_practised(int japanese_method) {
  if (japanese_method == last_japanese_method) return;
  last_japanese_method = japanese_method;
  write_setting(LAST_KEY, practised_values[japanese_method + 1]);
}

void use_smooth_drawing(bool on) {
  smooth_on = on;
  SystemParametersInfo(SPI_SETFONTSMOOTHING, on ? TRUE : FALSE, nullptr, 0);
}

bool read_window_place(int& x, int& y, int& width, int& height, int min_width, int min_height,
                       const char* key) {
  char value[64];
  GetPrivateProfileString(SECTION, key, "", value, sizeof value, settings_file);
  int read_x, read_y, read_width, read_height;
  char rest;
  if (std::sscanf(value, "%d %d %d %d %c", &read_x, &read_y, &read_width, &read_height, &rest) != 4)
    return false;
  if (read_width < min_width || read_height < min_height || read_width > 16384 || read_height > 16384)
    return false;
  x = read_x;
  y = read_y;
  width = read_width;
  height = read_height;
  return true;
}

void write_place(const char* key, int x, int y, int width, int height) {
  char value[64];
  std::snprintf(value, sizeof value, "%d %d %d %d", x, y, width, height);
  write_setting(key, value);
}

bool read_window_maximized() {
  char value[8];
  GetPrivateProfileString(SECTION, "Maximized", "off", value, sizeof value, settings_file);
  return std::strcmp(value, "on") == 0;
}

// A maximised window keeps the place and size it had before in "Window",
// where a reader that knows nothing of "Maximized" finds a plain window.
void write_window_place(HWND window) {
  RECT outer;
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!GetWindowRect(window, &outer) || !GetWindowPlacement(window, &place)) return;
  const RECT& normal = place.rcNormalPosition;
  write_place("Window", normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top);
  bool maximized = place.showCmd == SW_SHOWMAXIMIZED ||
                   (place.showCmd == SW_SHOWMINIMIZED && (place.flags & WPF_RESTORETOMAXIMIZED) != 0);
  write_setting("Maximized", maximized ? "on" : "off");
}

void write_setting(const char* key, const char* value) {
  // A failed write keeps the value in memory for the rest of the run; there
  // is nothing to report.
  WritePrivateProfileString(settings_section, key, value, settings_file);
}

// The numbers are progress (Step, Level), which only grows. Another copy of
// the program may have gone further since this one read the file; its
// progress is kept, not written back down. The read and the write are one
// step under the file's lock.
void write_setting_number(const char* key, int value) {
  LockProfile(settings_file);
  if (read_setting_number(key) <= value) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    write_setting(key, text);
  }
  UnlockProfile(settings_file);
}

void reset_settings_state() {
  settings_section[0] = '\0';
  sound_on = false;
  smooth_on = true;
  practice_key_set = KEYSET_LETTERS_DIGITS;
  level = 0;
  for (int& method_level : japanese_level) method_level = 0;
  last_japanese_method = STEPS_PRACTISED;
}
