// The toolkit's geometry in points: points, sizes, rectangles (with the null rectangle whose
// origin is at positive infinity), affine transforms and colours with components in 0..1.
#pragma once

#include <cmath>
#include <limits>
#include <string>

namespace viewkit {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

struct Size {
  float width = 0, height = 0;
  bool operator==(const Size& other) const {
    return width == other.width && height == other.height;
  }
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float width, float height) : origin{x, y}, size{width, height} {}

  static Rect Null() {
    const float inf = std::numeric_limits<float>::infinity();
    return Rect(inf, inf, 0, 0);
  }
  bool IsNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
  float MinX() const { return std::fmin(origin.x, origin.x + size.width); }
  float MinY() const { return std::fmin(origin.y, origin.y + size.height); }
  float MaxX() const { return std::fmax(origin.x, origin.x + size.width); }
  float MaxY() const { return std::fmax(origin.y, origin.y + size.height); }
  float MidX() const { return origin.x + size.width / 2; }
  float MidY() const { return origin.y + size.height / 2; }
  // Edges are half open: a point on the right or bottom edge is outside.
  bool Contains(Point p) const {
    return !IsNull() && p.x >= MinX() && p.x < MaxX() && p.y >= MinY() && p.y < MaxY();
  }
  Rect Offset(float dx, float dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
  }
  Rect Inset(float dx, float dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  bool operator==(const Rect& other) const { return origin == other.origin && size == other.size; }
  // "{{x, y}, {w, h}}", the platform's string form of a rectangle.
  std::string ToString() const;
};

// [a b 0; c d 0; tx ty 1]: a point (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform Identity() { return {}; }
  static AffineTransform Rotation(float radians);
  static AffineTransform Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform Translation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // this, then other.
  AffineTransform Concat(const AffineTransform& other) const;
  AffineTransform Inverted() const;
  Point Apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the transformed rectangle.
  Rect ApplyToRect(const Rect& r) const;
  bool operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
};

struct Color {
  float red = 0, green = 0, blue = 0, alpha = 1;
  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
  bool operator==(const Color& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  // "RRGGBBAA" in upper-case hexadecimal, rounded to 8 bits a component (for records and dumps).
  std::string ToHex() const;
};

}  // namespace viewkit
