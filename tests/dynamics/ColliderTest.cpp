/*
 * Checks how collider, Rigidbody and PhysicMaterial components are stored and turned into physics
 * kit shapes, actors and materials. Each test builds objects through the DynamicsTest fixture,
 * changes a component property or the Transform, and reads the outcome from the kit object behind
 * it. Shapes can be dropped and rebuilt by such changes, so the tests fetch GetShape again after a
 * rebuild and compare pointers where none may happen. Colliders also depend on the Rigidbody found
 * on or above their object, which decides the actor they join and their pose in it.
 */
#include <cfloat>
#include <cmath>

#include "DynamicsTestSupport.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class ColliderTest : public DynamicsTest {};

// Compares each component on its own, as scaling and rotation leave small rounding errors.
void ExpectNear(const NxVec3& a, const Vector3f& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The expected strings fix the order, name, type and flags of the stored fields, so adding, moving
// or retyping one fails here.
TEST_F(ColliderTest, StoredLayouts) {
  GameObject& object = Make("O", {"BoxCollider", "Rigidbody"});
  const std::vector<std::string> box = Layout(Get<BoxCollider>(object));
  EXPECT_EQ(box, (std::vector<std::string>{
                     "Version 2", "m_GameObject PPtr<GameObject> 0x10041", "  m_FileID SInt32 0x1",
                     "  m_PathID SInt32 0x1", "m_Material PPtr<PhysicMaterial> 0x800",
                     "  m_FileID SInt32 0x1", "  m_PathID SInt32 0x1", "m_IsTrigger bool 0x800",
                     "m_Enabled bool 0x101", "Align", "m_Size Vector3f 0x200800", "  x float 0x0",
                     "  y float 0x0", "  z float 0x0", "m_Center Vector3f 0x200000",
                     "  x float 0x0", "  y float 0x0", "  z float 0x0"}));
  const std::vector<std::string> body = Layout(Get<Rigidbody>(object));
  // Skips four entries: the version and m_GameObject with its two sub-fields. The version is
  // checked on its own below.
  EXPECT_EQ(std::vector<std::string>(body.begin() + 4, body.end()),
            (std::vector<std::string>{
                "m_Mass float 0x800", "m_Drag float 0x800", "m_AngularDrag float 0x800",
                "m_UseGravity bool 0x800", "m_IsKinematic bool 0x0", "m_Interpolate UInt8 0x0",
                "Align", "m_Constraints int 0x400001", "m_CollisionDetection int 0x0"}));
  EXPECT_EQ(body.front(), "Version 2");
  PhysicMaterial* material = NewObject<PhysicMaterial>();
  const std::vector<std::string> fields = Layout(*material);
  EXPECT_EQ(std::vector<std::string>(fields.begin() + 2, fields.end()),
            (std::vector<std::string>{
                "dynamicFriction float 0x800", "staticFriction float 0x800",
                "bounciness float 0x800", "frictionCombine int 0x0", "bounceCombine int 0x0",
                "frictionDirection2 Vector3f 0x200000", "  x float 0x0", "  y float 0x0",
                "  z float 0x0", "dynamicFriction2 float 0x0", "staticFriction2 float 0x0"}));
  // No GameObject owns the material, so the test has to destroy it.
  DestroyObjectNow(material);
}

// Scaled kit dimensions of the three primitives.
TEST_F(ColliderTest, ScaledDimensions) {
  GameObject& capsule = Make("Capsule", {"CapsuleCollider"});
  TransformOf(capsule).SetLocalScale(Vector3f(2, 3, 4));
  NxShape* shape = Get<CapsuleCollider>(capsule).GetShape();
  ASSERT_NE(shape, nullptr);
  // The radius follows the larger of the x and z scales: 0.5 * 4 = 2. The two caps then use up 4
  // units, more than the scaled height, so the cylinder is held at 1e-5.
  EXPECT_FLOAT_EQ(shape->getRadius(), 2.0f);
  EXPECT_FLOAT_EQ(shape->getHeight(), 1e-5f);
  // A negative radius floors the kit radius and lengthens the cylinder.
  TransformOf(capsule).SetLocalScale(Vector3f(1, 1, 1));
  Get<CapsuleCollider>(capsule).SetHeight(2.0f);
  Get<CapsuleCollider>(capsule).SetRadius(-0.25f);
  EXPECT_FLOAT_EQ(shape->getRadius(), 1e-5f);
  // The cylinder is the height less twice the radius as set, before the floor is applied: 2 - 2 *
  // (-0.25) = 2.5.
  EXPECT_FLOAT_EQ(shape->getHeight(), 2.5f);

  GameObject& sphere = Make("Sphere", {"SphereCollider"});
  Get<SphereCollider>(sphere).SetRadius(0.0f);
  EXPECT_FLOAT_EQ(Get<SphereCollider>(sphere).GetShape()->getRadius(), 1e-5f);
  TransformOf(sphere).SetLocalScale(Vector3f(-1, 2, -3));
  Get<SphereCollider>(sphere).SetRadius(-0.5f);
  // Signs are dropped and the largest scale wins: 0.5 * 3 = 1.5.
  EXPECT_FLOAT_EQ(Get<SphereCollider>(sphere).GetShape()->getRadius(), 1.5f);

  GameObject& box = Make("Box", {"BoxCollider"});
  Get<BoxCollider>(box).SetSize(Vector3f(0, 0, 0));
  ExpectNear(Get<BoxCollider>(box).GetShape()->getDimensions(), Vector3f::kZero);
  TransformOf(box).SetLocalScale(Vector3f(-2, 1, 1));
  Get<BoxCollider>(box).SetSize(Vector3f(1, -2, 3));
  // The kit takes half sizes, without signs: |1 * -2| / 2 = 1, |-2 * 1| / 2 = 1 and 3 / 2 = 1.5.
  ExpectNear(Get<BoxCollider>(box).GetShape()->getDimensions(), Vector3f(1, 1, 1.5f));
}

TEST_F(ColliderTest, CapsuleDirectionTurnsTheShape) {
  GameObject& object = Make("Capsule", {"CapsuleCollider"}, Vector3f(1, 2, 3));
  CapsuleCollider& capsule = Get<CapsuleCollider>(object);
  // Indexed by direction: 0 is X, 1 is Y, 2 is Z. A capsule looks the same from both ends, so the
  // minus signs do not change its form, but they do pin down the rotation used.
  const Vector3f kitAxis[3] = {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)};
  for (int direction : {2, 0, 1}) {
    capsule.SetDirection(direction);
    // The kit capsule's Y axis, seen in the world; the static actor itself is turned.
    const NxMat34 pose = capsule.GetShape()->getGlobalPose();
    ExpectNear(pose.M.getColumn(1), kitAxis[direction], 1e-5f);
    // Turning must leave the shape at the object's position.
    ExpectNear(pose.t, Vector3f(1, 2, 3));
  }
  // On a body, the direction changes the local pose.
  GameObject& body = Make("Body", {"Rigidbody", "CapsuleCollider"});
  // The actor now belongs to the body and must not turn with one collider, so the local pose is
  // read here.
  Get<CapsuleCollider>(body).SetDirection(0);
  ExpectNear(Get<CapsuleCollider>(body).GetShape()->getLocalPose().M.getColumn(1),
             Vector3f(-1, 0, 0));
}

