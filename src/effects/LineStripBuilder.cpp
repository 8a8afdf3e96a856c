#include "effects/LineStripBuilder.h"

#include <cmath>

#include "geometry/AABB.h"

ColorRGBA32 EvaluateGradient(const ColorRGBA32* gradient, float t) {
  const unsigned k = static_cast<unsigned>(t * 262143.0f);
  const unsigned key = k >> 16;
  return Lerp(gradient[key], gradient[key + 1], static_cast<int>((k >> 8) & 255));
}

void LineStripBuilder::Build(const Vector3f* points, int count) const {
  if (count < 2) return;
  Vector3f direction(0, 0, 0);
  Vector3f next = transform.MultiplyPoint3(points[0]);
  for (int i = 0; i < count; ++i) {
    const Vector3f q = next;
    if (i + 1 < count) {
      next = transform.MultiplyPoint3(points[i + 1]);
      direction = q - next;
    }
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    const float halfWidth = (startWidth * (1.0f - t) + endWidth * t) * 0.5f;
    // The view ray through the point crossed with the direction, kept in the view plane.
    float sx = q.y * direction.z - q.z * direction.y;
    float sy = q.z * direction.x - q.x * direction.z;
    const float length = std::sqrt(sx * sx + sy * sy);
    if (length > 0.0f) {
      sx *= halfWidth / length;
      sy *= halfWidth / length;
    }
    const ColorRGBA32 color = gradient != nullptr ? EvaluateGradient(gradient, t)
                                                  : ColorRGBA32(Lerp(startColor, endColor, t));
    LineStripVertex& a = output[2 * i];
    a.position = Vector3f(q.x - sx, q.y - sy, q.z);
    a.color = color;
    a.uv = Vector2f(t, 1.0f);
    LineStripVertex& b = output[2 * i + 1];
    b.position = Vector3f(q.x + sx, q.y + sy, q.z);
    b.color = color;
    b.uv = Vector2f(t, 0.0f);
    if (bounds != nullptr) bounds->Encapsulate(points[i]);
  }
}
