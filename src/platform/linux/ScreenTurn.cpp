/*
 * Maps points, sizes and pixels between a view and the glass showing it, all steered by the one
 * field quarters. Any value but 1 and -1 acts as no turn.
 */
#include "platform/linux/ScreenTurn.h"

#include <cstring>

ScreenTurn ScreenTurn::ForViewAngle(float angle, bool shapesDiffer) {
  ScreenTurn turn;
  // When the shapes agree the angle is ignored, and an angle of 0 also leaves the picture
  // unturned.
  if (shapesDiffer) turn.quarters = angle > 0.0f ? 1 : angle < 0.0f ? -1 : 0;
  return turn;
}

void ScreenTurn::GlassPointOf(float viewWidth, float viewHeight, float x, float y, float* gx,
                              float* gy) const {
  // With a 480 x 320 view and quarters 1, the view's top left (0, 0) lands on (320, 0), the top
  // right of the 320 wide glass.
  if (quarters == 1) {
    *gx = viewHeight - y;
    *gy = x;
  } else if (quarters == -1) {
    *gx = y;
    *gy = viewWidth - x;
  } else {
    *gx = x;
    *gy = y;
  }
}

void ScreenTurn::ViewPointOf(float viewWidth, float viewHeight, float gx, float gy, float* x,
                             float* y) const {
  // Undoes GlassPointOf with the same view size: (320, 0) gives (0, 0) again.
  if (quarters == 1) {
    *x = gy;
    *y = viewHeight - gx;
  } else if (quarters == -1) {
    *x = viewWidth - gy;
    *y = gx;
  } else {
    *x = gx;
    *y = gy;
  }
}

void ScreenTurn::GlassSizeOf(int width, int height, int* glassWidth, int* glassHeight) const {
  *glassWidth = IsTurned() ? height : width;
  *glassHeight = IsTurned() ? width : height;
}

void ScreenTurn::TurnPicture(int width, int height, const uint8_t* rgba,
                             std::vector<uint8_t>* out) const {
  const size_t size = static_cast<size_t>(width) * height * 4;
  out->resize(size);
  if (!IsTurned()) {
    std::memcpy(out->data(), rgba, size);
    return;
  }
  // Rows run from the bottom here: a quarter clockwise takes the view's pixel (x, y) to the
  // glass's (y, width - 1 - x), the other way to (height - 1 - y, x); the glass is height wide.
  const int glassWidth = height;
  const auto* in = reinterpret_cast<const uint32_t*>(rgba);
  auto* to = reinterpret_cast<uint32_t*>(out->data());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int gx = quarters == 1 ? y : height - 1 - y;
      const int gy = quarters == 1 ? width - 1 - x : x;
      // For a 3 x 2 picture and quarters 1, pixel (0, 0) goes to (0, 2), index 4.
      to[static_cast<size_t>(gy) * glassWidth + gx] = in[static_cast<size_t>(y) * width + x];
    }
}