TEST_F(ColliderTest, ChildCollidersJoinTheBodyAboveAndMoveWithTheirParent) {
  GameObject& root = Make("Root", {"Rigidbody"});
  TransformOf(root).SetLocalScale(Vector3f(2, 2, 2));
  GameObject& child = Make("Child", {});
  TransformOf(child).SetParent(&TransformOf(root));
  TransformOf(child).SetLocalPosition(Vector3f(1, 0, 0));
  // Added only after the parent is set, so that the shape is created with the body above already
  // in reach.
  BoxCollider& box = *static_cast<BoxCollider*>(AddComponentByName(child, "BoxCollider"));
  ASSERT_NE(box.GetShape(), nullptr);
  EXPECT_EQ(box.GetAttachedRigidbody(), &Get<Rigidbody>(root));
  // Relative to the body, without the body's scale: 1 unit of a scaled parent is 2.
  ExpectNear(box.GetShape()->getLocalPose().t, Vector3f(2, 0, 0));
  EXPECT_FLOAT_EQ(Get<Rigidbody>(root).GetActor()->getMass(), 1.0f);

  // Re-parenting under another body moves the shape there; within the same body it stays.
  GameObject& other = Make("Other", {"Rigidbody"}, Vector3f(0, 5, 0));
  // Root is no longer above the child, so the shape has to leave its actor and join Other's.
  TransformOf(child).SetParent(&TransformOf(other));
  EXPECT_EQ(box.GetAttachedRigidbody(), &Get<Rigidbody>(other));
  GameObject& inner = Make("Inner", {});
  TransformOf(inner).SetParent(&TransformOf(other));
  NxShape* shape = box.GetShape();
  TransformOf(child).SetParent(&TransformOf(inner));
  // Inner has no Rigidbody, so the nearest body is still Other. The same pointer shows that the
  // shape was not rebuilt.
  EXPECT_EQ(box.GetShape(), shape);

  // An inactive body on the way up is skipped.
  other.Deactivate();
  // Other is the only body above the child, so with it inactive the search finds nothing.
  EXPECT_EQ(box.FindNewAttachedRigidbody(nullptr), nullptr);
  other.Activate();
}

