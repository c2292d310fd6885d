// A headless main window of a chosen client size to draw on, for tests that
// look at the pixels.
//
//   class Keyboard : public surface_fixture {
//     void SetUp() override { open_window(640, 480); }
//   };
//   TEST_F(Keyboard, ...) {
//     draw_keyboard(surface);
//     const screen before = grab();
//     ...
//     EXPECT_TRUE(same_screen(before, grab()));
//   }
//
// open_window starts the program the real way (support/program.h) with
// steps that draw nothing, so the client area is white and the metrics,
// fonts, brushes, memory drawing context, keybitmap and hand pictures are
// those of that size; `surface` is a window surface (GetDC) like the surface
// of one event. Key flags start at their initial values. Opening again, or
// TearDown (which may be called more than once), closes the window first.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "keyboard/key_tables.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "support/files.h"
#include "support/program.h"

// The client area's pixels, row by row, 0x00BBGGRR.
struct screen {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The first and last row (or column) of a band; empty when there is none.
struct ink_span {
  int first = -1;
  int last = -1;
  bool empty() const { return first < 0; }
};

class surface_fixture : public testing::Test {
 protected:
  // with_hand_pictures false: the hand pictures loaded at start-up are
  // deleted and lefthand and righthand are null, for a test to put its own.
  void open_window(int width = 640, int height = 480, bool with_hand_pictures = true) {
    TearDown();
    reset_key_flags();
    config_ = std::make_unique<temp_dir>();
    start_program(config_->path(), recording_steps, width, height);
    if (!with_hand_pictures) {
      DeleteObject(lefthand);
      DeleteObject(righthand);
      lefthand = nullptr;
      righthand = nullptr;
    }
    surface = GetDC(main_window);
    open_ = true;
  }

  void TearDown() override {
    if (!open_) return;
    ReleaseDC(main_window, surface);
    surface = nullptr;
    stop_program();
    reset_key_flags();
    open_ = false;
  }

  // A resize as the user makes it; the surface is taken again afterwards.
  void resize(int width, int height) {
    ReleaseDC(main_window, surface);
    platform_test::resize_client(width, height);
    settle();
    surface = GetDC(main_window);
  }

  // Erases the whole client area to white through a paint, as a repaint
  // would; the surface keeps its state.
  void clear() {
    InvalidateRect(main_window, nullptr, TRUE);
    settle();
  }

  COLORREF pixel(int x, int y) const { return platform_test::client_pixel(x, y); }

  // The pixels of the rectangle left..right-1 by top..bottom-1, row by row.
  std::vector<COLORREF> pixels(int left, int top, int right, int bottom) const {
    std::vector<COLORREF> out;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) out.push_back(pixel(x, y));
    }
    return out;
  }

  screen grab() const {
    screen shot;
    shot.width = platform_test::client_width();
    shot.height = platform_test::client_height();
    shot.pixels = pixels(0, 0, shot.width, shot.height);
    return shot;
  }

  // Rows (columns) of the rectangle that hold a pixel that is not white.
  ink_span ink_rows(int left, int top, int right, int bottom) const {
    ink_span span;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (pixel(x, y) != 0x00FFFFFF) {
          if (span.empty()) span.first = y;
          span.last = y;
          break;
        }
      }
    }
    return span;
  }
  ink_span ink_columns(int left, int top, int right, int bottom) const {
    ink_span span;
    for (int x = left; x < right; ++x) {
      for (int y = top; y < bottom; ++y) {
        if (pixel(x, y) != 0x00FFFFFF) {
          if (span.empty()) span.first = x;
          span.last = x;
          break;
        }
      }
    }
    return span;
  }

  int count_color(int left, int top, int right, int bottom, COLORREF color) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += pixel(x, y) == color;
    }
    return count;
  }

  // The texts of the message boxes shown since the window was opened.
  std::vector<std::string> message_box_texts() const {
    std::vector<std::string> texts;
    for (const auto& box : platform_test::message_boxes()) texts.push_back(box.text);
    return texts;
  }

  HDC surface = nullptr;

 private:
  std::unique_ptr<temp_dir> config_;
  bool open_ = false;
};

// Pixel-identical, or the first difference and how many pixels differ.
inline testing::AssertionResult same_screen(const screen& expected, const screen& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                       << expected.width << "x" << expected.height;
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (expected.pixels[i] != actual.pixels[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return testing::AssertionSuccess();
  char colours[64];
  std::snprintf(colours, sizeof colours, "0x%06X, expected 0x%06X",
                static_cast<unsigned>(actual.pixels[first]), static_cast<unsigned>(expected.pixels[first]));
  return testing::AssertionFailure() << differing << " pixels differ, the first at ("
                                     << first % expected.width << ", " << first / expected.width
                                     << "): " << colours;
}
