// LineStripBuilder: turns a polyline into a camera-facing strip of two vertices per point, its
// width and colour running from the first point to the last. The trail renderer fills the
// device's streaming buffer with it.
#pragma once

#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"

struct MinMaxAABB;

// The strip vertex (channels position, colour and uv: mask 13).
struct LineStripVertex {
  Vector3f position;
  ColorRGBA32 color;
  Vector2f uv;
};
static_assert(sizeof(LineStripVertex) == 24, "the strip vertex layout");

struct LineStripBuilder {
  LineStripVertex* output = nullptr;      // 2 vertices per point
  MinMaxAABB* bounds = nullptr;           // grown by the untransformed points
  const ColorRGBA32* gradient = nullptr;  // 5 keys at 0, 1/4, 2/4, 3/4 and 1; or none
  ColorRGBAf startColor{0, 0, 0, 0}, endColor{0, 0, 0, 0};  // without a gradient
  Matrix4x4f transform = Matrix4x4f::kIdentity;             // applied to the points
  float startWidth = 1.0f, endWidth = 1.0f;

  // points holds count (at least 2) points, the first at the start of the strip.
  void Build(const Vector3f* points, int count) const;
};

// The colour at t of a five-key gradient: keys k and k + 1 blended bytewise in 256 steps.
ColorRGBA32 EvaluateGradient(const ColorRGBA32* gradient, float t);
