/*
 * Runs behaviours in execution-order groups, each with an active and a pending list. Adding puts a
 * node on the pending list; the next run first merges pending into active, then calls one
 * Behaviour method on each active node. The four managers share this path and differ in the method
 * called and the lists they hold.
 */
#include "gamecode/BehaviourManager.h"

namespace {

BehaviourManager* g_BehaviourManager = nullptr;
FixedBehaviourManager* g_FixedBehaviourManager = nullptr;
LateBehaviourManager* g_LateBehaviourManager = nullptr;
UpdateManager* g_UpdateManager = nullptr;

// Takes the pointer by reference to reset it, so a later InitializeBehaviourManagers creates a new
// manager.
template <class T>
void DeleteManager(T*& manager) {
  delete manager;
  manager = nullptr;
}

}  // namespace

BaseBehaviourManager::~BaseBehaviourManager() {
  for (auto& entry : m_Lists) {
    entry.second->active.clear();
    entry.second->pending.clear();
    delete entry.second;
  }
  m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder) {
  // operator[] inserts a null pointer for a new key, and the reference lets the next line fill
  // that slot in place.
  Lists*& lists = m_Lists[executionOrder];
  if (lists == nullptr) lists = new Lists();
  lists->pending.push_back(node);
}

void BaseBehaviourManager::IntegrateLists() {
  // std::map iterates in ascending key order, so a behaviour with key -5 runs before one with key
  // 0.
  for (auto& entry : m_Lists) entry.second->active.append(entry.second->pending);
}

size_t BaseBehaviourManager::CountBehaviours() const {
  size_t count = 0;
  for (const auto& entry : m_Lists)
    count += entry.second->active.size() + entry.second->pending.size();
  return count;
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::CommonUpdate() {
  IntegrateLists();
  // Keys added by a call during the run only have pending nodes; map iterators stay valid.
  for (auto& entry : m_Lists) {
    // A call may unlink its own node or others from this list, which would leave a plain iterator
    // on a node no longer in it.
    for (SafeIterator<BehaviourList> it(entry.second->active); it.Next();)
      (it->GetData()->*Operation)();
  }
}

void BehaviourManager::Update() { CommonUpdate<&Behaviour::Update>(); }
void FixedBehaviourManager::Update() { CommonUpdate<&Behaviour::FixedUpdate>(); }
void LateBehaviourManager::Update() { CommonUpdate<&Behaviour::LateUpdate>(); }
// Calls the same method as BehaviourManager, but on its own lists and at its own point in the
// frame.
void UpdateManager::Update() { CommonUpdate<&Behaviour::Update>(); }

// The pointer is not checked, so these accessors need InitializeBehaviourManagers to have run.
BehaviourManager& GetBehaviourManager() { return *g_BehaviourManager; }
FixedBehaviourManager& GetFixedBehaviourManager() { return *g_FixedBehaviourManager; }
LateBehaviourManager& GetLateBehaviourManager() { return *g_LateBehaviourManager; }
UpdateManager& GetUpdateManager() { return *g_UpdateManager; }

void InitializeBehaviourManagers() {
  // The null tests make a repeated call keep the existing managers with their lists.
  if (g_BehaviourManager == nullptr) g_BehaviourManager = new BehaviourManager();
  if (g_FixedBehaviourManager == nullptr) g_FixedBehaviourManager = new FixedBehaviourManager();
  if (g_LateBehaviourManager == nullptr) g_LateBehaviourManager = new LateBehaviourManager();
  if (g_UpdateManager == nullptr) g_UpdateManager = new UpdateManager();
}

void CleanupBehaviourManagers() {
  DeleteManager(g_BehaviourManager);
  DeleteManager(g_FixedBehaviourManager);
  DeleteManager(g_LateBehaviourManager);
  DeleteManager(g_UpdateManager);
}
