// The two hand pictures as files: their format, their two colours, and the
// fingertips the guide's placement table was measured on. (They are drawn
// by tools/make_hands.py.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

std::uint32_t u32(const std::string& d, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
std::uint16_t u16(const std::string& d, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1])
                                                                            << 8);
}

struct colour {
  int r, g, b;
  bool operator==(const colour&) const = default;
};
constexpr colour WHITE_RGB = {255, 255, 255};
constexpr colour SKIN_RGB = {255, 191, 127};

// A picture read from an 8-bit BMP: skin[y][x], top row first.
struct picture {
  std::vector<std::vector<bool>> skin;
  bool has(int x, int y) const { return skin[y][x]; }
};

// Checks the file's format on the way; a failed check leaves the picture empty.
void read_hand(const std::string& name, picture& out) {
  const std::string d = read_file(std::string(ZV_SOURCE_DIR) + "/resources/" + name);
  ASSERT_GE(d.size(), 54u) << name;
  EXPECT_EQ(d.substr(0, 2), "BM");
  EXPECT_EQ(u32(d, 2), d.size()) << "file size field";
  const std::uint32_t offset = u32(d, 10);
  EXPECT_EQ(u32(d, 14), 40u) << "BITMAPINFOHEADER";
  const int width = static_cast<std::int32_t>(u32(d, 18));
  const int height = static_cast<std::int32_t>(u32(d, 22));
  EXPECT_EQ(width, 192);
  EXPECT_EQ(height, 240) << "bottom-up";
  EXPECT_EQ(u16(d, 26), 1) << "planes";
  EXPECT_EQ(u16(d, 28), 8) << "bits per pixel";
  EXPECT_EQ(u32(d, 30), 0u) << "uncompressed";
  const std::uint32_t used = u32(d, 46);
  EXPECT_TRUE(used == 0 || used == 256) << "a 256-entry palette";
  ASSERT_EQ(offset, 14u + 40u + 256u * 4u);
  ASSERT_EQ(d.size(), offset + 192u * 240u);
  auto entry = [&](int index) {
    const size_t at = 54 + 4 * index;
    return colour{static_cast<unsigned char>(d[at + 2]), static_cast<unsigned char>(d[at + 1]),
                  static_cast<unsigned char>(d[at])};
  };
  bool white_used = false, skin_used = false;
  out.skin.assign(240, std::vector<bool>(192));
  for (int row = 0; row < 240; ++row) {
    for (int x = 0; x < 192; ++x) {
      const colour c = entry(static_cast<unsigned char>(d[offset + row * 192 + x]));
      const bool skin = c == SKIN_RGB;
      ASSERT_TRUE(skin || c == WHITE_RGB) << name << ": a third colour at (" << x << ", " << 239 - row << ")";
      out.skin[239 - row][x] = skin;
      (skin ? skin_used : white_used) = true;
    }
  }
  EXPECT_TRUE(white_used && skin_used);
}

struct fingertip {
  const char* finger;
  int tip_row;
  int first, last;  // the finger's columns ten rows below its tip
};

struct hand_case {
  const char* file;
  std::vector<fingertip> tips;
  int first_column, last_column;
};

const hand_case hands[] = {
    {"lefthand.bmp",
     {{"little", 65, 23, 37},
      {"ring", 31, 53, 70},
      {"middle", 16, 82, 99},
      {"index", 28, 119, 135},
      {"thumb", 98, 155, 173}},
     23,
     173},
    {"righthand.bmp",
     {{"thumb", 98, 17, 35},
      {"index", 29, 54, 71},
      {"middle", 16, 90, 109},
      {"ring", 32, 120, 137},
      {"little", 66, 154, 167}},
     17,
     167},
};

}  // namespace

TEST(hand_pictures, are_two_colour_bitmaps_with_the_fingertips_where_the_guide_expects) {
  for (const auto& h : hands) {
    SCOPED_TRACE(h.file);
    picture p;
    read_hand(h.file, p);
    if (HasFatalFailure()) continue;

    // Skin spans exactly these columns and rows 16 to 226; rows 0-15 and
    // 227-239 are white.
    int top = 240, bottom = -1, left = 192, right = -1;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 192; ++x) {
        if (!p.has(x, y)) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    EXPECT_EQ(top, 16);
    EXPECT_EQ(bottom, 226);
    EXPECT_EQ(left, h.first_column);
    EXPECT_EQ(right, h.last_column);

    for (const auto& t : h.tips) {
      SCOPED_TRACE(t.finger);
      // The tip: the finger's topmost skin row.
      bool above = false, on_tip = false;
      for (int x = t.first; x <= t.last; ++x) {
        for (int y = 0; y < t.tip_row; ++y) above |= p.has(x, y);
        on_tip |= p.has(x, t.tip_row);
      }
      EXPECT_FALSE(above);
      EXPECT_TRUE(on_tip);
      // Ten rows below, the finger is one run from first to last, white on
      // both sides.
      const int y = t.tip_row + 10;
      for (int x = t.first; x <= t.last; ++x) EXPECT_TRUE(p.has(x, y)) << x;
      EXPECT_FALSE(p.has(t.first - 1, y));
      EXPECT_FALSE(p.has(t.last + 1, y));
    }
  }
}
