// Temporary definitions so that the program links while the layer is built.
#include "platform/entry.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/win.h"

// Answers the window, drawing, dialog, file and test calls with fixed values, so that a caller
// runs through without a display or a disk. Calls that make or load an object return null, and the
// calls that take such handles do not look at them. GetMessage, DialogBox and _lopen give the
// answers that end a loop or report a failure. A few calls do real work: GetClientRect fills in an
// empty rectangle, GetPrivateProfileString copies the fallback, and the generator steps the one
// variable that changes between calls.
struct GdiObject {};

HGDIOBJ to_gdi(HFONT) { return nullptr; }
HGDIOBJ to_gdi(HBRUSH) { return nullptr; }
HGDIOBJ to_gdi(HPEN) { return nullptr; }
HGDIOBJ to_gdi(HBITMAP) { return nullptr; }
HGDIOBJ to_gdi(HRGN) { return nullptr; }

HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 0; }
HDC BeginPaint(HWND, PAINTSTRUCT*) { return nullptr; }
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }
BOOL TextOut(HDC, int, int, const char*, int) { return TRUE; }
int DrawText(HDC, const char*, int, RECT*, UINT) { return 0; }
// FALSE tells the caller that the ABC structure was not written, so its widths must not be read.
BOOL GetCharABCWidths(HDC, UINT, UINT, ABC*) { return FALSE; }
COLORREF SetTextColor(HDC, COLORREF) { return 0; }
COLORREF SetBkColor(HDC, COLORREF) { return 0; }
int SetBkMode(HDC, int) { return 0; }
// All bits set is the Windows answer for a point without a pixel. A real colour has a zero top
// byte, so the two cannot be confused.
COLORREF GetPixel(HDC, int, int) { return 0xFFFFFFFF; }
DWORD MoveTo(HDC, int, int) { return 0; }
BOOL LineTo(HDC, int, int) { return TRUE; }
BOOL Rectangle(HDC, int, int, int, int) { return TRUE; }
BOOL Polygon(HDC, const POINT*, int) { return TRUE; }
HFONT CreateFontIndirect(const LOGFONT*) { return nullptr; }
HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
HGDIOBJ GetStockObject(int) { return nullptr; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
HFONT SelectObject(HDC, HFONT) { return nullptr; }
HBRUSH SelectObject(HDC, HBRUSH) { return nullptr; }
HBITMAP SelectObject(HDC, HBITMAP) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
BOOL DeleteObject(HFONT) { return FALSE; }
BOOL DeleteObject(HBRUSH) { return FALSE; }
BOOL DeleteObject(HBITMAP) { return FALSE; }
BOOL DeleteObject(HRGN) { return FALSE; }
HDC CreateCompatibleDC(HDC) { return nullptr; }
BOOL DeleteDC(HDC) { return TRUE; }
int SetMapMode(HDC, int) { return MM_TEXT; }
int GetMapMode(HDC) { return MM_TEXT; }
HBITMAP CreateCompatibleBitmap(HDC, int, int) { return nullptr; }
HBITMAP LoadBitmap(HINSTANCE, const char*) { return nullptr; }
// Zero means that no bytes were copied; the caller's structure keeps whatever it held.
int GetObject(HGDIOBJ, int, void*) { return 0; }
int GetObject(HBITMAP, int, void*) { return 0; }
BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return TRUE; }
BOOL StretchBlt(HDC, int, int, int, int, HDC, int, int, int, int, DWORD) { return TRUE; }
HRGN CreateRectRgn(int, int, int, int) { return nullptr; }
BOOL InvalidateRgn(HWND, HRGN, BOOL) { return TRUE; }
BOOL InvalidateRect(HWND, const RECT*, BOOL) { return TRUE; }

// Zero would mean failure, so any other atom lets start-up go on to CreateWindow, which then
// returns null.
ATOM RegisterClass(const WNDCLASS*) { return 1; }
HWND CreateWindow(const char*, const char*, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, void*) {
  return nullptr;
}
BOOL ShowWindow(HWND, int) { return TRUE; }
BOOL UpdateWindow(HWND) { return TRUE; }
BOOL DestroyWindow(HWND) { return TRUE; }
BOOL GetClientRect(HWND, RECT* rect) {
  // The rectangle is written even though there is no window, so a caller that ignores the result
  // still computes with a width and height of 0.
  if (rect) *rect = RECT{0, 0, 0, 0};
  return TRUE;
}
// FALSE is what a quit message gives, so a loop of the form while (GetMessage(...)) ends before
// its first pass. The MSG is left unwritten.
BOOL GetMessage(MSG*, HWND, UINT, UINT) { return FALSE; }
BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
BOOL TranslateMessage(const MSG*) { return FALSE; }
LRESULT DispatchMessage(const MSG*) { return 0; }
int TranslateAccelerator(HWND, HACCEL, MSG*) { return 0; }
LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return TRUE; }
void PostQuitMessage(int) {}
HACCEL LoadAccelerators(HINSTANCE, const char*) { return nullptr; }
HCURSOR LoadCursor(HINSTANCE, const char*) { return nullptr; }
HICON LoadIcon(HINSTANCE, const char*) { return nullptr; }
HMENU GetMenu(HWND) { return nullptr; }
BOOL EnableMenuItem(HMENU, UINT, UINT) { return 0; }
DWORD CheckMenuItem(HMENU, UINT, UINT) { return 0; }
UINT GetMenuState(HMENU, UINT, UINT) { return 0xFFFFFFFF; }
// The procedure itself serves as its instance, which leaves FreeProcInstance nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
// Windows returns -1 when a dialog cannot be created, which keeps it apart from button results
// such as IDOK and IDCANCEL.
int DialogBox(HINSTANCE, const char*, HWND, FARPROC) { return -1; }
BOOL EndDialog(HWND, int) { return TRUE; }
BOOL CheckRadioButton(HWND, int, int, int) { return TRUE; }
BOOL SetDlgItemText(HWND, int, const char*) { return TRUE; }
UINT IsDlgButtonChecked(HWND, int) { return 0; }
int MessageBox(HWND, const char*, const char*, UINT) { return IDOK; }
// Echoing a nonzero id reads as success, but no timer starts and the callback is never called.
UINT SetTimer(HWND, UINT id, UINT, TIMERPROC) { return id; }
BOOL KillTimer(HWND, UINT) { return TRUE; }
short GetKeyState(int) { return 0; }

