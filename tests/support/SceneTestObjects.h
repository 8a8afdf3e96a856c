// What one component test builds and must undo at its end: managers put in their context slots,
// scene objects built from component names, and scripts (fake behaviours) that record the
// messages they receive. Clear() takes everything down again, scene objects first, then the
// managers newest first. SceneComponentTest is a fixture over it for the component areas' kits.
// Header-only: the test kit library itself does not link the scene area.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FakeScriptHost.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "scene/GameObjectCreation.h"
#include "scene/GameObjectUtility.h"

class SceneTestObjects {
 public:
  // A new manager of class T in slot; Clear() takes it out of the slot and destroys it, unless
  // the test destroyed it itself (a test that replaces a manager must not free it twice).
  template <class T>
  T* InstallManager(int slot) {
    T* manager = NewObject<T>();
    SetManagerInContext(slot, manager);
    m_Managers.emplace_back(slot, manager->GetInstanceID());
    return manager;
  }

  // An active scene object with a Transform at position and the named components; with
  // expectEach, a component that cannot be added fails the test.
  Korva::GameObject& Make(const std::string& name, std::initializer_list<const char*> components,
                          const Vector3f& position, bool expectEach) {
    Korva::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(gameObject.GetInstanceID());
    gameObject.QueryComponent<Transform>()->SetPosition(position);
    for (const char* component : components) {
      Korva::Component* added = AddComponentByName(gameObject, component);
      if (expectEach) EXPECT_NE(added, nullptr) << component;
    }
    return gameObject;
  }

  // A script on the object with methods for the messages; the returned behaviour records what
  // it receives. onMessage runs after each.
  FakeMonoBehaviour& AddScript(
      Korva::GameObject& gameObject, const std::string& name, std::set<std::string> messages,
      std::function<void(FakeMonoBehaviour&, const std::string&)> onMessage) {
    m_Scripts.emplace_back();
    FakeScript& script = m_Scripts.back();
    script.name = name;
    script.messageMethods = std::move(messages);
    script.onMessage = std::move(onMessage);
    return AddFakeScriptBehaviour(gameObject, script);
  }

  void Clear() {
    for (SInt32 id : m_Objects)
      if (auto* gameObject = static_cast<Korva::GameObject*>(Object::LookupInstanceID(id)))
        DestroyGameObjectHierarchy(*gameObject);
    m_Objects.clear();
    for (auto at = m_Managers.rbegin(); at != m_Managers.rend(); ++at) {
      SetManagerInContext(at->first, nullptr);
      if (Object* manager = Object::LookupInstanceID(at->second)) DestroyObjectNow(manager);
    }
    m_Managers.clear();
  }

 private:
  std::vector<std::pair<int, SInt32>> m_Managers;  // slot and instance id
  std::vector<SInt32> m_Objects;
  std::deque<FakeScript> m_Scripts;
};

// The fixture the component areas' test kits build on: scene objects and scripts made through
// SceneTestObjects, all cleared by the kit's TearDown (m_Made.Clear()).
class SceneComponentTest : public testing::Test {
 protected:
  // expectEachComponent: a component Make cannot add fails the test.
  explicit SceneComponentTest(bool expectEachComponent)
      : m_ExpectEachComponent(expectEachComponent) {}

  // An active scene object with a Transform at position and the named components.
  Korva::GameObject& Make(const std::string& name, std::initializer_list<const char*> components,
                          const Vector3f& position = Vector3f::kZero) {
    return m_Made.Make(name, components, position, m_ExpectEachComponent);
  }
  template <class T>
  static T& Get(Korva::GameObject& gameObject) {
    T* component = gameObject.QueryComponent<T>();
    EXPECT_NE(component, nullptr);
    return *component;
  }
  static Transform& TransformOf(Korva::GameObject& gameObject) {
    return *gameObject.QueryComponent<Transform>();
  }
  // A script on the object with methods for the messages; the returned behaviour records what
  // it receives. onMessage runs after each.
  FakeMonoBehaviour& AddScript(
      Korva::GameObject& gameObject, const std::string& name, std::set<std::string> messages,
      std::function<void(FakeMonoBehaviour&, const std::string&)> onMessage = nullptr) {
    return m_Made.AddScript(gameObject, name, std::move(messages), std::move(onMessage));
  }
  bool Alive(SInt32 instanceID) const { return Object::LookupInstanceID(instanceID) != nullptr; }

  SceneTestObjects m_Made;

 private:
  const bool m_ExpectEachComponent;
};
