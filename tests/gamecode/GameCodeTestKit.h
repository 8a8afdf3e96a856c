// What the game-code tests share: the object model started with the game-code and input
// classes, and a script behaviour stand-in that registers with the update lists as script
// behaviours do (one node per frame method its script has, under the script's execution order).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "gamecode/BehaviourManager.h"

class TestBehaviour;

struct TestScript {
  std::string name;
  int executionOrder = 0;
  bool hasUpdate = true, hasFixedUpdate = true, hasLateUpdate = true;
  std::function<void(TestBehaviour&)> onUpdate;  // called from Update, after recording
};

class TestBehaviour : public Behaviour {
  DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour, 220)
 public:
  TestBehaviour(MemoryLabel label, ObjectCreationMode mode);

  void SetScript(const TestScript* script) { m_Script = script; }
  const std::string& Name() const { return m_Script->name; }

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Every frame call of every TestBehaviour, as "<name> <Update|FixedUpdate|LateUpdate>".
  static std::vector<std::string>& Calls();

 private:
  const TestScript* m_Script = nullptr;
  BehaviourListNode m_UpdateNode;
  BehaviourListNode m_FixedUpdateNode;
  BehaviourListNode m_LateUpdateNode;
};

// Starts the object model once with the game-code and input classes and TestBehaviour.
void StartGameCodeTests();