// Gives the fallback as if the key were absent, cut to fit the buffer, and returns the length
// without the terminator. With "abcdef" and size 4 the buffer holds "abc" and the result is 3.
int GetPrivateProfileString(const char*, const char*, const char* fallback, char* buffer, int size, const char*) {
  // Without room for even the terminator nothing may be written.
  if (!buffer || size <= 0) return 0;
  int n = 0;
  if (fallback)
    while (fallback[n] && n < size - 1) {
      buffer[n] = fallback[n];
      ++n;
    }
  // The loop stops at size - 1 at the latest, so the terminator fits. A null fallback leaves n at
  // 0 and gives an empty string.
  buffer[n] = 0;
  return n;
}
UINT GetPrivateProfileInt(const char*, const char*, int fallback, const char*) { return fallback; }
BOOL WritePrivateProfileString(const char*, const char*, const char*, const char*) { return TRUE; }
HFILE _lopen(const char*, int) { return HFILE_ERROR; }
// The error value rather than 0, because 0 would read as the end of the file.
UINT _lread(HFILE, void*, UINT) { return 0xFFFFFFFF; }
HFILE _lclose(HFILE) { return 0; }
UINT AnsiUpperBuff(char*, UINT length) { return length; }
BOOL sndPlaySound(const char*, UINT) { return TRUE; }
BOOL WinHelp(HWND, const char*, UINT, DWORD) { return TRUE; }

static unsigned rand_state = 1;
long platform_time() { return 0; }
void platform_srand(unsigned seed) { rand_state = seed; }
int platform_rand() {
  // Unsigned arithmetic wraps modulo 2 to the 32nd, which the generator relies on; a signed state
  // would overflow with undefined behaviour.
  rand_state = rand_state * 22695477u + 1u;
  return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

HINSTANCE CreateInstance(const ResourceTable*) { return nullptr; }
// An empty string rather than null, so the result can still be read as a C string.
const char* ResourcePath(HINSTANCE, const char*) { return ""; }

// Returns a nonzero exit code without calling the program's main function.
int platform_main(int, char**, const ResourceTable*, win_main_fn) { return 1; }
void platform_init_headless(int, char**) {}

namespace platform_test {
void enable_scripted_mode() {}
void reset() {}
void set_resource_dir(const std::string&) {}
void set_config_dir(const std::string&) {}
void set_clock(long) {}
void key_down(int, bool) {}
void key_up(int) {}
void resize_client(int, int) {}
bool fire_timer() { return false; }
bool timer_is_running() { return false; }
UINT timer_interval() { return 0; }
bool pump(const std::function<void(MSG&)>&) { return true; }
bool paint_pending() { return false; }
bool choose_menu_item(int) { return false; }
// These two stay empty, since nothing here adds to them. They are static because the accessors
// below return references that must outlive the call.
static std::vector<MessageBoxRecord> boxes;
static std::vector<std::string> sounds;
const std::vector<MessageBoxRecord>& message_boxes() { return boxes; }
void on_message_box(std::function<void(const MessageBoxRecord&)>) {}
const std::vector<std::string>& sounds_played() { return sounds; }
int help_requests() { return 0; }
std::string help_file() { return {}; }
void script_next_dialog(const std::vector<int>&) {}
void on_dialog_open(std::function<void(HWND)>) {}
bool save_dialog_png(HWND, const std::string&) { return false; }
bool save_window_png(const std::string&) { return false; }
bool save_menu_png(int, const std::string&) { return false; }
std::string last_dialog_item_text(int) { return {}; }
bool last_dialog_radio_checked(int) { return false; }
COLORREF client_pixel(int, int) { return 0xFFFFFFFF; }
int client_width() { return 0; }
int client_height() { return 0; }
bool save_client_png(const std::string&) { return false; }
}  // namespace platform_test
