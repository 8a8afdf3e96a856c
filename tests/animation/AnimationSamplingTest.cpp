// Sampling and blending: layer weights, the quaternion sign rule, the fast path against the
// generic one past 32 states, the additive pass, and a clip's last frame when it ends.
#include <cmath>

#include "AnimationTestRig.h"

namespace {

class AnimationSamplingTest : public AnimationRigTest {
 protected:
  // Clips "c0".."cN-1", each moving the root to a constant (i + 1, 0, 0).
  Animation* Rig(int count, Korva::GameObject** out = nullptr) {
    Korva::GameObject* root = NewSceneObject("root");
    std::vector<AnimationClip*> clips;
    for (int i = 0; i < count; ++i) {
      AnimationClip* clip = NewClip(("c" + std::to_string(i)).c_str());
      const Vector3f value(static_cast<float>(i + 1), 0, 0);
      AddPositionCurve(clip, "", value, value);
      clips.push_back(clip);
    }
    if (out != nullptr) *out = root;
    return AddAnimation(root, clips);
  }
  static void Enable(AnimationState* state, float weight, int layer = 0) {
    state->SetEnabled(true);
    state->SetWeightImmediate(weight, false);
    state->SetLayer(layer);
  }
};

TEST_F(AnimationSamplingTest, LayerWeights) {
  struct Case {
    float w0;
    int layer0;
    float w1;
    int layer1;
    float expected;  // x of the root: 1·share0 + 2·share1
  } cases[] = {
      {0.3f, 0, 0.0f, 0, 1.0f},  // one state of 0.3 applies fully
      {1.0f, 0, 0.5f, 1, 1.5f},  // layer 1 takes half, layer 0 the rest
      {1.0f, 0, 1.5f, 1, 2.0f},  // layer 1 over 1 takes everything
      {2.0f, 0, 2.0f, 0, 1.5f},  // one layer over 1: shares by weight
      {0.25f, 0, 0.75f, 0, 1.75f},
  };
  for (const Case& c : cases) {
    Korva::GameObject* root = nullptr;
    Animation* animation = Rig(2, &root);
    Enable(animation->GetState("c0"), c.w0, c.layer0);
    if (c.w1 > 0.0f) Enable(animation->GetState("c1"), c.w1, c.layer1);
    animation->UpdateAnimation(0.0);
    EXPECT_NEAR(TransformOf(root).GetLocalPosition().x, c.expected, 1e-5f)
        << c.w0 << "@" << c.layer0 << " " << c.w1 << "@" << c.layer1;
  }
}

TEST_F(AnimationSamplingTest, WeightsAtTheThresholdWriteNothing) {
  Korva::GameObject* root = nullptr;
  Animation* animation = Rig(2, &root);
  TransformOf(root).SetLocalPosition(Vector3f(9, 9, 9));
  Enable(animation->GetState("c0"), 0.0001f);
  Enable(animation->GetState("c1"), 0.0001f);
  animation->Sample();
  EXPECT_EQ(TransformOf(root).GetLocalPosition(), Vector3f(9, 9, 9));
}

TEST_F(AnimationSamplingTest, OppositeSignsOfOneRotationBlendToIt) {
  Korva::GameObject* root = NewSceneObject("root");
  const Quaternionf q = NormalizeSafe(Quaternionf(0.2f, 0.5f, 0.1f, 0.8f));
  AnimationClip* a = NewClip("a");
  AnimationClip* b = NewClip("b");
  AddRotationCurve(a, "", q);
  AddRotationCurve(b, "", -q);
  Animation* animation = AddAnimation(root, {a, b});
  Enable(animation->GetState("a"), 1.0f);
  Enable(animation->GetState("b"), 1.0f);
  animation->UpdateAnimation(0.0);
  const Quaternionf r = TransformOf(root).GetLocalRotation();
  EXPECT_NEAR(std::fabs(Dot(r, q)), 1.0f, 1e-5f);
}

TEST_F(AnimationSamplingTest, FastAndGenericPathsAgree) {
  // The same 8 weighted states on three layers, once alone (fast path) and once beside 32 more
  // enabled states on a layer far below that the upper layers leave nothing for (33 or more
  // enabled states: the generic path); the result must not depend on the path.
  Korva::GameObject* fastRoot = nullptr;
  Animation* fast = Rig(8, &fastRoot);
  Korva::GameObject* genericRoot = nullptr;
  Animation* generic = Rig(40, &genericRoot);
  const float weights[8] = {0.3f, 0.9f, 0.2f, 1.2f, 0.05f, 0.6f, 0.4f, 2.0f};
  const int layers[8] = {0, 0, 1, 1, 2, 0, 1, 2};
  for (int i = 0; i < 8; ++i) {
    Enable(fast->GetState("c" + std::to_string(i)), weights[i], layers[i]);
    Enable(generic->GetState("c" + std::to_string(i)), weights[i], layers[i]);
  }
  // 32 more states that take part in the selection on a layer far below, with a weight the
  // higher layers leave nothing for.
  for (int i = 8; i < 40; ++i) Enable(generic->GetState("c" + std::to_string(i)), 1.0f, -10);
  fast->UpdateAnimation(0.0);
  generic->UpdateAnimation(0.0);
  ASSERT_TRUE(fast->RebuildActiveStates());
  ASSERT_FALSE(generic->RebuildActiveStates());
  EXPECT_NEAR(TransformOf(fastRoot).GetLocalPosition().x,
              TransformOf(genericRoot).GetLocalPosition().x, 1e-5f);
}

TEST_F(AnimationSamplingTest, AdditiveStatesAddTheirChangeFromTheFirstKey) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* base = NewClip("base");
  AddPositionCurve(base, "", Vector3f(1, 0, 0), Vector3f(1, 0, 0));
  AddRotationCurve(base, "", Quaternionf::Identity());
  AnimationClip* add = NewClip("add");
  AddPositionCurve(add, "", Vector3f(5, 0, 0), Vector3f(7, 0, 0));  // +2 at its end
  const Quaternionf turn = NormalizeSafe(Quaternionf(0, 0.7071f, 0, 0.7071f));
  QuaternionCurve rotation;
  rotation.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf::Identity()));
  rotation.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(1.0f, turn));
  add->GetRotationCurves().push_back(rotation);
  add->AwakeFromLoad(0);
  Animation* animation = AddAnimation(root, {base, add});
  Enable(animation->GetState("base"), 1.0f);
  AnimationState* additive = animation->GetState("add");
  Enable(additive, 2.0f);  // clamped to 1
  additive->SetBlendMode(1);
  additive->SetTime(1.0f);
  animation->UpdateAnimation(0.0);
  EXPECT_NEAR(TransformOf(root).GetLocalPosition().x, 3.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(Dot(TransformOf(root).GetLocalRotation(), turn)), 1.0f, 1e-4f);
  additive->SetWeightImmediate(0.5f, false);
  animation->UpdateAnimation(0.0);
  EXPECT_NEAR(TransformOf(root).GetLocalPosition().x, 2.0f, 1e-5f);
  const Quaternionf half = Lerp(Quaternionf::Identity(), turn, 0.5f);
  EXPECT_NEAR(std::fabs(Dot(TransformOf(root).GetLocalRotation(), half)), 1.0f, 1e-4f);
}

