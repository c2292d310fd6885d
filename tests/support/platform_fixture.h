// A window of the window-system layer alone, without the program: a class
// with a small menu, accelerators and a dialog of its own, a window
// procedure that records what reaches it, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/resources.h"
#include "platform/sjis.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace platform_fixture {

constexpr int ITEM_PLAIN = 1, ITEM_OTHER = 2, ITEM_LEFT_BAR = 3, ITEM_RIGHT = 10, ITEM_RIGHT_POPUP = 12;

inline constexpr MenuTemplateRow menu_rows[] = {
    {0, SJ("ファイル(&F)"), -1},   {1, SJ("項目(&A)"), ITEM_PLAIN},   {1, "Other", ITEM_OTHER},
    {0, "Bar", ITEM_LEFT_BAR},     {0, SJ("\b前へ(&P)"), ITEM_RIGHT}, {0, SJ("ヘルプ(&H)"), -1},
    {1, "Help", ITEM_RIGHT_POPUP},
};
inline constexpr MenuTemplate menus[] = {{"TestMenu", menu_rows, 7}};

inline constexpr AccelTemplateRow accel_rows[] = {{FVIRTKEY | FCONTROL, 'P', 10},
                                                  {FVIRTKEY | FCONTROL, 'N', 11}};
inline constexpr AccelTemplate accels[] = {{"Keys", accel_rows, 2}};

// The dialog's controls: OK and Cancel have the window system's IDs, the
// others the fixture's own.
constexpr int RADIO_ONE = 101, GROUP_BOX = 102, RADIO_TWO = 103, NUMBER_TEXT = 105;
using K = DialogControlKind;
inline constexpr DialogControlTemplate with_close_controls[] = {
    {K::DefPushButton, IDOK, "OK", 10, 50, 40, 14, WS_TABSTOP},
    {K::PushButton, IDCANCEL, "Cancel", 60, 50, 40, 14, WS_TABSTOP},
    {K::RadioButton, RADIO_ONE, "one", 10, 10, 60, 12, WS_GROUP | WS_TABSTOP},
    {K::RadioButton, RADIO_TWO, "two", 10, 25, 60, 12, WS_TABSTOP},
    {K::GroupBox, GROUP_BOX, "group", 5, 2, 100, 40, WS_GROUP},
    {K::LeftText, NUMBER_TEXT, "x.xx", 80, 10, 20, 8, 0},
};
inline constexpr DialogTemplate dialogs[] = {
    {"WithClose", "Test", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 120, 70,
     with_close_controls, 6},
    {"WithoutClose", "Test", WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 10, 10, 120, 70,
     with_close_controls, 6},
};

inline const ResourceTable resources = {menus, 1, accels, 1, dialogs, 2, nullptr, 0};

inline std::vector<MSG>& received() {
  static std::vector<MSG> messages;
  return messages;
}

inline LRESULT record_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received().push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(window, message, wParam, lParam);
}

// Messages of one kind that reached the procedure, in order.
inline std::vector<MSG> received_of(std::initializer_list<UINT> kinds) {
  std::vector<MSG> out;
  for (const MSG& m : received()) {
    for (UINT k : kinds) {
      if (m.message == k) out.push_back(m);
    }
  }
  return out;
}

class layer_window : public testing::Test {
 protected:
  void SetUp() override {
    platform_test::reset();
    platform_test::enable_scripted_mode();
    received().clear();
    instance = CreateInstance(&resources);
    WNDCLASS c{};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = record_proc;
    c.hInstance = instance;
    c.lpszMenuName = "TestMenu";
    c.lpszClassName = "layer-test";
    ASSERT_NE(RegisterClass(&c), 0);
    window = CreateWindow("layer-test", "Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 640, 480, nullptr,
                          nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr);
    platform_test::resize_client(200, 150);
    pump();
    received().clear();
  }
  void TearDown() override { platform_test::reset(); }

  // Runs the queue the way the program's loop does, accelerators first.
  bool pump(HACCEL accelerators = nullptr) {
    return platform_test::pump([&](MSG& m) {
      if (accelerators == nullptr || !TranslateAccelerator(window, accelerators, &m)) DispatchMessage(&m);
    });
  }

  // Fills the whole client area through a window surface.
  void fill_client(COLORREF color) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(color);
    HBRUSH old = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, -1, -1, 201, 151);
    SelectObject(dc, old);
    SelectObject(dc, old_pen);
    ReleaseDC(window, dc);
    DeleteObject(brush);
  }

  HINSTANCE instance = nullptr;
  HWND window = nullptr;
};

inline COLORREF pixel(int x, int y) {
  return platform_test::client_pixel(x, y);
}

// Pixels in [left, right) x [top, bottom) that are not `background`.
struct ink_box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
inline ink_box ink(int left, int top, int right, int bottom, COLORREF background) {
  ink_box box;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (pixel(x, y) == background) continue;
      ++box.count;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

}  // namespace platform_fixture
