// Inside the physics kit only: conversions between the kit's types and the back end's, the
// back-end world of a scene and the tags the kit puts on back-end collision objects.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>

#include "physics/NxActor.h"
#include "physics/NxMeshes.h"
#include "physics/NxPhysicsSDK.h"
#include "physics/NxScene.h"
#include "physics/NxShape.h"

namespace physics_detail {

inline btVector3 ToBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline NxVec3 ToNx(const btVector3& v) { return NxVec3(v.x(), v.y(), v.z()); }
inline btMatrix3x3 ToBt(const NxMat33& m) {
  return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0],
                     m.m[2][1], m.m[2][2]);
}
inline NxMat33 ToNx(const btMatrix3x3& b) {
  NxMat33 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = b[r][c];
  return m;
}
inline btTransform ToBt(const NxMat34& m) { return btTransform(ToBt(m.M), ToBt(m.t)); }
inline NxMat34 ToNx(const btTransform& t) {
  NxMat34 m;
  m.M = ToNx(t.getBasis());
  m.t = ToNx(t.getOrigin());
  return m;
}
inline btQuaternion ToBt(const NxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

NxMat34 Multiply(const NxMat34& a, const NxMat34& b);  // a then b applied first
NxMat34 Inverse(const NxMat34& a);
bool IsIdentity(const NxMat34& m, float tolerance = 1e-6f);

// What a back-end collision object stands for (its user index; the user pointer is the actor
// or the trigger shape).
enum ObjectKind : int { kObjectActor = 1, kObjectTrigger = 2 };

inline NxActor* ActorOf(const btCollisionObject* object) {
  return object->getUserIndex() == kObjectActor ? static_cast<NxActor*>(object->getUserPointer())
                                                : nullptr;
}
inline NxShape* TriggerOf(const btCollisionObject* object) {
  return object->getUserIndex() == kObjectTrigger ? static_cast<NxShape*>(object->getUserPointer())
                                                  : nullptr;
}

// A back-end box shared by the kit's boxes of one size, margin and group wherever such a box is
// a collision object's whole shape (an actor's one solid shape, a trigger's own object): the
// steps then read one box for all of them. It carries no kit shape (its user pointer is null)
// but the group in its user index; the kit shape is the one its object stands for.
struct SharedBox {
  using Key = std::array<NxU32, 5>;  // the bits of the half extents and margin, the group
  btBoxShape* shape = nullptr;
  Key key{};
  int uses = 0;
};
// The kit shape whose back-end shape is the object's whole shape: a trigger's, or an actor's
// one solid shape; null for compounds and objects of no kit shape.
const NxShape* WholeShapeOf(const btCollisionObject* object);
// What a new contact keeps of a kit shape in one word: the material index, the group and the
// trigger flag.
constexpr int kTraitMaterialMask = 0xFFFF;
constexpr int kTraitGroupShift = 16;
constexpr int kTraitTrigger = 1 << 21;
int ShapeTraits(const NxShape& shape);
// The object's whole kit shape written into the object (its user indices 2 and 3: the shape's id
// and traits, -1 without one), where a new contact reads them without visiting the shape.
void NameWholeShape(btCollisionObject* object, const NxShape* shape);
// Whether scenes made from now on share their equal boxes (on by default; tests compare both).
void SetShareBoxShapes(bool share);
bool ShareBoxShapes();

// The back-end objects of one scene, built in this order and torn down in reverse.
struct SceneWorld {
  explicit SceneWorld(NxScene& scene);
  ~SceneWorld();
  NxScene& owner;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  struct PairFilter : btOverlapFilterCallback {
    NxScene* scene = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;
  } filter;
  // The shared box equal to a kit box shape (made on first use), and its release.
  SharedBox* AcquireBox(const NxShape& shape);
  void ReleaseBox(SharedBox* box);
  bool shareBoxes = true;
  std::map<SharedBox::Key, SharedBox> sharedBoxes;
};

// Installs the back end's global hooks (allocation, contact callbacks, child-pair filter)
// once per process.
void InstallBackEndHooks();
void SetBackEndAllocator(NxUserAllocator* allocator);
void InstallBackEndAllocator();
// Memory for one of the kit's per-body objects from the slots of its kind, freed as any back-end
// block (delete, btAlignedFree); the back end's own blocks when an SDK allocator is set.
enum KitPool { kPoolBodies, kPoolObjects, kPoolActors, kPoolShapes, kKitPoolCount };
void* AllocateKitObject(KitPool kind, size_t size);
// Whether object was made in a slot of that kind.
bool InKitPool(KitPool kind, const void* object);

// Ray test against one shape; true and the hit when it is hit within maxDist.
bool RaycastShape(const NxShape& shape, const NxRay& ray, NxReal maxDist, NxRaycastHit& hit);

// Reads the kit's cooked formats; false (and a report) when the data is not well formed.
bool ReadCookedTriangleMesh(const NxStream& stream, std::vector<float>& vertices,
                            std::vector<NxU32>& indices, const NxPhysicsSDK* sdk);
bool ReadCookedConvexMesh(const NxStream& stream, std::vector<float>& vertices,
                          std::vector<NxU32>& indices, const NxPhysicsSDK* sdk);
// The points (x, y, z floats) without those strictly inside a ball well within the hull of
// their extreme points: the hull's vertices are those of all the points. Empty when none would
// be dropped.
std::vector<float> WithoutDeepInterior(const std::vector<float>& points);
// Cooks the convex hull of points (x, y, z floats, at least 4 points). dropDeepInterior lets a
// large cloud first drop the points that cannot be hull vertices, where that gives the same
// bytes; false (and a report) when the points have no usable hull.
bool CookConvexPoints(const std::vector<float>& points, bool dropDeepInterior, NxStream& stream);

// Mass properties of one solid shape in its own frame: volume, centre, inertia per unit mass
// about the centre (a full symmetric tensor).
struct ShapeMass {
  float volume = 0;
  btVector3 centre{0, 0, 0};
  btMatrix3x3 inertiaPerMass{0, 0, 0, 0, 0, 0, 0, 0, 0};
};
bool ComputeShapeMass(const NxShape& shape, ShapeMass& out);

}  // namespace physics_detail

