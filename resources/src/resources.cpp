#include "resources/resources.h"

#include "platform/sjis.h"
#include "resources/ids.h"

namespace {

// "MainMenu". The backspace before "前へ" puts it and everything after it at
// the right end of the bar. The ステップ pop-up holds only 終了 here: the
// steps' items are put in front of it from the table of course steps
// (build_step_menu, host/host.h).
constexpr MenuTemplateRow main_menu_rows[] = {
    {0, SJ("ステップ(&S)"), -1},
    {1, SJ("終了(&X)"), EXIT_COMMAND},
    {0, SJ("設定(&C)"), -1},
    {1, SJ("サウンド(&S)"), SOUND_COMMAND},
    {1, SJ("なめらかな表示(&M)"), SMOOTH_COMMAND},
    {1, SJ("練習するキー...(&K)"), PRACTICE_KEYS_COMMAND},
    {0, SJ("成績(&R)"), -1},
    {1, SJ("成績を見る…(&V)\tCtrl+R"), SHOW_RECORDS_COMMAND},
    {1, SJ("記録を書き出す…(&E)"), EXPORT_RECORDS_COMMAND},
    {0, SJ("\b前へ(&P)"), PREVIOUS_COMMAND},
    {0, SJ("次へ(&N)"), NEXT_COMMAND},
    {0, SJ("ヘルプ(&H)"), -1},
    {1, SJ("ゾルヴァンタのヘルプ(&H)"), HELP_COMMAND},
    {1, SJ("バージョン情報(&V)"), VERSION_COMMAND},
};

constexpr MenuTemplate menus[] = {
    {"MainMenu", main_menu_rows, sizeof(main_menu_rows) / sizeof(main_menu_rows[0])},
};

// "KeyAccel": Ctrl+P is Previous, Ctrl+N is Next, Ctrl+R opens the
// statistics, F1 the help (as the ヘルプ menu's first item does).
constexpr AccelTemplateRow key_accel_rows[] = {
    {FVIRTKEY | FCONTROL, 'P', PREVIOUS_COMMAND},
    {FVIRTKEY | FCONTROL, 'N', NEXT_COMMAND},
    {FVIRTKEY | FCONTROL, 'R', SHOW_RECORDS_COMMAND},
    {FVIRTKEY, VK_F1, HELP_COMMAND},
};

// The "Ctrl+R" after the tab in the menu is only text; the key works because of its row in this
// table, so the two have to be changed together.
constexpr AccelTemplate accelerators[] = {
    {"KeyAccel", key_accel_rows, sizeof(key_accel_rows) / sizeof(key_accel_rows[0])},
};

using K = DialogControlKind;

// WS_GROUP on the first radio button opens a group that runs up to the next control with that
// style, here the group box, so the two radio buttons exclude each other. A control inserted
// between them would join that group.
constexpr DialogControlTemplate config_dialog_controls[] = {
    {K::DefPushButton, OK_BUTTON, "OK", 12, 62, 50, 14, WS_TABSTOP},
    {K::PushButton, CANCEL_BUTTON, "Cancel", 72, 62, 50, 14, WS_TABSTOP},
    {K::RadioButton, KEYSET_LETTERS_DIGITS, SJ("英字と数字のみ"), 36, 20, 65, 11, WS_GROUP | WS_TABSTOP},
    {K::RadioButton, KEYSET_ALL_KEYS, SJ("すべてのキー"), 36, 35, 60, 12, WS_TABSTOP},
    {K::GroupBox, KEYSET_GROUP_BOX, SJ("練習するキー"), 21, 8, 90, 45, WS_GROUP},
};

constexpr DialogControlTemplate version_dialog_controls[] = {
    {K::LeftText, -1, "Zorvanta", 40, 10, 60, 10, 0},
    {K::DefPushButton, OK_BUTTON, "OK", 130, 9, 28, 14, WS_TABSTOP},
    {K::Icon, -1, "iconify_icon", 10, 10, 16, 14, 0},
    {K::CenterText, -1, "Version", 50, 20, 30, 8, 0},
    {K::LeftText, VERSION_NUMBER_TEXT, "x.xx", 80, 20, 16, 8, 0},
};

constexpr DialogTemplate dialogs[] = {
    {"ConfigDialog", SJ("練習するキーの設定"),
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 157, 58, 134, 80,
     config_dialog_controls, sizeof(config_dialog_controls) / sizeof(config_dialog_controls[0])},
    {"VersionDialog", SJ("Zorvanta のバージョン情報"), WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 70,
     40, 168, 59, version_dialog_controls,
     sizeof(version_dialog_controls) / sizeof(version_dialog_controls[0])},
};

constexpr FileResource files[] = {
    {FileResourceKind::Bitmap, "lefthand", "lefthand.bmp"},
    {FileResourceKind::Bitmap, "righthand", "righthand.bmp"},
    {FileResourceKind::Icon, "iconify_icon", "iconify_icon.png"},
    {FileResourceKind::Other, "zorvan.wav", "zorvan.wav"},
    {FileResourceKind::Other, "zorvan.hlp", "help/index.html"},
};

}  // namespace

const ResourceTable zorvanta_resources = {
    menus,        sizeof(menus) / sizeof(menus[0]),
    accelerators, sizeof(accelerators) / sizeof(accelerators[0]),
    dialogs,      sizeof(dialogs) / sizeof(dialogs[0]),
    files,        sizeof(files) / sizeof(files[0]),
};
