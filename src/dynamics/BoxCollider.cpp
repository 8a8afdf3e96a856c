/*
 * Keeps a kit box shape in step with a size and a centre held in local space. The setters store
 * the value first and then push it to the shape if there is one, so they also work before
 * creation, which reads the same fields. The size reaches the kit as scaled half extents, the
 * centre as part of the pose.
 */
#include "dynamics/BoxCollider.h"

#include <cmath>

#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider, false)

void BoxCollider::AwakeFromLoad(int mode) {
  if (m_Shape != nullptr) {
    // Pushes the loaded values into an existing shape; the base call below creates a shape only if
    // there is none.
    SetSize(m_Size);
    SetCenter(m_Center);
  }
  Super::AwakeFromLoad(mode);
}

void BoxCollider::Reset() {
  Super::Reset();
  m_Center = Vector3f::kZero;
  m_Size = Vector3f::kOne;
}

void BoxCollider::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  AABB bounds;
  if (CalculateLocalBounds(&bounds)) {
    SetSize(bounds.m_Extent * 2.0f);
    SetCenter(bounds.m_Center);
  } else {
    SetSize(Vector3f::kOne);
    SetCenter(Vector3f::kZero);
  }
}

Vector3f BoxCollider::GetScaledHalfExtents() {
  const Vector3f s = GetComponentTransform().GetWorldScaleLossy();
  // Abs keeps a mirrored Transform from giving negative extents: size (2, 1, 1) under scale (-3,
  // 1, 1) gives (3, 0.5, 0.5).
  return Abs(Scale(s, m_Size) * 0.5f);
}

void BoxCollider::Create(Rigidbody* ignore) {
  // CreateShape overwrites m_Shape, so the old shape must be released first.
  if (m_Shape != nullptr) Cleanup();
  NxBoxShapeDesc desc;
  desc.dimensions = ToNx(GetScaledHalfExtents());
  CreateShape(desc, true, ignore);
}

void BoxCollider::ScaleChanged() {
  if (m_Shape != nullptr) m_Shape->setDimensions(ToNx(GetScaledHalfExtents()));
}

void BoxCollider::SetSize(const Vector3f& size) {
  if (!(size == m_Size)) m_Size = size;
  if (m_Shape == nullptr) return;
  m_Shape->setDimensions(ToNx(GetScaledHalfExtents()));
  UpdateAttachedRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center) {
  if (!(center == m_Center)) m_Center = center;
  if (m_Shape != nullptr) TransformChanged(kCenterChanged);
}

bool BoxCollider::ComputeLocalPose(Transform& collider, Transform& body, Matrix4x4f& out) {
  return ComputeLocalPoseWithCenter(collider, body, m_Center, out);
}

void BoxCollider::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  UpdateShapeAfterTransformChange(changeMask);
}

void BoxCollider::UpdateStaticActorPose() { UpdateStaticActorPoseWithCenter(m_Center); }

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale) {
  const float a = m_Size.x * 0.5f * scale, b = m_Size.y * 0.5f * scale, c = m_Size.z * 0.5f * scale;
  // The triangles rely on this order: index bit 2 means -X, bit 1 +Y and bit 0 +Z, so corner 6 is
  // (-a, b, -c).
  NxVec3 points[8] = {{a, -b, -c},  {a, -b, c},  {a, b, -c},  {a, b, c},
                      {-a, -b, -c}, {-a, -b, c}, {-a, b, -c}, {-a, b, c}};
  for (NxVec3& p : points) p += ToNx(m_Center);
  static const NxU32 kTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2},
                                          {1, 5, 7}, {1, 7, 3}, {4, 6, 7}, {4, 7, 5},
                                          {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
  NxSimpleTriangleMesh mesh;
  mesh.numVertices = 8;
  mesh.numTriangles = 12;
  mesh.pointStrideBytes = sizeof(NxVec3);
  mesh.triangleStrideBytes = 3 * sizeof(NxU32);
  mesh.points = points;
  mesh.triangles = kTriangles;
  return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->createCCDSkeleton(mesh) : nullptr;
}
