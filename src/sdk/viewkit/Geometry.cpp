/*
 * Implements the transform arithmetic and the text forms of rectangles and colours. Points are
 * treated as row vectors, which fixes the order of terms in Concat and the signs in Rotation.
 */
#include "viewkit/Geometry.h"

#include <algorithm>
#include <cstdio>

namespace viewkit {

std::string Rect::ToString() const {
  char text[128];
  std::snprintf(text, sizeof(text), "{{%g, %g}, {%g, %g}}", origin.x, origin.y, size.width,
                size.height);
  return text;
}

AffineTransform AffineTransform::Rotation(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // A quarter turn takes (1, 0) to (0, 1).
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::Concat(const AffineTransform& o) const {
  // This translation passes through o as well: an offset of 5 followed by a scale of 2 becomes 10.
  return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
          c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::Inverted() const {
  const float det = a * d - b * c;
  // A transform that flattens the plane has no inverse and is returned unchanged.
  if (det == 0) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::ApplyToRect(const Rect& r) const {
  // The null rectangle's infinite origin would turn into NaN when multiplied by a zero term.
  if (r.IsNull()) return r;
  const Point corners[4] = {Apply({r.MinX(), r.MinY()}), Apply({r.MaxX(), r.MinY()}),
                            Apply({r.MinX(), r.MaxY()}), Apply({r.MaxX(), r.MaxY()})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

std::string Color::ToHex() const {
  auto byte = [](float v) {
    // Clamped first, so a component never needs more than two digits; 0.5 gives 127.5, rounded to
    // 128, or 80.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  char text[16];
  std::snprintf(text, sizeof(text), "%02X%02X%02X%02X", byte(red), byte(green), byte(blue),
                byte(alpha));
  return text;
}

}  // namespace viewkit
