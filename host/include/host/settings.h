// The settings file ZORVAN.INI, section "nobody".
#pragma once

#include "platform/win.h"
#include "resources/ids.h"  // KEYSET_LETTERS_DIGITS, KEYSET_ALL_KEYS

extern char settings_section[8];
extern bool sound_on;
// Antialiased text and a smooth hand (設定 → なめらかな表示, the key "Smooth",
// written as "Sound" is; missing is on).
extern bool smooth_on;
extern int practice_key_set;  // 101 or 103
// The word game's level; kept here because the settings file fills it at
// start-up before the game has run.
extern int level;
// The Japanese course's levels, one for each input method: romaji input
// (the key "JaLevel") and kana input ("KanaLevel"), written as "Level" is.
constexpr int JAPANESE_METHODS = 2;
extern int japanese_level[JAPANESE_METHODS];
extern const char* const japanese_level_key[JAPANESE_METHODS];
// What was practised last, for the resume screen at the next start: one of
// the Japanese course's methods (the key "Last" = "romaji" or "kana"), or
// STEPS_PRACTISED when a step was practised after it, or never ("step", or
// no key).
constexpr int STEPS_PRACTISED = -1;
extern int last_japanese_method;
// Keeps it when a run starts: a Japanese method or STEPS_PRACTISED, written
// only when it changes.
void remember_practised(int japanese_method);

inline constexpr const char* settings_file = "ZORVAN.INI";
// Where it is read and written ("" without a home folder), which the
// records' export never replaces.
inline const char* settings_path() {
  return platform_profile_path(settings_file);
}

// Reads the file once at start-up; needs the main window for its menu.
void load_settings(HWND window);
// Smooth drawing on or off from now on: the text, the dialogs and the hand
// drawn next. The caller asks for the repaint.
void use_smooth_drawing(bool on);
// The window's place and outer size as the last run left it ("Window" =
// "x y w h"); false when the file has none that fits, at least
// `min_width` x `min_height`.
bool read_window_place(int& x, int& y, int& width, int& height, int min_width, int min_height,
                       const char* key = "Window");
// A window's place kept under another key ("x y width height").
void write_place(const char* key, int x, int y, int width, int height);
// Whether the window was maximised when the last run closed it
// ("Maximized" = "on"); its place and size before that are in "Window".
bool read_window_maximized();
// Keeps the window's place and outer size, and whether it is maximised,
// when it is on the screen.
void write_window_place(HWND window);
// One write of a key of the section.
void write_setting(const char* key, const char* value);
// A progress number (Step, Level): never written lower than the file holds.
void write_setting_number(const char* key, int value);

// Back to the start values, for a fresh program in the same process.
void reset_settings_state();
