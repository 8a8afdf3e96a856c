// The scene queries of the physics manager: raycasts, capsule sweeps and overlap checks over
// the dynamics scene, and the texture coordinate of a raycast hit.

#include <cfloat>
#include <cmath>

#include "dynamics/Collider.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/TerrainCollider.h"
#include "mesh/Mesh.h"
#include "physics/NxPhysicsSDK.h"

namespace {

// Each query fetches the dynamics scene, turns engine vectors into kit types, runs one kit call
// and converts the result back to RaycastHit. With no scene, a query reports no hit instead of
// failing. The two all-hits queries fill the file-level vectors here and return references to
// them, so a result stays valid only until the next call of the same query. Texture coordinates
// are a separate later step that takes the collider, face index, barycentrics and point from a
// finished hit.
std::vector<RaycastHit> g_RaycastAllHits;
std::vector<RaycastHit> g_CapsuleCastAllHits;

// The kit gets a finite ray length: an infinite distance becomes FLT_MAX, and other values pass
// through unchanged.
float FiniteDistance(float distance) { return std::isinf(distance) ? FLT_MAX : distance; }
float SweepLength(float distance) {
  return std::isinf(distance) ? PhysicsManager::kInfiniteSweepLength : distance;
}

NxRay MakeRay(const Vector3f& origin, const Vector3f& direction) {
  NxRay ray;
  ray.orig = ToNx(origin);
  ray.dir = ToNx(direction);
  return ray;
}

NxCapsule MakeCapsule(const Vector3f& p0, const Vector3f& p1, float radius) {
  NxCapsule capsule;
  capsule.p0 = ToNx(p0);
  capsule.p1 = ToNx(p1);
  capsule.radius = radius;
  return capsule;
}

// Collects every hit of an all-shapes raycast into its vector.
class RaycastCollector : public NxUserRaycastReport {
 public:
  explicit RaycastCollector(std::vector<RaycastHit>* hits) : m_Hits(hits) {}
  // Returning true asks the kit to carry on with the next hit; false would end the query after
  // this one.
  bool onHit(const NxRaycastHit& hit) override {
    m_Hits->push_back(ToRaycastHit(hit));
    return true;
  }

 private:
  std::vector<RaycastHit>* m_Hits;
};

}  // namespace

RaycastHit ToRaycastHit(const NxRaycastHit& hit) {
  RaycastHit out;
  out.point = FromNx(hit.worldImpact);
  out.normal = FromNx(hit.worldNormal);
  out.faceIndex = static_cast<int>(hit.faceID);
  out.distance = hit.distance;
  out.barycentric = Vector2f(hit.u, hit.v);
  // The shape's userData is read back as a Collider, so whoever creates a shape must store exactly
  // that pointer type there. A hit without a shape gives a null collider.
  out.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
  return out;
}

// A sweep has no barycentric coordinates, so that field keeps its default. The kit reports t as a
// fraction of the motion: t = 0.25 over a sweep length of 8 gives a distance of 2. The length
// passed must be the one used for the sweep itself.
RaycastHit ToRaycastHit(const NxSweepQueryHit& hit, float sweepLength) {
  RaycastHit out;
  out.point = FromNx(hit.point);
  out.normal = FromNx(hit.normal);
  out.faceIndex = static_cast<int>(hit.faceID);
  out.distance = hit.t * sweepLength;
  out.collider = hit.hitShape != nullptr ? static_cast<Collider*>(hit.hitShape->userData) : nullptr;
  return out;
}

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, float distance,
                             UInt32 mask, RaycastHit* hit) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return false;
  NxRaycastHit kitHit;
  NxShape* shape = scene->raycastClosestShape(MakeRay(origin, direction), NX_ALL_SHAPES, kitHit,
                                              mask, FiniteDistance(distance));
  if (shape == nullptr) return false;
  // The caller may pass null when only the yes or no answer matters; on a miss the output is left
  // untouched.
  if (hit != nullptr) *hit = ToRaycastHit(kitHit);
  return true;
}

// Asks for any shape rather than the closest, so the kit can stop at the first one it finds and no
// hit details are produced.
bool PhysicsManager::RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance,
                                 UInt32 mask) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return false;
  return scene->raycastAnyShape(MakeRay(origin, direction), NX_ALL_SHAPES, mask,
                                FiniteDistance(distance));
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Vector3f& origin,
                                                          const Vector3f& direction, float distance,
                                                          UInt32 mask) {
  // Clearing before the scene check keeps hits of an earlier call from being returned when there
  // is no scene.
  g_RaycastAllHits.clear();
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return g_RaycastAllHits;
  RaycastCollector collector(&g_RaycastAllHits);
  scene->raycastAllShapes(MakeRay(origin, direction), collector, NX_ALL_SHAPES, mask,
                          FiniteDistance(distance));
  return g_RaycastAllHits;
}