// Accessors for kit internals that several kit files share.
struct NxShapeAccess {
  static btCollisionShape* Bullet(const NxShape& s) { return s.m_Bullet; }
  // The back-end shape an object made of this shape alone uses: a shared equal box, or its own.
  static btCollisionShape* Whole(const NxShape& s) {
    return s.m_Shared ? s.m_Shared->shape : s.m_Bullet;
  }
  static btCollisionObject* Follower(const NxShape& s) { return s.m_Follower; }
  static int Id(const NxShape& s) { return s.m_Id; }
  static const NxMat34& Child(const NxShape& s) { return s.m_ChildTransform; }
  static btCollisionObject* Object(const NxActor& a) { return a.m_Object; }
  static NxShape* WholeShape(const NxActor& a) { return a.m_WholeShape; }
  static btRigidBody* Body(const NxActor& a) { return a.m_Body; }
  static bool Kinematic(const NxActor& a) { return a.IsKinematic(); }
  static NxU32 ShapeGroups(const NxActor& a) { return a.m_ShapeGroups; }
  static NxU32 CollidesWith(const NxActor& a) { return a.m_CollidesWith; }
  static const std::vector<NxShape*>& Shapes(const NxActor& a) { return a.m_Shapes; }
  static const NxTriangleMesh* Mesh(const NxShape& s) { return s.m_Mesh; }
  static NxScene& SceneOf(const NxShape& s) { return *s.m_Actor->m_Scene; }
  // World transform of the back-end shape.
  static btTransform ShapeWorld(const NxShape& s);
  // Whether a point of the back-end shape's own frame lies over a hole of its height field.
  static bool OverHole(const NxShape& s, const btVector3& local);
};
