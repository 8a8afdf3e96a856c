// The Transform API as scripts call it: rotations and Euler angles, motions in own, world and
// relative space, look-at, the hierarchy's queries, conversions and iteration, and the errors.
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "graphics/Transform.h"
#include "script/ScriptingUtilities.h"

namespace {

class TransformApiTest : public ScriptEngineTest {
 protected:
  std::string Api(const char* method, std::initializer_list<void*> arguments = {}) {
    return CallStaticText("TransformApi", method, arguments);
  }
  Transform& NewTransform(const char* name) {
    Korva::GameObject* gameObject = nullptr;
    AddScript("Receiver", &gameObject);
    gameObject->SetName(name);
    return *static_cast<Transform*>(gameObject->QueryComponentExact(Transform::kClassID));
  }
};

TEST_F(TransformApiTest, RotationsAreNormalisedAndEulerAnglesRoundTrip) {
  // A quaternion of no length stores the identity; others are divided by their length.
  EXPECT_EQ(Api("Rotations"),
            "(0.000,0.000,0.000,1.000) (0.000,0.000,1.000,0.000) (10.000,20.000,30.000) "
            "(1.000,0.000,0.000) (0.000,0.000,-1.000) (0.000,1.000,0.000)");
}

TEST_F(TransformApiTest, MotionsFollowTheirSpace) {
  EXPECT_EQ(Api("Motions"),
            // Own axes, then world axes, then the other transform's axes.
            "(1.000,0.000,0.000) (1.000,0.000,1.000) (1.000,0.000,2.000) "
            // A zero axis turns nothing; the self turn undoes the 90 degrees; a world turn.
            "same (0.000,0.000,1.000) (1.000,0.000,0.000) "
            // Orbiting the origin a quarter turn about y carries +x to -z and turns along.
            "(0.000,0.000,-1.000) (1.000,0.000,0.000)");
}

TEST_F(TransformApiTest, LookAtTurnsTheForwardAxisEvenStraightUp) {
  // Straight up has no look rotation with the default up axis: the shortest turn is taken.
  // The own position and a missing target change nothing.
  EXPECT_EQ(Api("LookAts"), "(0.000,1.000,0.000) same (1.000,0.000,0.000) (1.000,0.000,0.000)");
}

TEST_F(TransformApiTest, HierarchyQueriesConversionsAndErrors) {
  EXPECT_EQ(Api("Hierarchy"),
            "(1.000,0.000,0.000) (2.000,2.000,2.000) | "
            "(12.000,0.000,0.000) (1.000,2.000,3.000) | "
            "True True True True True | "
            "True True True False True True | "
            "KorvaException: Transform child out of bounds KorvaException: Transform child out of "
            "bounds NullReferenceException:  | "
            "0 (12.000,0.000,0.000) True");
}

TEST_F(TransformApiTest, IteratingWhileReparentingSkipsEverySecondChild) {
  EXPECT_EQ(Api("Enumeration"), "c0c1c2c3 c0c2 2");
}

TEST_F(TransformApiTest, DestroyedTransformsRaiseAndStoredOnesKeepTheirParent) {
  Transform& gone = NewTransform("gone");
  MonoObject* wrapper = GetMonoWrapper(&gone);
  Destroy(gone.GetGameObjectPtr());
  EXPECT_EQ(Api("Destroyed", {wrapper}), "NullReferenceException:  NullReferenceException: ");

  Transform& stored = NewTransform("stored");
  Transform& parent = NewTransform("parent");
  Object::SetIsPersistent(&stored, true);
  LogCapture log;
  EXPECT_EQ(Api("Reparent", {GetMonoWrapper(&stored), GetMonoWrapper(&parent)}), "False True");
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message,
            "Setting the parent of a transform which resides in a prefab is disabled to prevent "
            "data corruption");
  Object::SetIsPersistent(&stored, false);
  EXPECT_EQ(Api("Reparent", {GetMonoWrapper(&stored), GetMonoWrapper(&parent)}), "True False");
}

}  // namespace