bool PhysicsManager::CapsuleCast(const Vector3f& p0, const Vector3f& p1, float radius,
                                 const Vector3f& direction, float distance, UInt32 mask,
                                 RaycastHit* hit) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return false;
  // The same finite length must scale the motion and the returned fraction. The reported distance
  // is a true distance only for a unit direction: with a direction of length 2 and a length of 10
  // the capsule travels 20, yet a hit halfway is reported as 5.
  const float length = SweepLength(distance);
  NxSweepQueryHit kitHit;
  // Room for one hit and no NX_SF_ALL_HITS flag: the kit returns just the nearest one.
  const NxU32 count =
      scene->linearCapsuleSweep(MakeCapsule(p0, p1, radius), ToNx(direction * length),
                                NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &kitHit, mask);
  if (count == 0) return false;
  if (hit != nullptr) *hit = ToRaycastHit(kitHit, length);
  return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p0,
                                                              const Vector3f& p1, float radius,
                                                              const Vector3f& direction,
                                                              float distance, UInt32 mask) {
  g_CapsuleCastAllHits.clear();
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return g_CapsuleCastAllHits;
  const float length = SweepLength(distance);
  // The hits land in a fixed array on the stack, so one call yields at most kMaxSweepHits of them.
  NxSweepQueryHit kitHits[kMaxSweepHits];
  const NxU32 count = scene->linearCapsuleSweep(
      MakeCapsule(p0, p1, radius), ToNx(direction * length),
      NX_SF_STATICS | NX_SF_DYNAMICS | NX_SF_ALL_HITS, nullptr, kMaxSweepHits, kitHits, mask);
  g_CapsuleCastAllHits.resize(count);
  for (NxU32 i = 0; i < count; ++i) g_CapsuleCastAllHits[i] = ToRaycastHit(kitHits[i], length);
  return g_CapsuleCastAllHits;
}

bool PhysicsManager::CheckSphere(const Vector3f& centre, float radius, UInt32 mask) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return false;
  NxSphere sphere;
  sphere.center = ToNx(centre);
  sphere.radius = radius;
  return scene->checkOverlapSphere(sphere, NX_ALL_SHAPES, mask);
}

bool PhysicsManager::CheckCapsule(const Vector3f& p0, const Vector3f& p1, float radius,
                                  UInt32 mask) {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return false;
  return scene->checkOverlapCapsule(MakeCapsule(p0, p1, radius), NX_ALL_SHAPES, mask);
}

namespace {

// The hit triangle's texture coordinate of a mesh collider's mesh; (0, 0) without a mesh, a
// triangle of that index or any texture coordinates.
Vector2f MeshTexCoord(MeshCollider& collider, const Vector2f& barycentric, int faceIndex,
                      int textureCoordinate) {
  Mesh* mesh = collider.GetSharedMesh();
  UInt32 triangle[3];
  if (mesh == nullptr || faceIndex < 0 ||
      !mesh->GetTriangle(static_cast<UInt32>(faceIndex), triangle))
    return Vector2f();
  // A request for set 1 falls back to the first UV set when the mesh has no second one; other
  // values of textureCoordinate also select the first set.
  int channel = kVertexChannelUV;
  if (textureCoordinate == 1 && mesh->IsAvailable(kVertexChannelUV2)) channel = kVertexChannelUV2;
  if (!mesh->IsAvailable(channel)) return Vector2f();
  // The indices are checked against the vertex count before the channel is read, since the
  // iterator access below takes them as they are.
  for (UInt32 index : triangle)
    if (index >= mesh->GetVertexCount()) return Vector2f();
  StrideIterator<Vector2f> uv = mesh->GetChannelBegin<Vector2f>(channel);
  const Vector2f& a = uv[triangle[0]];
  const Vector2f& b = uv[triangle[1]];
  const Vector2f& c = uv[triangle[2]];
  const float u = barycentric.x, v = barycentric.y;
  // u weighs the second corner, v the third, and the first gets the rest. With u = 0.25 and v =
  // 0.5 the weights are 0.25 for a, 0.25 for b and 0.5 for c.
  return b * u + c * v + a * (1.0f - u - v);
}

}  // namespace

// The class check has to precede each static_cast. A mesh collider is resolved from face index and
// barycentrics, a terrain from the hit point alone, and other colliders or null give a default
// Vector2f.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric,
                                  const Vector3f& point, int faceIndex, int textureCoordinate) {
  if (collider == nullptr) return Vector2f();
  if (Object::IsDerivedFromClassID(*collider, MeshCollider::kClassID))
    return MeshTexCoord(*static_cast<MeshCollider*>(collider), barycentric, faceIndex,
                        textureCoordinate);
  if (Object::IsDerivedFromClassID(*collider, TerrainCollider::kClassID))
    return static_cast<TerrainCollider*>(collider)->GetTextureCoordinate(point);
  return Vector2f();
}
