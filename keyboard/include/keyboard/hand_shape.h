// The outline of a hand picture as a distance field, and its coverage of
// the pixels of the picture drawn at any size: the smooth drawing's hand.
// tools/make_hands.py fits the outline and draws the hand bitmaps from it;
// keyboard/src/hand_outline.h is its output.
#pragma once

#include <cstdint>
#include <vector>

// A finger: a capsule from its base to its tip, tapering.
struct hand_finger {
  double base_x, base_y, base_radius;
  double tip_x, tip_y, tip_radius;
};

struct hand_point {
  double x, y;
};

struct hand_outline {
  hand_finger fingers[5];
  hand_point palm[8];  // convex, grown by palm_rounding
  double palm_rounding;
  double web_rounding;  // the smooth union of the palm and the fingers
  // The skin lies in [left, right) x [top, bottom) of the picture: the
  // fingertips' rows above stay white and the wrist is cut at the bottom.
  int top, bottom, left, right;
  int skin_red, skin_green, skin_blue;
};

// The signed distance at a point of the picture (below zero inside), in
// the picture's pixels.
double hand_distance(const hand_outline& outline, double x, double y);

// How much of each pixel of the picture drawn `width` x `height` (from
// `picture_width` x `picture_height`) the hand covers, 0 to 255, row by row,
// from the distance to the outline at its centre:
// pixel (i, j) covers the picture's [i, i + 1) x [j, j + 1) scaled, as a
// nearest-neighbour stretch of the bitmap places its pixels. With
// `arm_rows` the wrist is not cut at the picture's bottom: the arm goes on
// down, as wide as the bottom of the palm, through that many rows more.
std::vector<uint8_t> hand_coverage(const hand_outline& outline, int width, int height, int picture_width,
                                   int picture_height, int arm_rows = 0);
