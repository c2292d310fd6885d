// Resource templates: the menus, accelerators, dialogs, bitmaps and icons a
// program hands to the window-system layer, looked up by name (matching
// regardless of case) the way the program's resource file would be.
//
// The program describes its resources as constant tables (resources/) and
// makes its instance handle from them with CreateInstance. Bitmaps, icons and
// other files are named by a path relative to the resource folder, which the
// layer finds beside the installed program or in the source tree.
#pragma once

#include "platform/win.h"

// One row of a menu template, in order. Level 0 rows stand on the menu bar
// (a pop-up when command is -1, else a plain item); level 1 rows are the
// items of the pop-up above them. Texts are Shift-JIS with "&" before the
// mnemonic; a text that starts with the byte 8 (backspace) puts that bar
// entry and every one after it at the right end of the bar. A level 1 row
// without text is a separator line (MENU_SEPARATOR).
struct MenuTemplateRow {
  int level;
  const char* text;
  int command;
};

constexpr MenuTemplateRow MENU_SEPARATOR = {1, nullptr, -1};

struct MenuTemplate {
  const char* name;
  const MenuTemplateRow* rows;
  int count;
};

constexpr int FVIRTKEY = 0x01;
constexpr int FSHIFT = 0x04;
constexpr int FCONTROL = 0x08;
constexpr int FALT = 0x10;

struct AccelTemplateRow {
  int flags;  // FVIRTKEY with FSHIFT, FCONTROL, FALT: the modifiers held
  int key;    // virtual-key code
  int command;
};

struct AccelTemplate {
  const char* name;
  const AccelTemplateRow* rows;
  int count;
};

enum class DialogControlKind { DefPushButton, PushButton, RadioButton, GroupBox, LeftText, CenterText, Icon };

// Positions and sizes are dialog units of the system font (a horizontal unit
// is a quarter of the average character width, a vertical unit an eighth of
// the character height).
struct DialogControlTemplate {
  DialogControlKind kind;
  int id;            // -1 when the control has none
  const char* text;  // Shift-JIS; the resource name for an icon
  int x, y, width, height;
  DWORD style;  // WS_GROUP, WS_TABSTOP
};

struct DialogTemplate {
  const char* name;
  const char* caption;
  DWORD style;  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
  int x, y, width, height;
  const DialogControlTemplate* controls;
  int count;
};

enum class FileResourceKind { Bitmap, Icon, Other };

struct FileResource {
  FileResourceKind kind;
  const char* name;  // the name the program loads it by
  const char* path;  // relative to the resource folder
};

struct ResourceTable {
  const MenuTemplate* menus;
  int menu_count;
  const AccelTemplate* accelerators;
  int accelerator_count;
  const DialogTemplate* dialogs;
  int dialog_count;
  const FileResource* files;
  int file_count;
};

// Makes the program's instance handle. The resource folder is, in this
// order: one set by a test (platform/testing.h), <exe>/../share/zorvanta when
// that exists (an installed program), else the source tree's resources/.
// Outside scripted mode, each file of the table that the folder lacks is told
// on stderr in one line ("zorvanta: missing resource file PATH").
HINSTANCE CreateInstance(const ResourceTable* resources);
// The full path of a file in the instance's resource folder ("" when the
// instance has none).
const char* ResourcePath(HINSTANCE instance, const char* relative);
