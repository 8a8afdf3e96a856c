/*
 * Turns a radius, a total height and an axis into the kit's capsule, which stands along Y and is
 * measured by radius and cylinder height. GetScaledDimensions does the size conversion and
 * GetAxisRotation the turning; creation, bounds, poses and setters build on these two, so a change
 * to either reaches them all. Scale goes into the dimensions and never into the pose.
 */
#include "dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "physics/NxPhysicsSDK.h"

IMPLEMENT_OBJECT_CLASS(CapsuleCollider, false)

namespace {

// The axis must have unit length for the result to be a unit quaternion. 90 degrees gives a sine
// and cosine of about 0.7071 each.
Quaternionf AxisRotation(const Vector3f& axis, float degrees) {
  const float half = degrees * (3.1415927f / 180.0f) * 0.5f;
  const float s = std::sin(half);
  return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

}  // namespace

void CapsuleCollider::AwakeFromLoad(int mode) {
  if (m_Shape != nullptr) {
    SetRadius(m_Radius);
    SetHeight(m_Height);
    SetCenter(m_Center);
    SetDirection(m_Direction);
  }
  Super::AwakeFromLoad(mode);
}

void CapsuleCollider::Reset() {
  Super::Reset();
  m_Radius = 0.5f;
  m_Height = 1.0f;
  m_Direction = 1;
  m_Center = Vector3f::kZero;
}

void CapsuleCollider::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  AABB bounds;
  if (CalculateLocalBounds(&bounds)) {
    // Extents are half sizes: the larger of X and Z serves directly as the radius, while Y is
    // doubled into the total height.
    SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
    SetHeight(bounds.m_Extent.y * 2.0f);
    SetCenter(bounds.m_Center);
  } else {
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f::kZero);
  }
}

// Radius 0.5 and height 2 under scale (2, 3, 1) give a radius of 1 and a cylinder of 6 - 2 = 4.
// Where the caps use up the whole height, the cylinder is floored at 1e-5, which leaves
// practically a sphere.
void CapsuleCollider::GetScaledDimensions(float* radius, float* height) {
  const Vector3f s = GetComponentTransform().GetWorldScaleLossy();
  const float h = std::max(std::fabs(m_Height * s.y), 1e-5f);
  // The unclamped radius shortens the cylinder part: a negative radius lengthens it.
  const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
  *radius = std::max(r, 1e-5f);
  *height = std::max(h - 2.0f * r, 1e-5f);
}

// The quarter turn about Z takes +Y to -X and the half turn about X takes it to -Y; the capsule is
// the same at both ends, so the sign does not matter. Values other than 0 and 2 are treated as Y.
Quaternionf CapsuleCollider::GetAxisRotation() const {
  if (m_Direction == 2) return AxisRotation(Vector3f::kAxisX, 90.0f);
  if (m_Direction == 0) return AxisRotation(Vector3f::kAxisZ, 90.0f);
  return AxisRotation(Vector3f::kAxisX, 180.0f);
}

Matrix4x4f CapsuleCollider::GetWorldMatrix() {
  Transform& transform = GetComponentTransform();
  Matrix4x4f matrix;
  matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetAxisRotation());
  return matrix;
}

AABB CapsuleCollider::GetBounds() {
  if (m_Shape == nullptr) return Collider::GetBounds();
  float r, h;
  GetScaledDimensions(&r, &h);
  const Matrix4x4f m = GetWorldMatrix();
  // The centres of the two caps span a box that is then widened by the radius on every side.
  // Upright at the origin with r 0.5 and h 1, they lie at Y 0.5 and -0.5, and the extents become
  // (0.5, 1, 0.5).
  const Vector3f a = m.MultiplyPoint3(Vector3f(0.0f, h * 0.5f, 0.0f));
  const Vector3f b = m.MultiplyPoint3(Vector3f(0.0f, -h * 0.5f, 0.0f));
  const Vector3f min = Min(a, b), max = Max(a, b);
  return AABB((min + max) * 0.5f, (max - min) * 0.5f + Vector3f(r, r, r));
}

void CapsuleCollider::Create(Rigidbody* ignore) {
  if (m_Shape != nullptr) Cleanup();
  NxCapsuleShapeDesc desc;
  GetScaledDimensions(&desc.radius, &desc.height);
  CreateShape(desc, true, ignore);
}

void CapsuleCollider::ScaleChanged() {
  if (m_Shape == nullptr) return;
  float r, h;
  GetScaledDimensions(&r, &h);
  m_Shape->setRadius(r);
  m_Shape->setHeight(h);
}

void CapsuleCollider::SetRadius(float radius) {
  if (radius != m_Radius) m_Radius = radius;
  if (m_Shape == nullptr) return;
  // The cylinder height depends on the radius too, so both are sent: at height 2, going from
  // radius 0.5 to 0.25 lengthens the cylinder from 1 to 1.5.
  ScaleChanged();
  UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height) {
  if (height != m_Height) m_Height = height;
  if (m_Shape == nullptr) return;
  float r, h;
  GetScaledDimensions(&r, &h);
  m_Shape->setHeight(h);
  UpdateAttachedRigidbodyMass();
}

void CapsuleCollider::SetCenter(const Vector3f& center) {
  if (!(center == m_Center)) m_Center = center;
  if (m_Shape != nullptr) TransformChanged(kCenterChanged);
}

void CapsuleCollider::SetDirection(int direction) {
  if (direction != m_Direction) m_Direction = direction;
  // Needs no shape test here, as both steps of TransformChanged check for one.
  TransformChanged(kOwnGeometryChanged);
}

bool CapsuleCollider::ComputeLocalPose(Transform&, Transform& body, Matrix4x4f& out) {
  MultiplyAffineMatrices(body.GetWorldToLocalMatrixNoScale(), GetWorldMatrix(), out);
  return CheckLocalPose(out);
}

void CapsuleCollider::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  UpdateShapeAfterTransformChange(changeMask);
}

void CapsuleCollider::UpdateStaticActorPose() {
  if (m_Shape == nullptr) return;
  Transform& transform = GetComponentTransform();
  const Vector3f position = transform.TransformPoint(m_Center);
  const Quaternionf rotation = transform.GetRotation() * GetAxisRotation();
  NxActor& actor = m_Shape->getActor();
  actor.setGlobalPosition(ToNx(position));
  actor.setGlobalOrientationQuat(ToNx(rotation));
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale) {
  const float r = m_Radius * scale, e = m_Height * 0.5f * scale;
  // Points 0 and 9 are the tips; 1 to 4 and 5 to 8 are the lower and upper rings, with point i + 4
  // straight above point i. The triangles depend on that: four at the bottom, eight around the
  // side, four at the top.
  const NxVec3 points[10] = {{0, -(r + e), 0}, {-r, -e, 0}, {0, -e, -r}, {r, -e, 0}, {0, -e, r},
                             {-r, e, 0},       {0, e, -r},  {r, e, 0},   {0, e, r},  {0, r + e, 0}};
  static const NxU32 kTriangles[16][3] = {
      {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3},
      {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1}, {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};
  NxSimpleTriangleMesh mesh;
  mesh.numVertices = 10;
  mesh.numTriangles = 16;
  mesh.pointStrideBytes = sizeof(NxVec3);
  mesh.triangleStrideBytes = 3 * sizeof(NxU32);
  mesh.points = points;
  mesh.triangles = kTriangles;
  return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->createCCDSkeleton(mesh) : nullptr;
}
