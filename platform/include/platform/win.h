// The window-system layer: the operations the tutor calls, under the names it
// uses, over handles that are opaque to everything above this layer.
//
// Sections:
//   1. Basic types, handles and records
//   2. Message, style and operation numbers
//   3. Surfaces and drawing (GDI)
//   4. Windows, messages, menus, dialogs, timers (USER)
//   5. Files, profile files, text case, sound, help (KERNEL, MMSYSTEM)
//   6. Run-time library stand-ins (clock, generator)
//
// The implementation is Qt 6, and no header above platform/ sees it. Texts
// passed in are Shift-JIS bytes (code page 932); the layer decodes them only
// when it draws or shows them. Coordinates are integer pixels of the client
// area. Everything a test must control (clock, timer ticks, message boxes,
// sound, help, dialogs, key input) can be driven through platform/testing.h.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// 1. Basic types, handles and records
// ---------------------------------------------------------------------------

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;  // 0x00BBGGRR
using ATOM = WORD;
using HFILE = int;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HFILE HFILE_ERROR = -1;

// Handles. Every drawing object derives from GdiObject so that SelectObject
// and DeleteObject take any of them; the concrete structs live in the layer.
struct GdiObject;
struct FontObject;
struct BrushObject;
struct PenObject;
struct BitmapObject;
struct RegionObject;
struct Surface;
struct Window;
struct Menu;
struct Instance;
struct AccelTable;
struct IconObject;
struct CursorObject;
struct LibraryModule;

using HGDIOBJ = GdiObject*;
using HFONT = FontObject*;
using HBRUSH = BrushObject*;
using HPEN = PenObject*;
using HBITMAP = BitmapObject*;
using HRGN = RegionObject*;
using HDC = Surface*;
using HWND = Window*;
using HMENU = Menu*;
using HINSTANCE = Instance*;
using HACCEL = AccelTable*;
using HICON = IconObject*;
using HCURSOR = CursorObject*;
using HMODULE = LibraryModule*;

HGDIOBJ to_gdi(HFONT);
HGDIOBJ to_gdi(HBRUSH);
HGDIOBJ to_gdi(HPEN);
HGDIOBJ to_gdi(HBITMAP);
HGDIOBJ to_gdi(HRGN);

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void (*)();
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

struct POINT {
  int x, y;
};

struct RECT {
  int left, top, right, bottom;
};

// Where a window stands when it is neither maximised nor minimised, and in
// which of those states it is (GetWindowPlacement).
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;    // WPF_RESTORETOMAXIMIZED: a minimised window comes back maximised
  UINT showCmd;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;  // the outer rectangle, as GetWindowRect gives it
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// WM_GETMINMAXINFO, sent once while CreateWindow makes the window (lParam
// points to it): the window procedure may raise ptMinTrackSize, which this
// layer takes as the smallest client area, in the program's pixels, that the
// user can size the window to.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // bounding box of the region being painted
};

struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};

struct BITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;
};

constexpr int LF_FACESIZE = 32;

// The logical-font record the fonts are made from. lfHeight is the cell
// height and lfWidth the average character width, both in pixels.
struct LOGFONT {
  int lfHeight;
  int lfWidth;
  int lfEscapement;
  int lfOrientation;
  int lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // Shift-JIS, zero-terminated
};

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// ---------------------------------------------------------------------------
// 2. Numbers
// ---------------------------------------------------------------------------

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
// Sent to the window that opened the help (WinHelp) when the help window
// closes; lParam points to a RECT of the help's client area on the screen.
constexpr UINT WM_HELPCLOSED = 0x0060;
constexpr UINT WM_USER = 0x0400;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr UINT WPF_RESTORETOMAXIMIZED = 2;

constexpr int OPAQUE = 2;
constexpr int TRANSPARENT = 1;

constexpr UINT DT_CENTER = 0x0001;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD DSTCOPY = 0x00AA0029;  // the target as it is
constexpr DWORD PATAND = 0x00A000C9;   // the target AND the brush (DPa)
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) {
  return ((back << 8) & 0xFF000000u) | fore;
}

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_PEN = 7;

constexpr int MM_TEXT = 1;

// lfQuality: text of a font of NONANTIALIASED_QUALITY is never smoothed,
// of ANTIALIASED_QUALITY always; every other quality follows the font
// smoothing of SystemParametersInfo.
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;

