// The behaviour update lists: four process-wide managers (update, fixed update, late update and
// a fourth update list run later in the frame) that call their behaviours once per run, ordered
// by an execution-order key, while behaviours are added, removed or destroyed during the run.
// Behaviours link their own nodes from AddToManager and unlink them from RemoveFromManager.
#pragma once

#include <map>

#include "baseclasses/Behaviour.h"
#include "containers/LinkedList.h"

typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

class BaseBehaviourManager {
 public:
  BaseBehaviourManager() = default;
  // Clears and frees every list of every key.
  virtual ~BaseBehaviourManager();
  BaseBehaviourManager(const BaseBehaviourManager&) = delete;
  BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

  virtual void Update() = 0;

  // Appends the node to the pending list of its key (unlinking it from any list first); it
  // joins the active list at the start of the next run. Removal is ListNode::RemoveFromList.
  void AddBehaviour(BehaviourListNode& node, int executionOrder);
  // For every key in ascending order, moves the pending nodes to the end of the active list.
  void IntegrateLists();
  // Active plus pending nodes over all keys.
  size_t CountBehaviours() const;

 protected:
  // One run: integrate, then call Operation on every active node, keys ascending.
  template <void (Behaviour::*Operation)()>
  void CommonUpdate();

 private:
  struct Lists {
    BehaviourList active;
    BehaviourList pending;
  };
  // A key's lists are made the first time the key is used and kept, even when empty.
  std::map<int, Lists*> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;  // Update
};
class FixedBehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;  // FixedUpdate
};
class LateBehaviourManager : public BaseBehaviourManager {
 public:
  void Update() override;  // LateUpdate
};
class UpdateManager : public BaseBehaviourManager {
 public:
  void Update() override;  // Update
};

// The process-wide instances; they exist between InitializeBehaviourManagers and
// CleanupBehaviourManagers (the class set-up and tear-down of Behaviour).
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
void InitializeBehaviourManagers();  // creates the four, in the order above
void CleanupBehaviourManagers();     // deletes those that exist, in the same order
