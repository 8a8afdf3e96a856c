/*
 * Checks how a rigid body component keeps its kit actor in step with its settings, its transform
 * and the active state of its object. Each test builds a body with a collider, changes it through
 * the component or the transform, and compares the component's view with the actor's. The actor
 * outlives deactivation by moving to a second, inactive scene, while collider shapes are dropped
 * and rebuilt around such changes.
 */
#include "DynamicsTestSupport.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class RigidbodyTest : public DynamicsTest {};

TEST_F(RigidbodyTest, MassConstraintsAndForces) {
  GameObject& object = Make("Body", {"Rigidbody", "BoxCollider"});
  Rigidbody& body = Get<Rigidbody>(object);
  NxActor* actor = body.GetActor();
  ASSERT_NE(actor, nullptr);
  EXPECT_TRUE(body.IsInDynamicsScene());

  // Bits 1 and 0x80 are dropped and 2 is kept. Freezing the rotation then adds 0x70, giving 0x72,
  // and releasing it removes just those bits.
  body.SetConstraints(2 | 0x80 | 1);
  EXPECT_EQ(body.GetConstraints(), 2);
  body.SetFreezeRotation(true);
  EXPECT_EQ(body.GetConstraints(), 0x72);
  EXPECT_EQ(actor->getBodyFlags() & Rigidbody::kFreezeMask, 0x72u);
  body.SetFreezeRotation(false);
  EXPECT_EQ(body.GetConstraints(), 2);

  body.SetMass(0.0f);
  // The setter alone is not relied on for the lower limit; the consistency check raises a zero
  // mass to the minimum.
  body.CheckConsistency();
  EXPECT_FLOAT_EQ(body.GetMass(), Rigidbody::kMinimumMass);
  body.SetMass(2.0f);
  EXPECT_FLOAT_EQ(actor->getMass(), 2.0f);

  // Forces pass their mode; a kinematic body ignores them.
  body.SetUseGravity(false);
  // An impulse is divided by the mass: 4 / 2 gives a speed of 2. The velocity change after it
  // ignores the mass and adds 1, making 3.
  body.AddForce(Vector3f(0, 0, 4), NX_IMPULSE);
  EXPECT_NEAR(body.GetVelocity().z, 2.0f, 1e-5f);
  body.AddForce(Vector3f(0, 0, 1), NX_VELOCITY_CHANGE);
  EXPECT_NEAR(body.GetVelocity().z, 3.0f, 1e-5f);
  body.SetIsKinematic(true);
  EXPECT_TRUE(body.GetIsKinematic());
  body.SetVelocity(Vector3f::kZero);
  body.AddForce(Vector3f(0, 0, 100), NX_VELOCITY_CHANGE);
  body.AddRelativeTorque(Vector3f(0, 100, 0), NX_VELOCITY_CHANGE);
  EXPECT_EQ(body.GetVelocity(), Vector3f::kZero);
  EXPECT_EQ(body.GetAngularVelocity(), Vector3f::kZero);

  // Actor group from the scripts' collision messages.
  EXPECT_EQ(actor->getGroup(), 0);
  AddScript(object, "enter", {"OnCollisionEnter"});
  // The group rises with the messages handled: 1 for Enter, then 2 once a script also wants Stay.
  EXPECT_EQ(actor->getGroup(), 1);
  AddScript(object, "stay", {"OnCollisionStay"});
  EXPECT_EQ(actor->getGroup(), 2);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformUntilMoved) {
  GameObject& object = Make("Kinematic", {"Rigidbody", "SphereCollider"});
  Rigidbody& body = Get<Rigidbody>(object);
  body.SetIsKinematic(true);
  TransformOf(object).SetPosition(Vector3f(1, 2, 3));
  EXPECT_TRUE(body.IsTransformDriven());
  Step(1);
  EXPECT_EQ(TransformOf(object).GetPosition(), Vector3f(1, 2, 3));
  EXPECT_NEAR(body.GetPosition().x, 1.0f, 1e-5f);
  // An explicit move takes over from the transform, and the transform then follows the body in the
  // next step.
  body.MovePosition(Vector3f(4, 2, 3));
  EXPECT_FALSE(body.IsTransformDriven());
  Step(1);
  EXPECT_NEAR(TransformOf(object).GetPosition().x, 4.0f, 1e-4f);

  // A dynamic body teleported by its Transform.
  GameObject& free = Make("Free", {"Rigidbody", "SphereCollider"});
  TransformOf(free).SetPosition(Vector3f(0, 7, 0));
  EXPECT_NEAR(Get<Rigidbody>(free).GetPosition().y, 7.0f, 1e-5f);
}

TEST_F(RigidbodyTest, DeactivationParksTheBodyWithItsMotion) {
  GameObject& object = Make("Body", {"Rigidbody", "BoxCollider"});
  Rigidbody& body = Get<Rigidbody>(object);
  body.SetUseGravity(false);
  body.SetVelocity(Vector3f(3, 0, 0));
  object.Deactivate();
  ASSERT_NE(body.GetActor(), nullptr);
  // The actor is moved, not released, which is how its velocity of 3 survives until activation.
  // The shape is gone meanwhile.
  EXPECT_EQ(&body.GetActor()->getScene(), GetInactiveScene());
  EXPECT_FALSE(body.IsInDynamicsScene());
  EXPECT_EQ(Get<BoxCollider>(object).GetShape(), nullptr);
  // No interpolation entry while parked, even when asked for.
  body.SetInterpolation(Rigidbody::kExtrapolate);
  EXPECT_EQ(body.GetInterpolationEntry(), nullptr);

  object.Activate();
  ASSERT_EQ(&body.GetActor()->getScene(), GetDynamicsScene());
  EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-5f);
  // The mode requested while parked takes effect on activation.
  EXPECT_NE(body.GetInterpolationEntry(), nullptr);
  BoxCollider& box = Get<BoxCollider>(object);
  ASSERT_NE(box.GetShape(), nullptr);
  EXPECT_EQ(box.GetAttachedRigidbody(), &body);
}

TEST_F(RigidbodyTest, RemovingTheBodyMovesCollidersToStaticActors) {
  GameObject& object = Make("Body", {"Rigidbody", "BoxCollider"});
  BoxCollider& box = Get<BoxCollider>(object);
  Rigidbody& body = Get<Rigidbody>(object);
  body.ReleaseActor(true);
  // The collider outlives the body by getting a new shape on a static actor.
  ASSERT_NE(box.GetShape(), nullptr);
  EXPECT_FALSE(box.GetShape()->getActor().isDynamic());
  EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
}

}  // namespace