// SystemParametersInfo: font smoothing, off until the program turns it on.
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
constexpr UINT SPI_SETFONTSMOOTHING = 0x004B;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE SHIFTJIS_CHARSET = 128;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT MB_OK = 0x0000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr int OF_READ = 0;

// Cursor names.
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);

// Virtual-key codes the layer itself needs to know.
constexpr UINT VK_SHIFT = 16;
// One Shift key or the other: GetKeyState tells which is held, as the
// key events' scan codes told (neither when they carried none).
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_CONTROL = 17;
constexpr UINT VK_MENU = 18;  // Alt
constexpr UINT VK_F1 = 112;
constexpr UINT VK_F10 = 121;

inline WORD LOWORD(LPARAM v) {
  return static_cast<WORD>(static_cast<std::uintptr_t>(v) & 0xFFFF);
}
inline WORD HIWORD(LPARAM v) {
  return static_cast<WORD>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFF);
}
inline LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<DWORD>(hi & 0xFFFF) << 16) | static_cast<DWORD>(lo & 0xFFFF));
}
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// ---------------------------------------------------------------------------
// 3. Surfaces and drawing
// ---------------------------------------------------------------------------

// A fresh surface has the system font, black text, OPAQUE mode, a white
// background colour, the white brush and the black one-pixel pen. A paint
// surface is clipped to the invalid region, which the layer has erased to
// white before BeginPaint returns; reading pixels back (BitBlt from a
// surface) is never clipped.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC surface);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// n bytes of Shift-JIS (charset 128 fonts) or Windows-1252 (charset 0) text;
// the first cell's top-left corner lands at (x, y).
BOOL TextOut(HDC surface, int x, int y, const char* text, int n);
// DT_CENTER: lines split at "\n" (empty lines keep their height), drawn
// down from the rectangle's top, each centred, clipped to the rectangle.
// n = -1 means zero-terminated. Returns the height drawn.
int DrawText(HDC surface, const char* text, int n, RECT* rect, UINT format);
BOOL GetCharABCWidths(HDC surface, UINT first, UINT last, ABC* widths);
COLORREF SetTextColor(HDC surface, COLORREF color);
COLORREF SetBkColor(HDC surface, COLORREF color);
int SetBkMode(HDC surface, int mode);
COLORREF GetPixel(HDC surface, int x, int y);  // 0xFFFFFFFF outside

// SPI_SETFONTSMOOTHING with param TRUE or FALSE turns greyscale smoothing of
// text on or off (text drawn afterwards, the dialogs opened afterwards);
// SPI_GETFONTSMOOTHING puts it in the BOOL at `pv`. Smoothed text keeps its
// cells and advances: only the edges of the glyphs are mixed, by coverage,
// with what lies beneath. FALSE for any other action.
BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winini);

// Shapes: no antialiasing. Rectangle covers l..r-1 x t..b-1 including the
// outline; LineTo leaves out its end point; Polygon draws outline and fill.
DWORD MoveTo(HDC surface, int x, int y);
BOOL LineTo(HDC surface, int x, int y);
BOOL Rectangle(HDC surface, int left, int top, int right, int bottom);
BOOL Polygon(HDC surface, const POINT* points, int count);

HFONT CreateFontIndirect(const LOGFONT* font);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC surface, HGDIOBJ object);
HFONT SelectObject(HDC surface, HFONT font);
HBRUSH SelectObject(HDC surface, HBRUSH brush);
HBITMAP SelectObject(HDC surface, HBITMAP bitmap);
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteObject(HFONT font);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HRGN region);

HDC CreateCompatibleDC(HDC surface);
BOOL DeleteDC(HDC surface);
int SetMapMode(HDC surface, int mode);
int GetMapMode(HDC surface);
// LOGPIXELSY: the surface's pixels an inch high, 96 on a screen of device
// pixel ratio 1 and as many more as the ratio is on another.
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC surface, int index);
// Whether any pixel of the rectangle lies inside the surface's clip (a
// paint's region; the whole surface when it has none).
BOOL RectVisible(HDC surface, const RECT* rect);
HBITMAP CreateCompatibleBitmap(HDC surface, int width, int height);
// Looks the name up in the instance's resources, case-insensitively.
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);
int GetObject(HGDIOBJ object, int size, void* out);  // BITMAP for bitmaps
int GetObject(HBITMAP bitmap, int size, void* out);
// The bitmap's pixels row by row, top first, each a 32-bit 0x00RRGGBB
// value, as many as fit in size bytes. The bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop);

