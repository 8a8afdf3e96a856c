/*
 * Keeps a kit sphere shape in step with a stored radius and centre and with the transform's scale.
 * The radius reaches the shape through GetScaledRadius, the centre through the transform-change
 * path as part of the local pose. Without a shape the setters only store their values, which
 * Create and the pose methods read later.
 */
#include "dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

IMPLEMENT_OBJECT_CLASS(SphereCollider, false)

void SphereCollider::AwakeFromLoad(int mode) {
  if (m_Shape != nullptr) {
    // Passing the fields to their own setters pushes deserialized values into an existing shape.
    SetRadius(m_Radius);
    SetCenter(m_Center);
  }
  Super::AwakeFromLoad(mode);
}

void SphereCollider::Reset() {
  Super::Reset();
  m_Radius = 0.5f;
  m_Center = Vector3f::kZero;
}

void SphereCollider::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  AABB bounds;
  if (CalculateLocalBounds(&bounds)) {
    const Vector3f& e = bounds.m_Extent;
    // The largest half extent becomes the radius: extents (1, 2, 0.5) give 2.
    SetRadius(std::max(e.x, std::max(e.y, e.z)));
    SetCenter(bounds.m_Center);
  } else {
    SetRadius(0.5f);
    SetCenter(Vector3f::kZero);
  }
}

// A sphere cannot stretch, so the largest absolute axis scale counts: radius 0.5 under scale (1,
// -3, 2) gives 1.5. The floor keeps the radius above zero.
float SphereCollider::GetScaledRadius() {
  const Vector3f s = Abs(GetComponentTransform().GetWorldScaleLossy());
  return std::max(std::fabs(m_Radius * std::max(s.x, std::max(s.y, s.z))), 1e-5f);
}

AABB SphereCollider::GetBounds() {
  if (m_Shape == nullptr) return Collider::GetBounds();
  const float r = GetScaledRadius();
  return AABB(GetComponentTransform().TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignore) {
  if (m_Shape != nullptr) Cleanup();
  NxSphereShapeDesc desc;
  desc.radius = GetScaledRadius();
  CreateShape(desc, true, ignore);
}

void SphereCollider::ScaleChanged() {
  if (m_Shape != nullptr) m_Shape->setRadius(GetScaledRadius());
}

void SphereCollider::SetRadius(float radius) {
  // An equal value does not return early; AwakeFromLoad relies on the shape being updated anyway.
  if (radius != m_Radius) m_Radius = radius;
  if (m_Shape == nullptr) return;
  m_Shape->setRadius(GetScaledRadius());
  // A new size changes the body's inertia.
  UpdateAttachedRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center) {
  if (!(center == m_Center)) m_Center = center;
  if (m_Shape != nullptr) TransformChanged(kCenterChanged);
}

bool SphereCollider::ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out) {
  return ComputeLocalPoseWithCenter(collider, body, m_Center, out);
}

void SphereCollider::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  UpdateShapeAfterTransformChange(changeMask);
}

void SphereCollider::UpdateStaticActorPose() { UpdateStaticActorPoseWithCenter(m_Center); }

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale) {
  // The skeleton is an octahedron with its corners at distance a from the centre: radius 0.5 and
  // scale 0.8 give 0.4.
  const float a = m_Radius * scale;
  NxVec3 points[6] = {{0, -a, 0}, {-a, 0, 0}, {0, 0, -a}, {a, 0, 0}, {0, 0, a}, {0, a, 0}};
  for (NxVec3& p : points) p += ToNx(m_Center);
  // Four faces fan around the bottom corner 0 and four around the top corner 5, all wound to face
  // outwards.
  static const NxU32 kTriangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                         {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
  NxSimpleTriangleMesh mesh;
  mesh.numVertices = 6;
  mesh.numTriangles = 8;
  mesh.pointStrideBytes = sizeof(NxVec3);
  mesh.triangleStrideBytes = 3 * sizeof(NxU32);
  mesh.points = points;
  mesh.triangles = kTriangles;
  return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->createCCDSkeleton(mesh) : nullptr;
}
