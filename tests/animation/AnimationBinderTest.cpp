// Curve binding: the signed-byte ELF hash, the curve set's dense numbering, material attributes,
// and binding clip curves to transforms and to members found through type trees.
#include "AnimationTestRig.h"
#include "animation/AnimationBinder.h"

namespace {

// The System V hash over unsigned bytes, as the link editor computes it.
UInt32 ReferenceElfHash(const char* text) {
  UInt32 h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h << 4) + *p;
    UInt32 g = h & 0xF0000000u;
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

TEST(AnimationHashTest, MatchesTheSymbolHashForTextAndReadsHighBytesSigned) {
  for (const char* text : {"", "m_LocalPosition", "Armature/Hips/Spine/Chest/Neck/Head", "printf",
                           "a_rather_long_attribute_name_that_wraps_the_top_bits"})
    EXPECT_EQ(AnimationStringHash(text), ReferenceElfHash(text)) << text;
  // 0xE9 adds -23: 0xFFFFFFE9, whose top nibble is folded back.
  EXPECT_EQ(AnimationStringHash("\xE9"), 0x0FFFFF19u);
  EXPECT_NE(AnimationStringHash("\xE9"), ReferenceElfHash("\xE9"));
}

TEST(AnimationHashTest, CurveHashAvoidsTheReservedValues) {
  // hash("") ^ hash("") ^ classID: the class id alone.
  EXPECT_EQ(CurveHash("", "", 0), 2u);
  EXPECT_EQ(CurveHash("", "", 1), 2u);
  EXPECT_EQ(CurveHash("", "", 4), 4u);
  EXPECT_EQ(CurveHash("a", "b", 4), (AnimationStringHash("a") ^ AnimationStringHash("b") ^ 4u));
}

CurveID Id(const std::string& path, const std::string& attribute, int classID = 4) {
  CurveID id;
  id.path = path;
  id.attribute = attribute;
  id.classID = classID;
  id.hash = CurveHash(path, attribute, classID);
  return id;
}

TEST(CurveIDSetTest, NumbersDistinctIdsInFirstInsertionOrderThroughGrowth) {
  CurveIDSet set(4);
  std::vector<CurveID> ids;
  for (int i = 0; i < 100; ++i) ids.push_back(Id("bone" + std::to_string(i), "m_LocalPosition"));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(set.Insert(ids[i]), i);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(set.Insert(ids[i]), i);
  EXPECT_EQ(set.Size(), 100);
  // Same hash and names but another class or script: another curve.
  CurveID other = ids[3];
  other.script = 7;
  EXPECT_EQ(set.Find(other), nullptr);
  set.Remove(*set.Find(ids[3]));
  EXPECT_EQ(set.Find(ids[3]), nullptr);
  ASSERT_NE(set.Find(ids[4]), nullptr);
  EXPECT_EQ(set.Size(), 99);
}

TEST(MaterialAttributeTest, Grammar) {
  struct Case {
    const char* attribute;
    bool ok;
    int index;
    const char* property;
    UInt32 kind;
    int component;
  } cases[] = {
      {"[1]._Color.a", true, 1, "_Color", kBindMaterialColor, 3},
      {"_Color.r", true, 0, "_Color", kBindMaterialColor, 0},
      {"_Color.g", true, 0, "_Color", kBindMaterialColor, 1},
      {"_V.z", true, 0, "_V", kBindMaterialColor, 2},
      {"_MainTex.offset.y", true, 0, "_MainTex", kBindMaterialScaleOffset, 3},
      {"_MainTex.offset.x", true, 0, "_MainTex", kBindMaterialScaleOffset, 2},
      {"_MainTex.scale.x", true, 0, "_MainTex", kBindMaterialScaleOffset, 0},
      {"_MainTex.rotation", true, 0, "_MainTex", kBindMaterialTextureTransform, 0},
      {"_Shininess", true, 0, "_Shininess", kBindMaterialFloat, 0},
      {"[12]._Cutoff", true, 12, "_Cutoff", kBindMaterialFloat, 0},
      {"[2]_Color", false, 0, "", 0, 0},      // a bracket without a dot
      {"[-1]._Color.x", false, 0, "", 0, 0},  // negative indexes never bind
      {"[x]._Color.x", false, 0, "", 0, 0},
      {"_Color.q", false, 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    MaterialAttribute parsed;
    ASSERT_EQ(ParseMaterialAttribute(c.attribute, parsed), c.ok) << c.attribute;
    if (!c.ok) continue;
    EXPECT_EQ(parsed.materialIndex, c.index) << c.attribute;
    EXPECT_EQ(parsed.property, c.property) << c.attribute;
    EXPECT_EQ(parsed.kind, c.kind) << c.attribute;
    EXPECT_EQ(parsed.component, c.component) << c.attribute;
  }
  EXPECT_EQ(MakeMaterialKindWord(0x12345, 3, kBindMaterialColor), 0x30123457u);
  EXPECT_EQ(BoundPropertyID(0x30123457u), 0x12345);
  EXPECT_EQ(BoundComponent(0x30123457u), 3);
}

class AnimationBindingTest : public AnimationRigTest {};

TEST_F(AnimationBindingTest, SharedCurvesBindOnceAndFailuresKeepTheNumberingDense) {
  Korva::GameObject* root = NewSceneObject("root");
  Korva::GameObject* arm = NewSceneObject("arm", root);
  AnimationClip* walk = NewClip("walk");
  AnimationClip* run = NewClip("run");
  AddPositionCurve(walk, "missing", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
  AddPositionCurve(walk, "arm", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
  AddPositionCurve(run, "arm", Vector3f(0, 0, 0), Vector3f(2, 0, 0));
  AddRotationCurve(run, "", Quaternionf::Identity());
  Animation* animation = AddAnimation(root, {walk, run});
  animation->BuildAnimationStates();
  animation->RebuildBinding();
  const auto& bound = animation->GetBoundCurves();
  ASSERT_EQ(bound.size(), 2u);  // arm position, root rotation; "missing" dropped
  EXPECT_EQ(bound[0].kind, kBindTransformPosition);
  EXPECT_EQ(bound[0].component, &TransformOf(arm));
  EXPECT_EQ(bound[1].kind, kBindTransformRotation);
  EXPECT_EQ(animation->GetAnimatedChannels(), 3);
  // Each state drives the shared curve with its own clip's curve.
  AnimationState* walkState = animation->GetState("walk");
  AnimationState* runState = animation->GetState("run");
  EXPECT_EQ(walkState->GetCurves()[0], &walk->GetPositionCurves()[1].curve);
  EXPECT_EQ(runState->GetCurves()[0], &run->GetPositionCurves()[0].curve);
  EXPECT_EQ(walkState->GetCurves()[1], nullptr);
  // The root is animated, so it alone is told; its child is reached through it.
  ASSERT_EQ(animation->GetAffectedTransforms().size(), 1u);
  EXPECT_EQ(animation->GetAffectedTransforms()[0], &TransformOf(root));
}

TEST_F(AnimationBindingTest, MembersBindThroughTheTypeTreeAsFloatOrBool) {
  Korva::GameObject* root = NewSceneObject("root");
  Korva::GameObject* target = NewSceneObject("target", root);
  Animation* driven = AddAnimation(target, {}, false);
  AnimationClip* clip = NewClip("clip");
  AddFloatCurve(clip, "target", Animation::kClassID, "m_UserAABB.m_Center.y", 4.5f);
  AddFloatCurve(clip, "target", Animation::kClassID, "m_AnimatePhysics", 1.0f);
  AddFloatCurve(clip, "target", Animation::kClassID, "m_CullingType", 3.0f);  // int: no
  AddFloatCurve(clip, "target", Animation::kClassID, "m_UserAABB", 3.0f);     // not a value
  AddFloatCurve(clip, "target", Animation::kClassID, "m_Nothing", 3.0f);
  Animation* animation = AddAnimation(root, {clip});
  ASSERT_TRUE(animation->Play("clip", 0));
  animation->UpdateAnimation(0.5);
  ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
  EXPECT_EQ(animation->GetBoundCurves()[0].kind, kBindFloat);
  EXPECT_EQ(animation->GetBoundCurves()[1].kind, kBindFloatToBool);
  EXPECT_EQ(driven->GetUserAABB().m_Center.y, 4.5f);
  EXPECT_TRUE(driven->GetAnimatePhysics());
  EXPECT_EQ(driven->GetCullingType(), 0);
}

TEST_F(AnimationBindingTest, DestroyingABoundComponentRebindsWithoutIt) {
  Korva::GameObject* root = NewSceneObject("root");
  Korva::GameObject* target = NewSceneObject("target", root);
  Animation* driven = AddAnimation(target, {}, false);
  AnimationClip* clip = NewClip("clip");
  AddFloatCurve(clip, "target", Animation::kClassID, "m_UserAABB.m_Center.x", 2.0f);
  AddPositionCurve(clip, "", Vector3f(1, 2, 3), Vector3f(1, 2, 3));
  Animation* animation = AddAnimation(root, {clip});
  // A second component binds the same member: both must hear of its destruction.
  Korva::GameObject* other = NewSceneObject("other");
  NewSceneObject("target", other);
  Animation* second = AddAnimation(other, {clip});
  ASSERT_TRUE(animation->Play("clip", 0));
  ASSERT_TRUE(second->Play("clip", 0));
  animation->UpdateAnimation(0.1);
  second->UpdateAnimation(0.1);
  ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
  EXPECT_EQ(second->GetBoundCurves().size(), 1u);  // its "target" has no Animation

  target->RemoveComponentAtIndex(target->GetComponentIndex(driven));
  DestroyObjectNow(driven);
  EXPECT_TRUE(animation->GetBoundCurves().empty());
  EXPECT_TRUE(animation->GetDirtyFlags() & Animation::kRebindDirtyMask);
  animation->UpdateAnimation(0.2);
  ASSERT_EQ(animation->GetBoundCurves().size(), 1u);
  EXPECT_EQ(animation->GetBoundCurves()[0].kind, kBindTransformPosition);
  EXPECT_EQ(TransformOf(root).GetLocalPosition(), Vector3f(1, 2, 3));
}

TEST_F(AnimationBindingTest, MixingTransformsLimitWhatAStateDrives) {
  Korva::GameObject* root = NewSceneObject("root");
  Korva::GameObject* arm = NewSceneObject("arm", root);
  NewSceneObject("hand", arm);
  AnimationClip* clip = NewClip("wave");
  AddPositionCurve(clip, "arm", Vector3f(), Vector3f(1, 0, 0));
  AddPositionCurve(clip, "arm/hand", Vector3f(), Vector3f(1, 0, 0));
  AddPositionCurve(clip, "", Vector3f(), Vector3f(1, 0, 0));
  Animation* animation = AddAnimation(root, {clip});
  AnimationState* state = animation->GetState("wave");
  state->AddMixingTransform(&TransformOf(arm), false);
  animation->RebuildBinding();
  void** curves = state->GetCurves();
  EXPECT_NE(curves[0], nullptr);  // arm, listed
  EXPECT_EQ(curves[1], nullptr);  // its child: not listed recursively
  EXPECT_EQ(curves[2], nullptr);
  state->AddMixingTransform(&TransformOf(arm), true);  // an existing entry keeps its flag
  state->AddMixingTransform(&TransformOf(root), true);
  animation->RebuildBinding();
  curves = state->GetCurves();
  EXPECT_NE(curves[1], nullptr);
  EXPECT_NE(curves[2], nullptr);
}

}  // namespace
