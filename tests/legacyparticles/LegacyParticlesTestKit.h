// The legacy particle tests' fixture: the object model with the real Transform, game code,
// physics, renderer and legacy particle classes; time and physics managers in their slots;
// scene objects built from component names; scripts (fake behaviours) recording messages.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "SceneTestObjects.h"
#include "baseclasses/GameObject.h"
#include "dynamics/PhysicsManager.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"

class LegacyParticlesTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An active scene object at position with a Transform and the named components.
  Korva::GameObject& Make(const std::string& name, std::initializer_list<const char*> components,
                          const Vector3f& position = Vector3f::kZero);
  template <class T>
  static T& Get(Korva::GameObject& gameObject) {
    T* component = gameObject.QueryComponent<T>();
    EXPECT_NE(component, nullptr);
    return *component;
  }
  static Transform& TransformOf(Korva::GameObject& gameObject) {
    return *gameObject.QueryComponent<Transform>();
  }
  // A script with methods for the messages; onMessage runs after each.
  FakeMonoBehaviour& AddScript(
      Korva::GameObject& gameObject, const std::string& name, std::set<std::string> messages,
      std::function<void(FakeMonoBehaviour&, const std::string&)> onMessage = nullptr);
  bool Alive(SInt32 instanceID) const { return Object::LookupInstanceID(instanceID) != nullptr; }

  PhysicsManager* m_Physics = nullptr;
  TimeManager* m_Time = nullptr;
  DelayedCallManager* m_Calls = nullptr;

 private:
  SceneTestObjects m_Made;
};
