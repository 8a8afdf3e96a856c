/*
 * Gives game-code tests a behaviour that writes each frame call into one shared list, so a test
 * can check which calls came and in what order. AddToManager links one node per frame method the
 * script has, and RemoveFromManager unlinks them. The script must be set before either is useful,
 * since it supplies the name, the order and the method flags.
 */
#include "GameCodeTestKit.h"

#include <gtest/gtest.h>

#include "ObjectModelTestEnvironment.h"
#include "gamecode/GameCodeClasses.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"

IMPLEMENT_OBJECT_CLASS(TestBehaviour, false)

TestBehaviour::TestBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this) {}

// The list lives for the whole process and is not emptied here, so a test that compares it must
// clear it first.
std::vector<std::string>& TestBehaviour::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Recording comes first, so calls made from inside onUpdate land after this entry.
void TestBehaviour::Update() {
  Calls().push_back(Name() + " Update");
  if (m_Script->onUpdate) m_Script->onUpdate(*this);
}
void TestBehaviour::FixedUpdate() { Calls().push_back(Name() + " FixedUpdate"); }
void TestBehaviour::LateUpdate() { Calls().push_back(Name() + " LateUpdate"); }

void TestBehaviour::AddToManager() {
  const int order = m_Script != nullptr ? m_Script->executionOrder : 0;
  if (m_Script == nullptr) return;
  if (m_Script->hasUpdate) GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
  if (m_Script->hasFixedUpdate) GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
  if (m_Script->hasLateUpdate) GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
}

void TestBehaviour::RemoveFromManager() {
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
}

namespace {
void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
  Object::RegisterClassCallbacks(TestBehaviour::kClassID, &TestBehaviour::RegisterClass, nullptr,
                                 nullptr);
}

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&ReplaceClasses);
}  // namespace

void StartGameCodeTests() { StartObjectModelForTests(&ReplaceClasses); }
