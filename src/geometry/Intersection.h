// Planes and spheres, and the intersection tests between them, boxes and frusta that culling
// runs every frame; also the frustum corners of a matrix and the area of a triangle.
#pragma once

#include "geometry/AABB.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"

// normal · p + d >= 0 on the positive side. Frustum planes point inwards.
struct Plane {
  Vector3f normal;
  float d = 0.0f;

  float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + d; }
};

struct Sphere {
  Vector3f center;
  float radius = 0.0f;
};

// Strict: a sphere touching the box (squared distance = radius²) does not intersect it.
bool TestSphereAABB(const AABB& box, const Sphere& sphere);
// False when the box lies wholly on the negative side of some plane.
bool TestAABBAgainstPlanes(const AABB& box, const Plane* planes, int count);
bool TestAABBAgainstFrustum(const AABB& box, const Plane planes[6]);
// False when the sphere lies wholly on the negative side of some plane.
bool TestSphereAgainstPlanes(const Vector3f& center, float radius, const Plane* planes, int count);
bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6]);
// Strict: boxes that only touch do not overlap.
bool TestAABBOverlap(const AABB& a, const AABB& b);

// The unit cube's corners through M with a perspective divide, in the order (-1,-1,-1),
// (1,-1,-1), (1,1,-1), (-1,1,-1), then the same at z = 1. For the inverse view-projection these
// are the near-plane then the far-plane corners, each counter-clockwise from the bottom left.
void FrustumCornersFromMatrix(const Matrix4x4f& m, Vector3f corners[8]);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// The six planes of a projection (or any clip) matrix: left, right, bottom, top, near, far;
// normalised, pointing inwards.
void FrustumPlanesFromMatrix(const Matrix4x4f& m, Plane planes[6]);
Plane PlaneThroughPoint(const Vector3f& normal, const Vector3f& point);
void NormalizePlane(Plane& plane);