// A bitmap of the given pixels, row after row. 8 bits per pixel make a
// mask for MaskBlt: each byte is how much of the pixel the shape covers,
// 0 to 255. No other depth is made.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
// The one form taken: MAKEROP4(PATAND, DSTCOPY) with an 8-bit mask and no
// source: where the mask is 255 the target becomes itself AND the target's
// brush, where it is 0 it stays, and between the two are mixed by the mask
// (the smooth edge of a shape). Laid again at the same place, it changes
// nothing where it already lies.
BOOL MaskBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask,
             int mx, int my, DWORD rop);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // null: all

// ---------------------------------------------------------------------------
// 4. Windows, messages, menus, dialogs, timers
// ---------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* window_class);
// x and y place the outer frame's top-left corner on the screen unless x
// is CW_USEDEFAULT; width and height are the outer size.
HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND window, int show);
// The window, when it is on the screen, becomes the active one with the
// keyboard (another window of the program, such as one of the toolkit's,
// had it). Returns nullptr: which window was active is not kept.
HWND SetActiveWindow(HWND window);
BOOL UpdateWindow(HWND window);  // sends WM_PAINT now when anything is invalid
BOOL DestroyWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
// The window's outer rectangle on the screen, frame and caption included,
// as CreateWindow takes it (the height the status line of SetStatusText
// added below when it was made left out); FALSE while the window is not on
// the screen (never in scripted mode).
BOOL GetWindowRect(HWND window, RECT* rect);
// The window's state and its normal rectangle: the one GetWindowRect gives
// while it is neither maximised nor minimised, else the one it had before
// (or was made with). ShowWindow with SW_SHOWMAXIMIZED maximises a window,
// one not yet on the screen as it appears; its normal rectangle stays.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);

// The message loop. GetMessage waits; PeekMessage (remove = true) never does.
// Posted messages come first, then WM_QUIT, then WM_PAINT while something is
// invalid, then WM_TIMER, like the window system they stand in for. In
// scripted mode nothing arrives by itself, so GetMessage on an empty queue
// returns FALSE instead of waiting. DefWindowProc destroys the window on
// WM_CLOSE, validates an unhandled WM_PAINT and lets F10 open the menu;
// system keys do nothing else.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
constexpr UINT PM_REMOVE = 1;
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);

HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);

// Menu items are addressed by command number.
HMENU GetMenu(HWND window);
BOOL EnableMenuItem(HMENU menu, UINT command, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT command, UINT flags);
UINT GetMenuState(HMENU menu, UINT command, UINT flags);  // 0xFFFFFFFF: none
// A new item (MF_STRING, the text Shift-JIS with "&" before its mnemonic) or
// a separator line (MF_SEPARATOR) in the pop-up that holds the item with the
// command `before`, in front of that item (MF_BYCOMMAND). FALSE when no item
// has that command.
BOOL InsertMenu(HMENU menu, UINT before, UINT flags, UINT command, const char* text);

// A library of the program's own, loaded while it runs: a relative file
// name is found from the program's folder. Null when it cannot be loaded
// (the reason is told on stderr); kept until the program ends.
HMODULE LoadLibrary(const char* file);
// Null when the library has no such function.
FARPROC GetProcAddress(HMODULE module, const char* name);

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
// Runs a modal dialog from the instance's template; -1 when it cannot.
// While it is open the main window still gets its paints and timer ticks.
int DialogBox(HINSTANCE instance, const char* template_name, HWND owner, FARPROC proc);
BOOL EndDialog(HWND dialog, int result);
BOOL CheckRadioButton(HWND dialog, int first, int last, int checked);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Without owner it is application-modal; returns when dismissed.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The file dialog for saving a CSV file: title in Shift-JIS, the suggested
// path and the chosen one as the file system spells them. FALSE (path "")
// when the user cancels or the path does not fit in size bytes.
BOOL ChooseSaveFile(HWND owner, const char* title, const char* suggested, char* path, int size);