TEST_F(ColliderTest, EnableTriggerAndMaterialUpdates) {
  GameObject& object = Make("Body", {"Rigidbody", "SphereCollider"});
  SphereCollider& sphere = Get<SphereCollider>(object);
  Rigidbody& body = Get<Rigidbody>(object);
  // A value other than the initial 1 shows that the mass outlives the removal and return of the
  // body's only shape.
  body.SetMass(3.0f);
  sphere.SetEnabled(false);
  EXPECT_EQ(sphere.GetShape(), nullptr);
  // Disabling twice must be harmless: there is no shape left to remove.
  sphere.SetEnabled(false);
  EXPECT_EQ(sphere.GetShape(), nullptr);
  sphere.SetEnabled(true);
  ASSERT_NE(sphere.GetShape(), nullptr);
  EXPECT_FLOAT_EQ(body.GetActor()->getMass(), 3.0f);

  // Triggers carry the raycast exclusion while raycasts do not hit triggers.
  m_Physics->SetRaycastsHitTriggers(false);
  sphere.SetIsTrigger(true);
  EXPECT_TRUE(sphere.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
  EXPECT_TRUE(sphere.GetShape()->isTrigger());
  // A body whose only collider is a trigger keeps its mass, centred, unit inertia.
  EXPECT_FLOAT_EQ(body.GetActor()->getMass(), 3.0f);
  ExpectNear(body.GetActor()->getCMassLocalPosition(), Vector3f::kZero);
  ExpectNear(body.GetActor()->getMassSpaceInertiaTensor(), Vector3f(1, 1, 1));
  // The rebuilt shape starts afresh, so the raycast exclusion has to be set on it again.
  sphere.ReCreate();
  EXPECT_TRUE(sphere.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
  sphere.SetIsTrigger(false);
  EXPECT_FALSE(sphere.GetShape()->getFlag(NX_SF_DISABLE_RAYCASTING));
  m_Physics->SetRaycastsHitTriggers(true);

  // A material reaches the shape by its kit index; without a kit material the collider is
  // refused with its message.
  PhysicMaterial* material = NewObject<PhysicMaterial>();
  // Reset alone gives the component its values but no kit material; that takes the AwakeFromLoad
  // call further down.
  material->Reset();
  sphere.SetMaterial(material);
  // Cleared so that the message found below can come only from ReCreate.
  m_Log.Clear();
  sphere.ReCreate();
  EXPECT_EQ(sphere.GetShape(), nullptr);
  EXPECT_TRUE(m_Log.Contains(
      "This collider has some illegal parameters. Choose 'Reset' in the component popup menu "
      "to fix it."));
  material->AwakeFromLoad(kAwakeFromLoad);
  // The refused ReCreate left no shape, so this call has one to build, now with a valid material
  // index.
  sphere.CreateIfNeeded();
  ASSERT_NE(sphere.GetShape(), nullptr);
  EXPECT_EQ(sphere.GetShape()->getMaterial(), material->GetMaterialIndex());
  sphere.SetMaterial(nullptr);
  // Without a material the shape falls back to index 0, the default material. The collider thus
  // lets go of the material before it is destroyed.
  EXPECT_EQ(sphere.GetShape()->getMaterial(), 0);
  DestroyObjectNow(material);
}

TEST_F(ColliderTest, BoundsClosestPointAndRaycast) {
  GameObject& object = Make("Box", {"BoxCollider"}, Vector3f(0, 0, 5));
  BoxCollider& box = Get<BoxCollider>(object);
  AABB bounds = box.GetBounds();
  EXPECT_NEAR(bounds.m_Extent.x, 0.5f, 1e-3f);
  float distance = 0;
  const Vector3f closest = box.ClosestPointOnBounds(Vector3f(0, 0, 0), &distance);
  // The box is centred at z = 5 with half size 0.5, so its near face lies at 4.5.
  EXPECT_NEAR(closest.z, 4.5f, 1e-3f);
  // The distance comes back squared: 4.5 * 4.5 = 20.25.
  EXPECT_NEAR(distance, 4.5f * 4.5f, 1e-2f);
  // A point inside the bounds is its own closest point, at distance 0.
  EXPECT_EQ(box.ClosestPointOnBounds(Vector3f(0, 0, 5), &distance), Vector3f(0, 0, 5));
  EXPECT_EQ(distance, 0.0f);
  RaycastHit hit;
  EXPECT_TRUE(box.Raycast(Vector3f::kZero, Vector3f::kAxisZ, Vector3f::infinity, &hit));
  EXPECT_EQ(hit.collider, &box);
  // The face at 4.5 is beyond the ray length of 4.
  EXPECT_FALSE(box.Raycast(Vector3f::kZero, Vector3f::kAxisZ, 4.0f, &hit));

  box.SetEnabled(false);
  bounds = box.GetBounds();
  // Without a shape the bounds shrink to the object's position with no extent, and a raycast
  // misses.
  EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 5));
  EXPECT_EQ(bounds.m_Extent, Vector3f::kZero);
  EXPECT_FALSE(box.Raycast(Vector3f::kZero, Vector3f::kAxisZ, Vector3f::infinity, &hit));

  GameObject& capsuleObject = Make("Capsule", {"CapsuleCollider"}, Vector3f(1, 0, 0));
  CapsuleCollider& capsule = Get<CapsuleCollider>(capsuleObject);
  capsule.SetHeight(3.0f);
  capsule.SetDirection(0);
  bounds = capsule.GetBounds();
  // Direction 0 lays the capsule along x: half of height 3 is 1.5 there, and the radius 0.5
  // remains on y.
  EXPECT_NEAR(bounds.m_Extent.x, 1.5f, 1e-5f);
  EXPECT_NEAR(bounds.m_Extent.y, 0.5f, 1e-5f);
}

