// Float rectangle: x, y is the minimum corner.
#pragma once

// Holds a rectangle as a corner and a size, and derives the far edges on demand. Clipping works on
// edges and converts back to a size, and serialization passes the four stored floats in
// declaration order.
struct Rectf {
  float x, y, width, height;

  constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
  constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
      : x(inX), y(inY), width(inWidth), height(inHeight) {}

  float GetXMax() const { return x + width; }
  float GetYMax() const { return y + height; }

  // Clips this rectangle to other in place; a negative width or height becomes 0.
  void Intersect(const Rectf& other) {
    // Both far edges are taken before x and y move. Clipping x 0, width 10 to x 6, width 10 leaves
    // x 6, width 4.
    float xMax = x + width, yMax = y + height;
    float otherXMax = other.x + other.width, otherYMax = other.y + other.height;
    if (x < other.x) x = other.x;
    if (xMax > otherXMax) xMax = otherXMax;
    if (y < other.y) y = other.y;
    if (yMax > otherYMax) yMax = otherYMax;
    width = xMax - x;
    height = yMax - y;
    // Disjoint spans end up here: 0 to 2 against 5 to 7 gives 2 - 5 = -3, so width becomes 0 while
    // x stays 5.
    if (width < 0.0f) width = 0.0f;
    if (height < 0.0f) height = 0.0f;
  }

  // Exact comparison without tolerance; a NaN field makes a rectangle unequal even to itself.
  bool operator==(const Rectf& r) const {
    return x == r.x && y == r.y && width == r.width && height == r.height;
  }
  bool operator!=(const Rectf& r) const { return !(*this == r); }

  static const char* GetTypeString() { return "Rectf"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
  }
};
