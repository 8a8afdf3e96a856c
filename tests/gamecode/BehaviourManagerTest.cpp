/*
 * Tests the lists that drive Update, FixedUpdate and LateUpdate, mainly through scripted
 * behaviours on scene objects. Enabling a behaviour on an active object registers it, a manager's
 * run then calls it by execution order, and each call is appended to one static log that the tests
 * compare. Script hooks change the lists in the middle of a run to pin down who still gets a turn.
 * The managers are shared between tests, so the fixture takes its behaviours out again afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameCodeTestKit.h"
#include "TransferRecorder.h"
#include "gamecode/BehaviourManager.h"

namespace {

typedef std::vector<std::string> Calls;

// Scene objects, each with one TestBehaviour running its own script.
class BehaviourListTest : public testing::Test {
 protected:
  // The behaviour keeps a pointer to the script, so an entry must stay at one address while its
  // behaviour lives.
  struct Entry {
    TestScript script;
    Korva::GameObject* gameObject = nullptr;
    TestBehaviour* behaviour = nullptr;
  };

  void SetUp() override { TestBehaviour::Calls().clear(); }
  void TearDown() override {
    for (auto& entry : entries) {
      // Null after Destroy, which has already detached and freed the behaviour.
      if (entry->behaviour != nullptr) {
        int index = entry->gameObject->GetComponentIndex(entry->behaviour);
        if (index >= 0) entry->gameObject->RemoveComponentAtIndex(index);
        DestroyObjectNow(entry->behaviour);
      }
      DestroyObjectNow(entry->gameObject);
    }
    TestBehaviour::Calls().clear();
  }

  // A behaviour on a scene object that is active unless said otherwise.
  Entry& Make(const std::string& name, int executionOrder = 0, bool active = true) {
    // Entries are allocated one by one, so references returned earlier stay valid when the vector
    // grows.
    entries.push_back(std::make_unique<Entry>());
    Entry& entry = *entries.back();
    entry.script.name = name;
    entry.script.executionOrder = executionOrder;
    entry.gameObject = NewObject<Korva::GameObject>();
    if (active) entry.gameObject->Activate();
    entry.behaviour = NewObject<TestBehaviour>();
    // Set before attaching, so that the execution order and method flags are known when the
    // behaviour registers.
    entry.behaviour->SetScript(&entry.script);
    entry.gameObject->AttachComponent(*entry.behaviour);
    return entry;
  }
  void Destroy(Entry& entry) {
    entry.gameObject->RemoveComponentAtIndex(entry.gameObject->GetComponentIndex(entry.behaviour));
    DestroyObjectNow(entry.behaviour);
    entry.behaviour = nullptr;
  }
  Calls RunUpdate() {
    TestBehaviour::Calls().clear();
    GetBehaviourManager().Update();
    return TestBehaviour::Calls();
  }

  std::vector<std::unique_ptr<Entry>> entries;
};

// Lower orders run first and equal ones in the order of adding: early at -5, then late and second,
// both at 10.
TEST_F(BehaviourListTest, ExecutionOrderDecidesInEveryList) {
  Make("late", 10);
  Make("early", -5);
  Make("second", 10);
  GetBehaviourManager().Update();
  GetFixedBehaviourManager().Update();
  GetLateBehaviourManager().Update();
  EXPECT_EQ(TestBehaviour::Calls(),
            (Calls{"early Update", "late Update", "second Update", "early FixedUpdate",
                   "late FixedUpdate", "second FixedUpdate", "early LateUpdate", "late LateUpdate",
                   "second LateUpdate"}));
}

TEST_F(BehaviourListTest, OnlyTheListsTheScriptHasMethodsFor) {
  Entry& entry = Make("a");
  entry.script.hasFixedUpdate = false;
  entry.behaviour->SetEnabled(false);
  entry.behaviour->SetEnabled(true);  // registers again with the changed script
  GetBehaviourManager().Update();
  GetFixedBehaviourManager().Update();
  EXPECT_EQ(TestBehaviour::Calls(), (Calls{"a Update"}));
}

TEST_F(BehaviourListTest, AddedDuringARunWaitsAndRemovedBeforeItsTurnIsSkipped) {
  Entry& first = Make("first", 0);
  Entry& disabled = Make("disabled", 5);
  Entry& destroyed = Make("destroyed", 5);
  Entry& added = Make("added", 20);
  added.behaviour->SetEnabled(false);
  first.script.onUpdate = [&](TestBehaviour&) {
    disabled.behaviour->SetEnabled(false);
    Destroy(destroyed);
    added.behaviour->SetEnabled(true);  // its key is still ahead in this run
  };
  EXPECT_EQ(RunUpdate(), (Calls{"first Update"}));
  // Left in place, the hook would call Destroy a second time, on an entry whose behaviour is
  // already null.
  first.script.onUpdate = nullptr;
  EXPECT_EQ(RunUpdate(), (Calls{"first Update", "added Update"}));
}

TEST_F(BehaviourListTest, DisableAndEnableWithinARunMovesToTheEndFromTheNextRun) {
  Entry& a = Make("a");
  Entry& b = Make("b");
  Make("c");
  // a has had its turn when b switches it off and on. It goes back in behind c but waits for the
  // next run, so this run gives a, b, c and not a second a.
  b.script.onUpdate = [&](TestBehaviour&) {
    a.behaviour->SetEnabled(false);
    a.behaviour->SetEnabled(true);
  };
  EXPECT_EQ(RunUpdate(), (Calls{"a Update", "b Update", "c Update"}));
  // With the hook still set, b would take a out again before its turn in the second run, and a
  // would miss that run too.
  b.script.onUpdate = nullptr;
  EXPECT_EQ(RunUpdate(), (Calls{"b Update", "c Update", "a Update"}));
}

TEST_F(BehaviourListTest, SelfDisableContinuesWithTheNextNode) {
  Entry& a = Make("a");
  Make("b");
  // The node leaves the list during its own call, so the walk cannot rely on that node's links to
  // reach b.
  a.script.onUpdate = [](TestBehaviour& self) { self.SetEnabled(false); };
  EXPECT_EQ(RunUpdate(), (Calls{"a Update", "b Update"}));
  EXPECT_EQ(RunUpdate(), (Calls{"b Update"}));
  EXPECT_FALSE(a.behaviour->IsAddedToManager());
}

TEST_F(BehaviourListTest, AddedFlagFollowsEnabledAndActive) {
  // Registration needs both the enabled switch and an active object; the steps below change one at
  // a time.
  Entry& entry = Make("a", 0, /*active*/ false);
  TestBehaviour& behaviour = *entry.behaviour;
  EXPECT_TRUE(behaviour.GetEnabled());
  EXPECT_FALSE(behaviour.IsAddedToManager());
  behaviour.SetEnabled(true);  // already enabled: nothing
  EXPECT_FALSE(behaviour.IsAddedToManager());
  EXPECT_TRUE(RunUpdate().empty());

  entry.gameObject->Activate();
  EXPECT_TRUE(behaviour.IsAddedToManager());
  EXPECT_EQ(RunUpdate(), (Calls{"a Update"}));

  entry.gameObject->Deactivate();
  EXPECT_FALSE(behaviour.IsAddedToManager());
  EXPECT_TRUE(behaviour.GetEnabled());  // the user's switch stays
  EXPECT_TRUE(RunUpdate().empty());

  behaviour.SetEnabled(false);
  // Activating alone is not enough while the switch is off.
  entry.gameObject->Activate();
  EXPECT_FALSE(behaviour.IsAddedToManager());
  behaviour.SetEnabled(true);
  EXPECT_TRUE(behaviour.IsAddedToManager());
  EXPECT_EQ(RunUpdate(), (Calls{"a Update"}));
}

