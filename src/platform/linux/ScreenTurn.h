// How the device's glass shows the game view: as it is, or a quarter turn either way, as a device
// held upright shows a game locked to landscape (and the other way round). Points and pixels of
// the glass map to the view's and back, and a presented picture is turned onto the glass.
#pragma once

#include <cstdint>
#include <vector>

struct ScreenTurn {
  // 0: the glass shows the view as it is; 1: turned a quarter clockwise (the view's top runs down
  // the glass's right edge, landscape left on a device held upright); -1: a quarter the other way.
  int quarters = 0;

  bool IsTurned() const { return quarters == 1 || quarters == -1; }
  // The turn a view's transform angle (radians; +pi/2 landscape left, -pi/2 landscape right)
  // puts on the glass when the view's shape is not the glass's.
  static ScreenTurn ForViewAngle(float angle, bool shapesDiffer);

  // Points (or pixels) from the top left: a place on the glass of a view of viewWidth x
  // viewHeight, and the view's place under a point of the glass.
  void GlassPointOf(float viewWidth, float viewHeight, float x, float y, float* gx,
                    float* gy) const;
  void ViewPointOf(float viewWidth, float viewHeight, float gx, float gy, float* x, float* y) const;
  // The glass's size for a view of width x height.
  void GlassSizeOf(int width, int height, int* glassWidth, int* glassHeight) const;
  // A picture of the view (RGBA8, width x height, bottom row first) as the glass shows it, in
  // the same layout; a copy when the view is not turned.
  void TurnPicture(int width, int height, const uint8_t* rgba, std::vector<uint8_t>* out) const;
};
