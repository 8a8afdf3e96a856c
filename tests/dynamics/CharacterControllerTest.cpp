/*
 * Drives CharacterController components against the physics kit and checks both sides: the kit
 * controller's dimensions and position, and the Transform and script messages that result. The
 * tests build objects through the DynamicsTest fixture, advance a manual clock with Frame, then
 * call Move or SimpleMove and look at flags, hits and positions. The grounded state left by one
 * move feeds the next SimpleMove, so the order of frames and moves matters.
 */
#include <cmath>

#include "DynamicsTestSupport.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/CharacterController.h"
#include "physics/NxController.h"
#include "scene/GameObjectUtility.h"

using Korva::GameObject;

namespace {

class CharacterControllerTest : public DynamicsTest {
 protected:
  // The box is 1 high and centred at -0.5, which puts its top face at y = 0, the ground level the
  // expected heights rely on.
  GameObject& Floor() {
    GameObject& floor = Make("Floor", {"BoxCollider"}, Vector3f(0, -0.5f, 0));
    Get<BoxCollider>(floor).SetSize(Vector3f(50, 1, 50));
    return floor;
  }
  // Frames on the manual clock, each with its delta time.
  void Frame() {
    m_Now += kFixedDelta;
    m_Time->AdvanceTo(m_Now);
  }
};

TEST_F(CharacterControllerTest, KitDescriptionFromTheComponent) {
  GameObject& object = Make("Player", {"CharacterController"}, Vector3f(0, 5, 0));
  CharacterController& controller = Get<CharacterController>(object);
  NxController* kit = controller.GetKitController();
  ASSERT_NE(kit, nullptr);
  // The kit takes the slope limit as a cosine: 45 degrees is about 0.7071.
  EXPECT_NEAR(kit->getSlopeLimit(), std::cos(45.0f * 3.1415927f / 180.0f), 1e-6f);
  // Added by code: fitted to the (missing) bounds, radius 0.5 and height 2.
  EXPECT_FLOAT_EQ(kit->getRadius(), 0.5f);
  // The kit height leaves out the two round caps: 2 - 2 * 0.5 = 1.
  EXPECT_FLOAT_EQ(kit->getHeight(), 2.0f - 1.0f);
  EXPECT_EQ(controller.GetShape()->userData, &controller);

  controller.SetSlopeLimit(120.0f);
  // The cosine of 120 degrees is -0.5; the kit value is held at 0 instead.
  EXPECT_EQ(controller.GetKitSlopeLimit(), 0.0f);
  TransformOf(object).SetLocalScale(Vector3f(0, 0, 0));
  // A zero scale must not reach the kit as a zero size, so radius and height stop at 1e-5.
  EXPECT_FLOAT_EQ(kit->getRadius(), 1e-5f);
  EXPECT_FLOAT_EQ(kit->getHeight(), 1e-5f);
  TransformOf(object).SetLocalScale(Vector3f(1, 1, 1));

  // The centre is the capsule's: the Transform sits that far below the controller.
  controller.SetCenter(Vector3f(0, 1, 0));
  m_Physics->UpdateControllers();
  EXPECT_NEAR(TransformOf(object).GetPosition().y, static_cast<float>(kit->getPosition().y) - 1.0f,
              1e-5f);
  // 5 for the object plus 1 for the centre: the kit controller moves up and the Transform stays at
  // 5.
  EXPECT_NEAR(static_cast<float>(kit->getPosition().y), 6.0f, 1e-5f);
}

TEST_F(CharacterControllerTest, MoveDeliversHitsAndPlacesTheTransform) {
  Floor();
  GameObject& object = Make("Player", {"CharacterController"}, Vector3f(0, 1.2f, 0));
  CharacterController& controller = Get<CharacterController>(object);
  FakeMonoBehaviour& script = AddScript(object, "player", {"OnControllerColliderHit"});
  Frame();
  // The capsule bottom starts at 1.2 - 1 = 0.2, so a step of 1 down is cut short by the floor.
  const int flags = controller.Move(Vector3f(0, -1, 0));
  // Masked because the result is a set of bits and others may be set too.
  EXPECT_EQ(flags & CharacterController::kCollidedBelow, CharacterController::kCollidedBelow);
  EXPECT_TRUE(controller.IsGrounded());
  ASSERT_EQ(Names(script), std::vector<std::string>{"OnControllerColliderHit"});
  const MessageData& data = script.GetReceived()[0].data;
  EXPECT_EQ(data.type, kMessageControllerHitParameter);
  // Standing on the floor: the capsule bottom plus the skin width at 0.
  EXPECT_NEAR(TransformOf(object).GetPosition().y, 1.0f + 0.08f, 0.02f);
  EXPECT_LT(controller.GetVelocity().y, 0.0f);

  // Nobody listening: no hit records at all.
  GameObject& quiet = Make("Quiet", {"CharacterController"}, Vector3f(5, 1.2f, 0));
  Get<CharacterController>(quiet).Move(Vector3f(0, -1, 0));
  EXPECT_TRUE(Get<CharacterController>(quiet).IsGrounded());
}

TEST_F(CharacterControllerTest, DisablingInsideAHitStopsTheMove) {
  Floor();
  // The wall spans x 0.5 to 1.5 and the capsule has radius 0.5 at x = 0, so the sideways move
  // meets it at once, while the downward part heads for the floor.
  GameObject& wall = Make("Wall", {"BoxCollider"}, Vector3f(1.0f, 1, 0));
  (void)wall;
  GameObject& object = Make("Player", {"CharacterController"}, Vector3f(0, 1.1f, 0));
  CharacterController& controller = Get<CharacterController>(object);
  int hits = 0;
  AddScript(object, "player", {"OnControllerColliderHit"},
            [&](FakeMonoBehaviour&, const std::string&) {
              ++hits;
              EXPECT_TRUE(Object::IsImmediateDestroyBlocked());
              // Takes the kit controller away while Move is still running. Destroying objects
              // immediately is blocked during the callback and must be allowed again once Move
              // returns.
              controller.SetEnabled(false);
            });
  const Vector3f before = TransformOf(object).GetPosition();
  Frame();
  controller.Move(Vector3f(1, -0.5f, 0));
  // After the first hit has disabled the controller, no further hit is delivered and the Transform
  // is not written.
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(controller.GetKitController(), nullptr);
  EXPECT_EQ(TransformOf(object).GetPosition(), before);
  EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
  // Without a kit controller nothing moves.
  EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0);
}

