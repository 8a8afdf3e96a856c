// The classes every animation test starts with, and a small scene for the Animation component's
// tests: scene objects with transforms, clips built from keys, the animation and time managers
// in their slots, and clean-up of all of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "animation/Animation.h"
#include "animation/AnimationClasses.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationState.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"

inline void RegisterAnimationTestClasses() {
  RegisterGraphicsClasses();
  RegisterInputClasses();
  RegisterAnimationClasses();
}

class AnimationRigTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { StartObjectModelForTests(&RegisterAnimationTestClasses); }
  void SetUp() override {
    m_Manager = NewObject<AnimationManager>();
    SetManagerInContext(kAnimationManagerSlot, m_Manager);
    m_Time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->Restart();
  }
  void TearDown() override {
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
      DestroyObjectNow(Object::LookupInstanceID(*it));
    m_Objects.clear();
    SetManagerInContext(kAnimationManagerSlot, nullptr);
    DestroyObjectNow(m_Manager);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(m_Time);
  }

  template <class T>
  T* Track(T* object) {
    m_Objects.push_back(object->GetInstanceID());
    return object;
  }

  // An inactive scene object with a transform, below parent when given.
  Korva::GameObject* NewSceneObject(const char* name, Korva::GameObject* parent = nullptr) {
    Korva::GameObject* object = Track(NewObject<Korva::GameObject>());
    object->SetName(name);
    Transform* transform = Track(NewObject<Transform>());
    transform->Reset();
    object->AttachComponent(*transform);
    if (parent != nullptr) transform->SetParent(parent->QueryComponent<Transform>());
    return object;
  }
  static Transform& TransformOf(Korva::GameObject* object) {
    return *object->QueryComponent<Transform>();
  }

  // An animation with the clips on the object (play-automatically off), the object activated.
  Animation* AddAnimation(Korva::GameObject* object, const std::vector<AnimationClip*>& clips,
                          bool activate = true) {
    Animation* animation = Track(NewObject<Animation>());
    animation->Reset();
    animation->SetPlayAutomatically(false);
    object->AttachComponent(*animation);
    Animation::Clips references;
    for (AnimationClip* clip : clips) references.push_back(PPtr<AnimationClip>(clip));
    animation->SetClips(references);
    if (activate) object->Activate();
    return animation;
  }

  AnimationClip* NewClip(const char* name) {
    AnimationClip* clip = Track(NewObject<AnimationClip>(kMemAnimation));
    clip->SetName(name);
    return clip;
  }
  // A position curve from a at time 0 to b at time end (linear keys) on the path.
  static void AddPositionCurve(AnimationClip* clip, const char* path, Vector3f a, Vector3f b,
                               float end = 1.0f) {
    Vector3Curve curve;
    curve.path = path;
    KeyframeTpl<Vector3f> k0(0.0f, a), k1(end, b);
    k0.outSlope = k1.inSlope = (b - a) * (1.0f / end);
    k0.inSlope = k0.outSlope;
    k1.outSlope = k1.inSlope;
    curve.curve.GetKeys().push_back(k0);
    curve.curve.GetKeys().push_back(k1);
    clip->GetPositionCurves().push_back(curve);
    clip->AwakeFromLoad(0);
  }
  // A constant rotation curve over [0, end].
  static void AddRotationCurve(AnimationClip* clip, const char* path, Quaternionf q,
                               float end = 1.0f) {
    QuaternionCurve curve;
    curve.path = path;
    curve.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(0.0f, q));
    curve.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(end, q));
    clip->GetRotationCurves().push_back(curve);
    clip->AwakeFromLoad(0);
  }
  // A constant float curve over [0, end] (a single key when end is negative).
  static FloatCurve& AddFloatCurve(AnimationClip* clip, const char* path, int classID,
                                   const char* attribute, float value, float end = 1.0f) {
    FloatCurve curve;
    curve.path = path;
    curve.classID = classID;
    curve.attribute = attribute;
    curve.curve.GetKeys().push_back(KeyframeTpl<float>(0.0f, value));
    if (end >= 0.0f) curve.curve.GetKeys().push_back(KeyframeTpl<float>(end, value));
    clip->GetFloatCurves().push_back(curve);
    clip->AwakeFromLoad(0);
    return clip->GetFloatCurves().back();
  }

  AnimationManager* m_Manager = nullptr;
  TimeManager* m_Time = nullptr;
  std::vector<SInt32> m_Objects;
};
