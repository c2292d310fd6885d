// The program's IDs, in one place: the menu commands, the dialog and control
// IDs, the course's last step and the key codes the lessons name. The
// resource tables (resources/src/resources.cpp) are built from these, and
// every user (the menu commands, the dialogs, the settings, the lessons, the
// runner, the fuzzer and the tests) takes them from here.
//
// Sections:
//   1. Menu commands
//   2. Dialog and control IDs
//   3. The course
//   4. Key codes
#pragma once

// ---------------------------------------------------------------------------
// 1. Menu commands: what the items of "MainMenu" and the accelerators of
//    "KeyAccel" send. The course's step items send their step's number.
// ---------------------------------------------------------------------------

constexpr int FIRST_STEP_COMMAND = 0;
constexpr int EXIT_COMMAND = 6;
constexpr int SOUND_COMMAND = 7;
constexpr int PRACTICE_KEYS_COMMAND = 8;
constexpr int SMOOTH_COMMAND = 9;  // 設定 → なめらかな表示
constexpr int PREVIOUS_COMMAND = 10;
constexpr int NEXT_COMMAND = 11;
constexpr int HELP_COMMAND = 12;
constexpr int VERSION_COMMAND = 13;
// The items of the ステップ pop-up after the course's steps: the Japanese
// course by romaji input and by JIS kana input, the symbols drill.
constexpr int JAPANESE_ROMAJI_COMMAND = 20;
constexpr int JAPANESE_KANA_COMMAND = 21;
constexpr int SYMBOLS_COMMAND = 22;
// The weak-key drill (苦手なキーの練習).
constexpr int WEAK_KEYS_COMMAND = 23;
// The window of one's own texts (自分の文章で練習...), after the Japanese
// course's two items: a window, not a step.
constexpr int OWN_TEXT_COMMAND = 24;
// The 成績 menu: the statistics window (also Ctrl+R) and the CSV export.
constexpr int SHOW_RECORDS_COMMAND = 30;
constexpr int EXPORT_RECORDS_COMMAND = 31;

// ---------------------------------------------------------------------------
// 2. Dialog and control IDs. The two radio buttons of "ConfigDialog" are
//    also the values of practice_key_set: the button pressed is the set.
// ---------------------------------------------------------------------------

constexpr int OK_BUTTON = 1;
constexpr int CANCEL_BUTTON = 2;
constexpr int KEYSET_LETTERS_DIGITS = 101;  // 英字と数字のみ
constexpr int KEYSET_GROUP_BOX = 102;
constexpr int KEYSET_ALL_KEYS = 103;  // すべてのキー
constexpr int VERSION_NUMBER_TEXT = 105;

// ---------------------------------------------------------------------------
// 3. The steps' stored IDs (current_step, the records, the exported CSV).
//    They never change: settings files and records databases keep their
//    meaning. The table of course steps (lessons/course.h) gives each its
//    place, its items and its lesson.
// ---------------------------------------------------------------------------

constexpr int BASICS_STEP = 0;
constexpr int HOME_ROW_STEP = 1;
constexpr int UPPER_ROW_STEP = 2;
constexpr int LOWER_ROW_STEP = 3;
constexpr int NUMBER_STEP = 4;
constexpr int WORD_GAME_STEP = 5;
constexpr int RESUME_STEP = 6;
constexpr int JAPANESE_STEP = 7;
constexpr int SYMBOLS_STEP = 8;
constexpr int WEAK_KEYS_STEP = 9;
// The course runs from the basics to the word game; "Step" holds the
// furthest of them opened.
constexpr int FIRST_COURSE_STEP = BASICS_STEP;
constexpr int LAST_COURSE_STEP = WORD_GAME_STEP;

// ---------------------------------------------------------------------------
// 4. Key codes the program names (virtual-key codes of the JIS keyboard).
// ---------------------------------------------------------------------------

constexpr int KEY_SHIFT = 16;
constexpr int KEY_SPACE = 32;
constexpr int KEY_F = 70;
constexpr int KEY_J = 74;