TEST_F(CharacterControllerTest, SimpleMoveKeepsTheGroundedSpeedInTheAir) {
  Floor();
  GameObject& object = Make("Player", {"CharacterController"}, Vector3f(0, 1.1f, 0));
  CharacterController& controller = Get<CharacterController>(object);
  // The limit of 100 frames turns a controller that never lands into a failed assertion instead of
  // an endless loop.
  for (int frame = 0; frame < 100 && !controller.IsGrounded(); ++frame) {
    Frame();
    controller.SimpleMove(Vector3f(1, 0, 0));
  }
  ASSERT_TRUE(controller.IsGrounded());
  // Walk off a ledge: teleport the controller up and ask for another direction.
  const Vector3f up = TransformOf(object).GetPosition() + Vector3f(0, 10, 0);
  TransformOf(object).SetPosition(up);
  Frame();
  controller.SimpleMove(Vector3f(1, 0, 0));  // still the grounded flag of the last move
  Frame();
  const float x0 = TransformOf(object).GetPosition().x;
  // Asks for z while in the air. The speed of the last grounded move, 1 along x, is kept instead,
  // so one frame adds 1 * kFixedDelta to x and nothing to z.
  controller.SimpleMove(Vector3f(0, 0, 5));
  ASSERT_FALSE(controller.IsGrounded());
  EXPECT_NEAR(TransformOf(object).GetPosition().x - x0, 1.0f * kFixedDelta, 1e-4f);
  EXPECT_NEAR(TransformOf(object).GetPosition().z, 0.0f, 1e-5f);
}

}  // namespace