// Timer 1 of the main window: one WM_TIMER per interval until killed;
// setting it again replaces it, killing it drops a tick not yet handled.
// Returns 0 on failure (no window).
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);

// A line of text (Shift-JIS) under the main window's client area, outside
// it. The first call adds the line and makes the window taller by its
// height, so the client area keeps its size.
BOOL SetStatusText(HWND window, const char* text);
// A note shown in the line in place of its text (which stays as it was set)
// until a null or empty note takes it away.
BOOL SetStatusNote(HWND window, const char* text);
// The line's text in that font (its height in the client area's pixels),
// or in the toolkit's own with a null font. The window keeps its size: the
// client area gives the line the room it takes, or gets back what it
// gives.
BOOL SetStatusFont(HWND window, HFONT font);
// The line's height in the client area's pixels; 0 without a line.
int GetStatusHeight(HWND window);

// Whether a key is down, as of the message being handled (bit 15).
short GetKeyState(int vk);

// ---------------------------------------------------------------------------
// 5. Files, profile files, text case, sound, help
// ---------------------------------------------------------------------------

// Profile (INI) files. A bare file name such as "ZORVAN.INI" lives in the
// user's configuration folder ($XDG_CONFIG_HOME/zorvanta, by default
// ~/.config/zorvanta); without a home folder there is none, nothing is read
// or written and the user is told once. Section and key names match
// regardless of case; other sections, keys and lines are kept as they are.
// Files of more than 1 MiB are not read, and no write makes a file bigger.
// A write reads the file afresh under an exclusive lock (FILE.lock beside
// it), follows a symbolic link to its target and replaces the target
// atomically (temporary file, then rename); a hard-linked file, and one that
// cannot be renamed over, is written in place. A file the user may not
// write (another user's, or write-protected) is left alone: the write fails.
// Temporary files left by killed writers are removed the first time a
// process reads or writes the file.
int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                            int size, const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
// Holds the file's lock from LockProfile to UnlockProfile, so that a read
// and the write that depends on it are one step for every copy of the
// program. Nests; the profile calls made meanwhile use the lock held.
void LockProfile(const char* file);
void UnlockProfile(const char* file);
// The lock's name is the file's with this after it.
constexpr const char* PROFILE_LOCK_SUFFIX = ".lock";
// Where a profile file is read and written (a bare name in the
// configuration folder), for what must never be written over it; "" for a
// bare name without a home folder. Valid until the next call.
const char* platform_profile_path(const char* file);

// The folder the program keeps its data in: $XDG_DATA_HOME/zorvanta, by
// default ~/.local/share/zorvanta (a test can set another). It may not
// exist yet. "" without a home folder: nothing is to be kept then.
const char* platform_data_folder();

HFILE _lopen(const char* path, int mode);
UINT _lread(HFILE file, void* buffer, UINT size);  // 0xFFFFFFFF on failure
HFILE _lclose(HFILE file);

// Upper-cases single-byte a-z in place; the trail byte of a double-byte
// Shift-JIS character is left alone.
UINT AnsiUpperBuff(char* buffer, UINT length);

// Starts the sound and returns at once; silent without an audio device. The
// name is a file resource of the instance ("zorvan.wav") or a path.
BOOL sndPlaySound(const char* name, UINT flags);

// Opens the program's help. HELP_CONTENTS opens it at its contents. The
// help window opens beside `window`, or where SetHelpPlace put it; when it
// closes, `window` is told where it was (WM_HELPCLOSED).
BOOL WinHelp(HWND window, const char* file, UINT command, DWORD data);
// Where the help window opens the first time: its client area on the
// screen, brought back inside the screen's free area (a place the last run
// kept, say). An empty rectangle: beside the window that opens it.
void SetHelpPlace(const RECT& place);

// ---------------------------------------------------------------------------
// 6. Run-time library stand-ins
// ---------------------------------------------------------------------------

// Seconds since the epoch, from the layer's clock (a test can set it).
long platform_time();
// Milliseconds of a steady clock for measuring durations (a test sets it
// with the seconds clock and moves it on by hand).
long long platform_milliseconds();
// The linear congruential generator: state * 22695477 + 1, result bits 16
// to 30 of the state (0..32767).
void platform_srand(unsigned seed);
int platform_rand();