TEST_F(AnimationSamplingTest, AOnceClipThatEndsLeavesItsLastFrame) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* clip = NewClip("once");
  clip->SetWrapMode(kWrapOnce);
  AddPositionCurve(clip, "", Vector3f(0, 0, 0), Vector3f(4, 0, 0));
  Animation* animation = AddAnimation(root, {clip});
  ASSERT_TRUE(animation->Play("once", 0));
  animation->UpdateAnimation(0.5);
  EXPECT_NEAR(TransformOf(root).GetLocalPosition().x, 2.0f, 1e-5f);
  animation->UpdateAnimation(3.0);
  EXPECT_FALSE(animation->GetState("once")->IsEnabled());
  EXPECT_NEAR(TransformOf(root).GetLocalPosition().x, 4.0f, 1e-5f);
  // Nothing plays now: later updates write nothing.
  TransformOf(root).SetLocalPosition(Vector3f(-1, 0, 0));
  animation->UpdateAnimation(4.0);
  EXPECT_EQ(TransformOf(root).GetLocalPosition().x, -1.0f);
}

TEST_F(AnimationSamplingTest, ASingleKeyCurveIsBoundButDrivesNothing) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* clip = NewClip("clip");
  AddFloatCurve(clip, "", Animation::kClassID, "m_UserAABB.m_Extent.x", 5.0f, -1.0f);
  AddPositionCurve(clip, "", Vector3f(1, 0, 0), Vector3f(1, 0, 0));
  Animation* animation = AddAnimation(root, {clip});
  animation->SetUserAABB(AABB(Vector3f(), Vector3f(1, 1, 1)));
  ASSERT_TRUE(animation->Play("clip", 0));
  animation->UpdateAnimation(0.5);
  EXPECT_EQ(animation->GetBoundCurves().size(), 2u);
  EXPECT_EQ(animation->GetUserAABB().m_Extent.x, 1.0f);
  EXPECT_EQ(TransformOf(root).GetLocalPosition().x, 1.0f);
}

}  // namespace
