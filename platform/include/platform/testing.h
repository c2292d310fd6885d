// Test control of the window-system layer.
//
// Tests and the scripted runner drive the real program headless through
// these hooks: input goes in through the same path as a key press on the real
// widget, the clock and the timer are set by hand, and message boxes, sounds,
// help requests and dialogs are recorded and answered at once. None of this is
// used by the program itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"

namespace platform_test {

// Puts the layer into scripted mode, on its scripted backend: the timer
// never ticks by itself (see fire_timer), message boxes and dialogs never
// wait for a person, sounds and help are only recorded. Call it before the
// program starts. reset() clears
// every record and every handle of an earlier program run in this process.
void enable_scripted_mode();
void reset();

// The folder CreateInstance takes as the resource folder (empty: the default
// search).
void set_resource_dir(const std::string& dir);
// The folder the profile files live in (empty: the user's configuration
// folder).
void set_config_dir(const std::string& dir);

// The folder the program keeps its data in (platform_data_folder). Empty:
// the configuration folder when a test has set one, else the user's data
// folder.
void set_data_dir(const std::string& dir);

// The clock that platform_time() and platform_milliseconds() read: set to
// whole seconds, or moved on by milliseconds (from now, when it was not
// set). Nothing moves it by itself.
void set_clock(long seconds);
void advance_clock(long milliseconds);

// Key input as the real widget delivers it: Alt, keys with Alt and F10 become
// system keys; an auto-repeat is a key-down without a key-up. The key state
// that GetKeyState and TranslateAccelerator read follows these events as
// their messages are taken from the queue. While a dialog is open the keys
// go to it (Enter and Esc act there) and the main window gets none.
// VK_LSHIFT and VK_RSHIFT press Shift (16) on that side, as its scan code
// tells; plain 16 is a Shift whose side is not told.
void key_down(int vk, bool auto_repeat = false);
void key_up(int vk);

// Toolkit events delivered to the main window's client widget as the window
// system sends them, through the widget's own handling: a key pressed or let
// go by the toolkit's key code (a letter's is its capital, 'A'), an
// auto-repeat or not (a held key repeats as a press and a synthetic
// release), and the keyboard going to another window.
void widget_key(int toolkit_key, bool press, bool auto_repeat = false);
void widget_focus_out();

// A resize of the client area to width x height: WM_SIZE and, as the window
// class redraws on every size change, the whole client area invalid.
void resize_client(int width, int height);

// One tick of the timer: posts WM_TIMER when it is running. False when not.
bool fire_timer();
bool timer_is_running();
UINT timer_interval();

// The exit code of the quit message the program posted (0 before it did).
int quit_code();

// Runs the program's queued messages, paints included, until nothing is
// left; the program's own loop body is given as the dispatcher so that
// accelerators go through it. Returns false once WM_QUIT has been seen.
bool pump(const std::function<void(MSG&)>& dispatch);
bool paint_pending();
// pump, again and again, until no paint is pending (at most 1000 rounds, so
// a paint that keeps invalidating cannot hold a test for ever). Returns
// false once WM_QUIT has been seen.
bool settle(const std::function<void(MSG&)>& dispatch);

// Chooses a menu item as a person would: nothing when it is greyed or absent,
// or while a dialog is open. The command goes to the window procedure at
// once, so its effect is there when this returns. Returns whether a command
// was sent.
bool choose_menu_item(int command);

struct MessageBoxRecord {
  std::string text;     // Shift-JIS as given
  std::string caption;  // Shift-JIS as given
};
const std::vector<MessageBoxRecord>& message_boxes();
// Called for every message box as it is shown (the runner prints them).
void on_message_box(std::function<void(const MessageBoxRecord&)> callback);
// For the program on the toolkit's own backend where nobody is there to
// click (the benchmarks): every message box is handed to the callback and
// answered OK at once instead of waiting. An empty callback ends it.
void answer_message_boxes(std::function<void(const MessageBoxRecord&)> callback);

const std::vector<std::string>& sounds_played();  // names given to sndPlaySound

// ChooseSaveFile: the paths the next calls answer, one each ("" cancels;
// with none left the dialog is cancelled), and what each call asked.
void script_next_save_file(const std::string& path);
struct SaveFileRecord {
  std::string title;      // Shift-JIS as given
  std::string suggested;  // as given
};
const std::vector<SaveFileRecord>& save_file_requests();
int help_requests();      // WinHelp calls
std::string help_file();  // file named by the last WinHelp call
RECT help_place();        // what SetHelpPlace was given
// The help page (UTF-8 HTML) laid out as the help window lays it out, in
// the toolkit's font at this width: each line of it (a paragraph, a heading,
// an item of a list) with its top, in pixels.
struct HelpLine {
  std::string text;  // UTF-8
  int top;
};
std::vector<HelpLine> help_page_lines(const std::string& page, int width);

// The next DialogBox builds the real dialog widget, runs the template's
// procedure with WM_INITDIALOG and then plays these steps one by one while
// the dialog stays open: a control id clicks that button (the procedure gets
// its WM_COMMAND through the widget), DIALOG_ESCAPE and DIALOG_ENTER press
// those keys, DIALOG_CLOSE chooses Close on the system menu. When the steps
// run out and the dialog is still open it is closed with Cancel (2). Before
// each step the main window's pending paints and timer ticks are dispatched,
// as a real modal loop would.
constexpr int DIALOG_ESCAPE = -27;
constexpr int DIALOG_ENTER = -13;
constexpr int DIALOG_CLOSE = -1;
void script_next_dialog(const std::vector<int>& commands);
// Called when a dialog has opened and its WM_INITDIALOG has run.
void on_dialog_open(std::function<void(HWND dialog)> callback);
// Writes the open dialog, the whole main window (menu bar included), or the
// pop-up menu at that index of the menu bar as a PNG. The index counts the
// pop-ups only, from the left (0 = the first); plain bar items such as 前へ
// are not counted.
bool save_dialog_png(HWND dialog, const std::string& path);
bool save_window_png(const std::string& path);
bool save_menu_png(int popup_index, const std::string& path);
// The items of the pop-up at that index, as the menu holds them (UTF-8, the
// mnemonic's "&" included); a separator is "-". Empty without such a pop-up.
std::vector<std::string> popup_items(int popup_index);
// Text shown by the last dialog's control, and its radio marks (id to mark).
std::string last_dialog_item_text(int id);
bool last_dialog_radio_checked(int id);

// The typefaces that draw a font's Latin letters and its kana and kanji, by
// the family names their font files give (the same in every locale). A null
// font is the system font.
struct Typefaces {
  std::string latin, japanese;
};
Typefaces typefaces_of(HFONT font);
// Those of the toolkit's own widgets (menus, message boxes, the file
// dialog) and of the dialogs.
Typefaces toolkit_typefaces();
Typefaces dialog_typefaces();

// The ink of each text of the open dialog, in pixels: as its control shows
// it, and as the same control shows it with room to spare. A text its
// control cuts shows less of its ink.
struct TextInk {
  std::string text;  // UTF-8
  int shown_width, shown_height;
  int whole_width, whole_height;
};
std::vector<TextInk> dialog_text_ink(HWND dialog);
// The labels and buttons of the toolkit's file dialog for saving, as the
// export shows it (UTF-8, the mnemonics' "&" included).
std::vector<std::string> save_dialog_texts();
// Writes a message box with that text and caption (Shift-JIS), as the
// program's boxes are shown, as a PNG.
bool save_message_box_png(const char* text, const char* caption, const std::string& path);

// The client area's pixels, 0x00BBGGRR.
COLORREF client_pixel(int x, int y);
int client_width();
int client_height();
// Writes the client area as a PNG file. False on failure.
bool save_client_png(const std::string& path);
// The rectangles of the client area that drawing has sent to the client
// widget to be shown (as ReleaseDC and EndPaint flush them) since the last
// call, in device pixels. A key event should send only what it changed.
std::vector<RECT> take_flushed_rects();

// Shows the main window off the screen with a client area of width x height
// logical pixels. From then on the client size the program gets is the
// widget's own, in device pixels (at a device pixel ratio of 2, twice the
// logical size), and the widget repaints what the program draws, as on a
// screen. False without a main window.
bool show_window(int width, int height);
// Then resizes the main window as a window manager does, once, to an outer
// size whose client area is width x height with the bars as they are, and
// runs the toolkit's events.
void resize_shown_window(int width, int height);
// The main window's status line as last set (Shift-JIS; "" without one),
// and what it shows: its note when it has one (SetStatusNote), else that.
std::string status_text();
std::string status_shown();
// The cell height of the status line's font, ascent and descent (the client
// area's pixels).
int status_font_height();
// The device pixel ratio of the main window's client widget (1 without one).
double client_pixel_ratio();
// What the shown client widget puts on the screen, in device pixels
// (0x00BBGGRR, row by row), as a grab of the widget gives it.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
};
Picture shown_client_picture();
// The main window's status line showing each text in turn (Shift-JIS), as
// the screen gets it: the first text drawn whole, then each next one only
// over the part of the line it repainted; or, with `in_parts` false, the
// last text drawn whole. The line then shows its own text again.
Picture status_line_picture(const std::vector<std::string>& texts, bool in_parts);

}  // namespace platform_test