// Callers that only know the base class (scene code, messages, the script API) switch a
// behaviour through Behaviour*; that alone must register and unregister it.
TEST_F(BehaviourListTest, SwitchingThroughTheBaseClassRegisters) {
  Entry& entry = Make("a");
  Behaviour* behaviour = entry.behaviour;
  behaviour->SetEnabled(false);
  EXPECT_FALSE(behaviour->IsAddedToManager());
  // An exact count on the shared manager holds only because earlier tests left nothing registered.
  EXPECT_EQ(GetBehaviourManager().CountBehaviours(), 0u);
  EXPECT_TRUE(RunUpdate().empty());
  behaviour->SetEnabled(true);
  EXPECT_TRUE(behaviour->IsAddedToManager());
  EXPECT_EQ(GetBehaviourManager().CountBehaviours(), 1u);
  EXPECT_EQ(RunUpdate(), (Calls{"a Update"}));
  behaviour->SetEnabled(false);
  EXPECT_EQ(GetBehaviourManager().CountBehaviours(), 0u);
}

TEST_F(BehaviourListTest, ListsOfAKeyStayWhenEmpty) {
  // Carries its own node and is added by hand, so the test picks the manager and the key without a
  // script or scene object.
  class CountingBehaviour : public Behaviour {
   public:
    CountingBehaviour() : Behaviour(kMemBaseObject, kCreateObjectLocked), node(this) {}
    void Update() override { ++updates; }
    BehaviourListNode node;
    int updates = 0;
  };
  // Declared before the behaviour, so it outlives the node linked into it.
  UpdateManager manager;  // a manager of its own: nothing else registers here
  manager.Update();       // no keys at all
  auto behaviour = std::make_unique<CountingBehaviour>();
  manager.AddBehaviour(behaviour->node, 3);
  // A node counts as soon as it is added, before any run has reached it.
  EXPECT_EQ(manager.CountBehaviours(), 1u);
  manager.Update();
  manager.Update();
  EXPECT_EQ(behaviour->updates, 2);
  behaviour->node.RemoveFromList();
  EXPECT_EQ(manager.CountBehaviours(), 0u);
  // The list for key 3 has no nodes now; the run passes over it and the update count stays at 2.
  manager.Update();
  EXPECT_EQ(behaviour->updates, 2);
  // Adding again, while pending, then destroying: the node leaves the list with it.
  manager.AddBehaviour(behaviour->node, 3);
  behaviour.reset();
  EXPECT_EQ(manager.CountBehaviours(), 0u);
  // If the node were still linked, this run would call into freed memory.
  manager.Update();
}

TEST_F(BehaviourListTest, EnabledFlagIsStoredAsAlignedByte) {
  Entry& entry = Make("a");
  TransferRecorder recorder;
  entry.behaviour->Transfer(recorder);
  // Stops the test here when there are fewer than two lines, as size() - 2 would wrap round to a
  // huge index.
  ASSERT_GE(recorder.lines.size(), 2u);
  // Counted from the end, so fields transferred ahead of m_Enabled do not matter.
  EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "m_Enabled UInt8 0x101");
  EXPECT_EQ(recorder.lines.back(), "Align");
}

}  // namespace
