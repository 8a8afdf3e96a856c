/*
 * Checks the requirement table for components: which classes a component class needs beside it,
 * and which classes a game object may hold more than once. The cases ask by class name, turned
 * into an id, and compare the answers with literal rows. Expectations for derived classes such as
 * SkinnedMeshRenderer catch a rule that stops at its base class.
 */
#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "scene/ComponentRequirement.h"

namespace {

// Keeps the order of the query's answer, so the comparisons below are sensitive to order as well
// as content.
std::vector<std::string> RequiredNames(const char* className) {
  std::vector<std::string> names;
  for (int id : GetRequiredComponentClasses(Object::StringToClassID(className)))
    names.push_back(Object::ClassIDToString(id));
  return names;
}

TEST(ComponentRequirement, RequiredClassesOfBaseRulesReachDerivedClasses) {
  struct Case {
    const char* className;
    std::vector<std::string> required;
  } cases[] = {
      {"MeshRenderer", {"Transform"}},
      {"SkinnedMeshRenderer", {"Transform"}},
      {"BoxCollider", {"Transform"}},
      {"CharacterController", {"Transform"}},
      {"Camera", {"Transform"}},
      {"HingeJoint", {"Rigidbody"}},
      {"SpringJoint", {"Rigidbody"}},
      {"ConstantForce", {"Rigidbody"}},
      {"GUILayer", {"Camera"}},
      {"FlareLayer", {"Camera"}},
      {"GUIText", {"Transform"}},
      {"AudioSource", {"Transform"}},
      {"Transform", {}},
      {"MonoBehaviour", {}},
      {"NetworkView", {}},
      {"AudioBehaviour", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RequiredNames(c.className), c.required) << c.className;
  // An id without a rule must give an empty list.
  EXPECT_TRUE(GetRequiredComponentClasses(219).empty());  // never mentioned
}

TEST(ComponentRequirement, EveryRendererAndColliderClassIsBound) {
  for (const char* base : {"Renderer", "Collider", "Joint"}) {
    std::vector<int> derived;
    Object::FindAllDerivedClasses(Object::StringToClassID(base), &derived, false);
    // Guards the loop below, which would pass without checking anything if the class lookup found
    // no derived classes.
    ASSERT_GT(derived.size(), 2u) << base;
    for (int id : derived) EXPECT_FALSE(GetRequiredComponentClasses(id).empty()) << id;
  }
}

TEST(ComponentRequirement, MoreThanOnceHoldsForExactlyTheListedClasses) {
  struct Case {
    const char* className;
    bool allowed;
  } cases[] = {
      {"HingeJoint", true},  {"AudioSource", true},  {"Skybox", true}, {"MonoBehaviour", true},
      {"NetworkView", true}, {"SpringJoint", false}, {"Joint", false}, {"BoxCollider", false},
      {"Light", false},      {"Behaviour", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsComponentAllowedMoreThanOnce(Object::StringToClassID(c.className)), c.allowed)
        << c.className;
  EXPECT_FALSE(IsComponentAllowedMoreThanOnce(219));
}

TEST(ComponentRequirement, RulesNamingUnknownClassesChangeNothing) {
  // A copy, so a change made to the table's own list would show in the final comparison.
  std::vector<int> before = GetRequiredComponentClasses(Object::StringToClassID("Camera"));
  // The two rules put Camera on opposite sides, once beside an unknown second name and once beside
  // an unknown first name.
  RegisterComponentRequirement("Camera", "InteractiveCloth");
  RegisterComponentRequirement("AudioChorusFilter", "Camera");
  InitializeComponentRequirements();  // built already: nothing is rebuilt
  EXPECT_EQ(GetRequiredComponentClasses(Object::StringToClassID("Camera")), before);
}

}  // namespace
