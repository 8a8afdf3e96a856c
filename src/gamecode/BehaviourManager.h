// The behaviour update lists: four process-wide managers (update, fixed update, late update and
// a fourth update list run later in the frame) that call their behaviours once per run, ordered
// by an execution-order key, while behaviours are added, removed or destroyed during the run.
// UpdatableBehaviour is the part of a behaviour they drive: the per-frame operations, the added
// flag and the registration that follows the enabled and active state.
#pragma once

#include <map>

#include "baseclasses/Behaviour.h"
#include "utilities/LinkedList.h"

class UpdatableBehaviour : public Behaviour {
 public:
  UpdatableBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  // Nothing when the value is unchanged; otherwise stores it and registers or unregisters
  // according to whether the scene object is active.
  virtual void SetEnabled(bool value);
  // Link and unlink the behaviour's list nodes; each class decides which lists.
  virtual void AddToManager() = 0;
  virtual void RemoveFromManager() = 0;

  // Registered exactly while active and enabled.
  void UpdateEnabledState(bool active);
  bool IsAddedToManager() const { return m_IsAdded != 0; }

  void AwakeFromLoad(int mode) override;  // then UpdateEnabledState(IsActive())
  void Deactivate(int mode) override;     // UpdateEnabledState(false); the enabled flag stays

 private:
  UInt8 m_IsAdded = 0;
};

typedef ListNode<UpdatableBehaviour> BehaviourListNode;
typedef List<UpdatableBehaviour> BehaviourList;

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
  template <void (UpdatableBehaviour::*Operation)()>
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