TEST_F(ColliderTest, ContinuousCollisionSkeletons) {
  GameObject& object = Make("Body", {"Rigidbody"});
  // Set before the collider is added, so the shape is created with continuous collision already
  // on. Mode 2 also sets the dynamic-dynamic flag; mode 1, used for the second body, builds
  // skeletons without it.
  Get<Rigidbody>(object).SetCollisionDetectionMode(2);
  BoxCollider& box = *static_cast<BoxCollider*>(AddComponentByName(object, "BoxCollider"));
  box.SetCenter(Vector3f(0, 1, 0));
  // Builds the shape and its skeleton anew with the centre just set.
  box.ReCreate();
  ASSERT_NE(box.GetShape(), nullptr);
  EXPECT_TRUE(box.GetShape()->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD));
  NxCCDSkeleton* skeleton = box.GetShape()->getCCDSkeleton();
  ASSERT_NE(skeleton, nullptr);
  // One vertex for each box corner. The first is 0.5 * 0.5 = 0.25 from the centre on each axis,
  // which puts its y at 1 - 0.25 = 0.75.
  ASSERT_EQ(skeleton->getNbVertices(), 8u);
  // Half the size at scale 0.5, offset by the centre.
  ExpectNear(skeleton->getVertices()[0], Vector3f(0.25f, 0.75f, -0.25f));

  GameObject& other = Make("Other", {"Rigidbody"});
  Get<Rigidbody>(other).SetCollisionDetectionMode(1);
  auto* capsule = static_cast<CapsuleCollider*>(AddComponentByName(other, "CapsuleCollider"));
  capsule->SetCenter(Vector3f(5, 5, 5));
  capsule->ReCreate();
  auto* sphere = static_cast<SphereCollider*>(AddComponentByName(other, "SphereCollider"));
  ASSERT_NE(capsule->GetShape()->getCCDSkeleton(), nullptr);
  EXPECT_FALSE(capsule->GetShape()->getFlag(NX_SF_DYNAMIC_DYNAMIC_CCD));
  EXPECT_EQ(capsule->GetShape()->getCCDSkeleton()->getNbVertices(), 10u);
  // The capsule's skeleton ignores its centre: its lowest point is on the body axis.
  ExpectNear(capsule->GetShape()->getCCDSkeleton()->getVertices()[0], Vector3f(0, -0.5f, 0));
  EXPECT_EQ(sphere->GetShape()->getCCDSkeleton()->getNbVertices(), 6u);

  // The same mode again does not rebuild the shapes.
  NxShape* shape = sphere->GetShape();
  Get<Rigidbody>(other).SetCollisionDetectionMode(1);
  EXPECT_EQ(sphere->GetShape(), shape);
  Get<Rigidbody>(other).SetCollisionDetectionMode(0);
  // Mode 0 takes the skeletons away again. The shape is fetched anew, since the earlier pointer
  // may no longer be valid after a mode change.
  EXPECT_EQ(sphere->GetShape()->getCCDSkeleton(), nullptr);
}

