// One hit of a physics query, in the field order of the managed RaycastHit: point, normal, face
// index, distance, barycentric coordinates and the collider hit (replaced by its script
// wrapper before it reaches scripts).
#pragma once

#include "math/Vector2f.h"
#include "math/Vector3f.h"

class Collider;

struct RaycastHit {
  Vector3f point;
  Vector3f normal;
  int faceIndex = 0;
  float distance = 0.0f;
  Vector2f barycentric;
  Collider* collider = nullptr;
};

struct NxRaycastHit;
struct NxSweepQueryHit;

// Kit hits converted; sweep distances are the hit fraction times the sweep length.
RaycastHit ToRaycastHit(const NxRaycastHit& hit);
RaycastHit ToRaycastHit(const NxSweepQueryHit& hit, float sweepLength);