TEST_F(ColliderTest, PhysicMaterialToTheKit) {
  PhysicMaterial* material = NewObject<PhysicMaterial>();
  material->Reset();
  struct Case {
    float bounciness;
    Vector3f direction;
    float restitution;
    bool anisotropic;
    Vector3f kitDirection;
  };
  // The kit restitution is held between 0 and 1, so 1.5 becomes 1 and -0.2 becomes 0. A direction
  // of length 0.05 counts as none, while (0, 0, 3) is scaled to unit length and switches
  // anisotropy on. The third case runs on the same material and so checks that the flag is
  // switched off again.
  for (const Case& c : {Case{1.5f, Vector3f(0, 0, 0.05f), 1.0f, false, Vector3f::kZero},
                        Case{-0.2f, Vector3f(0, 0, 3), 0.0f, true, Vector3f(0, 0, 1)},
                        Case{0.3f, Vector3f(0, 0, 0.05f), 0.3f, false, Vector3f::kZero}}) {
    material->bounciness = c.bounciness;
    material->frictionDirection2 = c.direction;
    material->AwakeFromLoad(0);
    NxMaterial* kit = material->GetKitMaterial();
    ASSERT_NE(kit, nullptr);
    EXPECT_FLOAT_EQ(kit->getRestitution(), c.restitution);
    EXPECT_EQ((kit->getFlags() & NX_MF_ANISOTROPIC) != 0, c.anisotropic);
    ExpectNear(kit->getDirOfAnisotropy(), c.kitDirection);
    // Limiting applies to the kit value alone; the component keeps the number it was given.
    EXPECT_FLOAT_EQ(material->bounciness, c.bounciness);
  }
  // The default material is copied into index 0, and edits follow.
  m_Physics->SetDefaultMaterial(material);
  // No case above changes the friction, so 0.4 is the value left by Reset.
  EXPECT_FLOAT_EQ(Scene().getMaterialFromIndex(0)->getDynamicFriction(), 0.4f);
  EXPECT_EQ(Scene().getMaterialFromIndex(0)->getFlags() & NX_MF_ANISOTROPIC, 0u);
  material->dynamicFriction = 0.1f;
  // Changing the field does nothing in the kit by itself; this call passes it on, to the copy at
  // index 0 as well.
  material->AwakeFromLoad(0);
  EXPECT_FLOAT_EQ(Scene().getMaterialFromIndex(0)->getDynamicFriction(), 0.1f);
  // Null brings back the built-in default with friction 0.6, and does so before the material is
  // destroyed.
  m_Physics->SetDefaultMaterial(nullptr);
  EXPECT_FLOAT_EQ(Scene().getMaterialFromIndex(0)->getDynamicFriction(), 0.6f);
  DestroyObjectNow(material);
}

}  // namespace
