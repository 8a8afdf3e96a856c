#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "CallTrace.h"
#include "PlayerTestKit.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"

namespace {

typedef std::vector<std::string> Trace;

// How each test script answers: the depth it lays itself out at, the event types it uses, and
// an optional action on every event it is handed.
struct GUIScript {
  int depth = 1;
  std::set<int> uses;
  bool layout = true;
  std::function<void(FakeMonoBehaviour&, InputEvent&)> action;
};
std::map<std::string, GUIScript> g_Scripts;

InputEvent Event(int type, UInt16 character = 0, int modifiers = 0) {
  InputEvent event;
  event.type = type;
  event.character = character;
  event.modifiers = modifiers;
  return event;
}

class GUIManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    g_Scripts.clear();
    InstallRecordingHooks();
    GetFrameHooks().gui.usesGUILayout = [](Behaviour* behaviour) {
      return g_Scripts[static_cast<FakeMonoBehaviour*>(behaviour)->GetScript()->name].layout;
    };
  }
  void TearDown() override { g_Scripts.clear(); }

  FakeMonoBehaviour* Make(const std::string& name, int depth = 1) {
    g_Scripts[name].depth = depth;
    return player
        .MakeObject(name, 0,
                    [name](FakeScript& script) {
                      script.onGUI = [name](FakeMonoBehaviour& behaviour) {
                        GUIScript& answer = g_Scripts[name];
                        InputEvent& event = *GetDispatchedEvent();
                        if (event.type == InputEvent::kLayout)
                          GetGUIManager().SetDepth(answer.depth);
                        else if (answer.uses.count(event.type))
                          event.type = InputEvent::kUsed;
                        if (answer.action) answer.action(behaviour, event);
                      };
                    })
        .behaviour;
  }
  Trace Queue(const InputEvent& event) {
    CallTrace trace;
    gui().QueueEvent(event);
    gui().DoGUIEvents();
    return trace.Entries();
  }
  Trace Repaint() {
    CallTrace trace;
    gui().Repaint();
    return trace.Entries();
  }
  static GUIManager& gui() { return GetGUIManager(); }

  PlayerFixture player;
};

TEST_F(GUIManagerTest, QueueKeepsInputEventsAndOnlyRemembersMouseMoves) {
  player.platform.SetTime(5.0);
  InputEvent move = Event(InputEvent::kMouseMove);
  move.mousePosition = Vector2f(3, 4);
  gui().QueueEvent(move);
  EXPECT_EQ(gui().GetQueuedEventCount(), 0u);
  EXPECT_EQ(gui().GetLastEvent().mousePosition.x, 3.0f);
  EXPECT_EQ(gui().GetCursorFlashOffset(), 0.0f);

  gui().QueueEvent(Event(InputEvent::kIgnore));
  EXPECT_EQ(gui().GetQueuedEventCount(), 0u);
  EXPECT_EQ(gui().GetLastEvent().type, InputEvent::kMouseMove);

  InputEvent down = Event(InputEvent::kMouseDown);
  down.button = 1;
  gui().QueueEvent(down);
  EXPECT_EQ(gui().GetMouseButtonBits(), 2);
  EXPECT_TRUE(gui().AnyTouchesOnScreen());
  EXPECT_EQ(gui().GetCursorFlashOffset(), 5.0f);

  player.platform.SetTime(6.0);
  gui().QueueEvent(Event(InputEvent::kMouseDrag));
  EXPECT_EQ(gui().GetCursorFlashOffset(), 5.0f);  // a drag is not input time
  EXPECT_EQ(gui().GetLastEvent().type, InputEvent::kMouseDrag);

  InputEvent up = Event(InputEvent::kMouseUp);
  up.button = 1;
  gui().QueueEvent(up);
  EXPECT_EQ(gui().GetMouseButtonBits(), 0);
  EXPECT_EQ(gui().GetCursorFlashOffset(), 6.0f);
  player.platform.SetTime(7.5);
  gui().QueueEvent(Event(InputEvent::kKeyDown, 'a'));
  EXPECT_EQ(gui().GetCursorFlashOffset(), 7.5f);
  EXPECT_EQ(gui().GetQueuedEventCount(), 4u);

  // A button number the mask cannot hold is queued but tracked nowhere.
  for (int button : {-1, 32, 1000}) {
    down.button = button;
    gui().QueueEvent(down);
    EXPECT_EQ(gui().GetMouseButtonBits(), 0) << button;
  }
  gui().DoGUIEvents();  // no handlers: each event is dropped
  EXPECT_EQ(gui().GetQueuedEventCount(), 0u);
}

TEST_F(GUIManagerTest, InputEventsCopyTheirCommandName) {
  InputEvent event = Event(InputEvent::kKeyDown, 'x');
  EXPECT_EQ(InputEvent().type, InputEvent::kIgnore);
  EXPECT_EQ(InputEvent().GetCommandName(), nullptr);
  event.SetCommandName("Copy");
  InputEvent copy(event);
  EXPECT_STREQ(copy.GetCommandName(), "Copy");
  EXPECT_NE(copy.GetCommandName(), event.GetCommandName());
  InputEvent assigned;
  assigned.SetCommandName("Paste");
  assigned = event;
  EXPECT_STREQ(assigned.GetCommandName(), "Copy");
  EXPECT_EQ(assigned.character, 'x');
  assigned = assigned;  // self-assignment keeps the name
  EXPECT_STREQ(assigned.GetCommandName(), "Copy");
  assigned.SetCommandName(assigned.GetCommandName());
  EXPECT_STREQ(assigned.GetCommandName(), "Copy");
  assigned.SetCommandName(nullptr);
  EXPECT_EQ(assigned.GetCommandName(), nullptr);

  // The managed Event's field order, at this platform's offsets.
  EXPECT_EQ(offsetof(InputEvent, type), 0u);
  EXPECT_EQ(offsetof(InputEvent, mousePosition), 4u);
  EXPECT_EQ(offsetof(InputEvent, delta), 12u);
  EXPECT_EQ(offsetof(InputEvent, button), 20u);
  EXPECT_EQ(offsetof(InputEvent, modifiers), 24u);
  EXPECT_EQ(offsetof(InputEvent, pressure), 28u);
  EXPECT_EQ(offsetof(InputEvent, clickCount), 32u);
  EXPECT_EQ(offsetof(InputEvent, character), 36u);
  EXPECT_EQ(offsetof(InputEvent, keycode), 38u);
  EXPECT_EQ(offsetof(InputEvent, commandName), 40u);
  EXPECT_EQ(sizeof(InputEvent), 48u);
}

TEST_F(GUIManagerTest, InputGoesFrontToBackAndRepaintBackToFront) {
  Make("Five", 5);
  Make("Zero", 0);
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoWindows Layout", "DoGUI Five Layout 1100", "DoGUI Zero Layout 1110",
                   "DoGUI Zero MouseDown 1100", "DoWindows MouseDown", "DoGUI Five MouseDown 1110",
                   "GUI.SetKeyboardControl 0"}));
  EXPECT_EQ(Repaint(),
            (Trace{"DoWindows Layout", "DoGUI Five Layout 1100", "DoGUI Zero Layout 1110",
                   "DoWindows Repaint", "DoGUI Five Repaint 1110", "DoGUI Zero Repaint 1100"}));
  // The first handler that uses the event ends the walk.
  g_Scripts["Zero"].uses = {InputEvent::kMouseDown};
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoWindows Layout", "DoGUI Five Layout 1100", "DoGUI Zero Layout 1110",
                   "DoGUI Zero MouseDown 1100"}));
}

// The laid-out records are kept sorted as they come in; on generated depths (many equal, some
// out of order) the input order must be a stable sort by depth and the repaint order its reverse.
TEST_F(GUIManagerTest, InputOrderIsAStableSortOfTheLayoutDepths) {
  std::mt19937 random(7);
  std::vector<std::pair<int, std::string>> made;
  for (int i = 0; i < 24; ++i) {
    int depth = static_cast<int>(random() % 7) - 3;
    if (i % 5 == 0 && !made.empty()) depth = made.back().first;  // runs of one depth
    made.push_back({depth, "H" + std::to_string(i)});
    Make(made.back().second, depth);
    std::vector<std::pair<int, std::string>> sorted = made;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto order = [](const Trace& trace, const char* type) {
      std::vector<std::string> names;
      for (const std::string& entry : trace) {
        std::istringstream words(entry);
        std::string call, name, eventType;
        words >> call >> name >> eventType;
        if (call == "DoGUI" && eventType == type) names.push_back(name);
      }
      return names;
    };
    std::vector<std::string> expected;
    for (const auto& entry : sorted) expected.push_back(entry.second);
    EXPECT_EQ(order(Queue(Event(InputEvent::kMouseDown)), "MouseDown"), expected) << i;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(order(Repaint(), "Repaint"), expected) << i;
  }
}

// Which handler gets the windows flag: the windows pass runs before the first positive depth
// (or the last record) on input, and flags one record on repaint.
TEST_F(GUIManagerTest, WindowsFlagPlacement) {
  struct Case {
    std::vector<int> depths;                            // of H0, H1, ... in enabling order
    std::vector<std::string> inputOrder, repaintOrder;  // "*" marks the windows flag
  };
  const Case cases[] = {
      {{1, 1, 1}, {"*H0", "H1", "H2"}, {"H2", "H1", "*H0"}},  // equal depths keep their order
      {{0, 0}, {"H0", "*H1"}, {"*H1", "H0"}},
      {{3, -2, 0}, {"H1", "H2", "*H0"}, {"*H0", "H2", "H1"}},
      {{-1, -3}, {"H1", "*H0"}, {"*H0", "H1"}},
      {{2, 7}, {"*H0", "H1"}, {"H1", "*H0"}},
  };
  for (const Case& c : cases) {
    std::vector<FakeMonoBehaviour*> made;
    for (size_t i = 0; i < c.depths.size(); ++i)
      made.push_back(Make("H" + std::to_string(i), c.depths[i]));
    auto handedOut = [](const Trace& trace, const char* type) {
      std::vector<std::string> order;
      for (const std::string& entry : trace) {
        if (entry.find(std::string(" ") + type + " ") == std::string::npos) continue;
        if (entry.rfind("DoGUI ", 0) != 0) continue;
        const std::string name = entry.substr(6, entry.find(' ', 6) - 6);
        order.push_back((entry.back() == '0' && entry[entry.size() - 2] == '1' ? "*" : "") + name);
      }
      return order;
    };
    EXPECT_EQ(handedOut(Queue(Event(InputEvent::kKeyDown, 'k')), "KeyDown"), c.inputOrder);
    EXPECT_EQ(handedOut(Repaint(), "Repaint"), c.repaintOrder);
    for (FakeMonoBehaviour* behaviour : made) behaviour->SetEnabled(false);
  }
}

TEST_F(GUIManagerTest, MouseUsedAndKeyboardControlAfterClicks) {
  Make("A", 0);
  // A used mouse-down marks the mouse used; an unused one leaves the flag as it was.
  g_Scripts["A"].uses = {InputEvent::kMouseDown};
  Trace trace = Queue(Event(InputEvent::kMouseDown));
  EXPECT_TRUE(gui().GetMouseUsed());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "GUI.SetKeyboardControl 0"), 0);
  g_Scripts["A"].uses = {};
  trace = Queue(Event(InputEvent::kMouseDown));
  EXPECT_EQ(trace.back(), "GUI.SetKeyboardControl 0");
  EXPECT_TRUE(gui().GetMouseUsed());
  // Repaint clears it; a used key leaves it; a used mouse-up sets it.
  Repaint();
  EXPECT_FALSE(gui().GetMouseUsed());
  g_Scripts["A"].uses = {InputEvent::kKeyDown, InputEvent::kMouseUp};
  Queue(Event(InputEvent::kKeyDown, 'a'));
  EXPECT_FALSE(gui().GetMouseUsed());
  Queue(Event(InputEvent::kMouseUp));
  EXPECT_TRUE(gui().GetMouseUsed());
  // Scripts may set it only while a repaint is being handed out.
  gui().SetMouseUsed(false);
  EXPECT_TRUE(gui().GetMouseUsed());
  g_Scripts["A"].action = [](FakeMonoBehaviour&, InputEvent& event) {
    if (event.type == InputEvent::kRepaint) GetGUIManager().SetMouseUsed(true);
  };
  Repaint();
  EXPECT_TRUE(gui().GetMouseUsed());
}

TEST_F(GUIManagerTest, TabKeysSearchForTheNextControl) {
  Make("A", 0);
  struct Case {
    UInt16 character;
    int modifiers;
    bool used;
    Trace expectedSearch;
  };
  const Case cases[] = {
      {9, 0, false, {"GUI.BeginTabControlSearch", "GUI.EndTabControlSearch 1"}},
      {9, InputEvent::kShift, false, {"GUI.BeginTabControlSearch", "GUI.EndTabControlSearch -1"}},
      {25, 0, false, {"GUI.BeginTabControlSearch", "GUI.EndTabControlSearch 1"}},
      {25,
       InputEvent::kShift | 4,
       false,
       {"GUI.BeginTabControlSearch", "GUI.EndTabControlSearch -1"}},
      {9, 0, true, {"GUI.BeginTabControlSearch"}},  // a handler took the key
      {'a', 0, false, {}},
  };
  for (const Case& c : cases) {
    g_Scripts["A"].uses = c.used ? std::set<int>{InputEvent::kKeyDown} : std::set<int>{};
    Trace search;
    for (const std::string& entry : Queue(Event(InputEvent::kKeyDown, c.character, c.modifiers)))
      if (entry.find("TabControlSearch") != std::string::npos) search.push_back(entry);
    EXPECT_EQ(search, c.expectedSearch) << c.character << " " << c.modifiers;
  }
  // A runtime without the search methods still dispatches the key.
  GetFrameHooks().gui.beginTabControlSearch = nullptr;
  GetFrameHooks().gui.endTabControlSearch = nullptr;
  EXPECT_EQ(Queue(Event(InputEvent::kKeyDown, 9)).back(), "DoGUI A KeyDown 1110");
}

TEST_F(GUIManagerTest, BehavioursWithoutLayoutGetTheEventAtOnce) {
  Make("Plain", 4);
  Make("Laid", 2);
  g_Scripts["Plain"].layout = false;
  g_Scripts["Plain"].uses = {InputEvent::kMouseDown};  // its answer does not stop dispatch
  EXPECT_EQ(
      Queue(Event(InputEvent::kMouseDown)),
      (Trace{"DoGUI Plain MouseDown 0000", "DoWindows Layout", "DoGUI Laid Layout 1110",
             "DoWindows MouseDown", "DoGUI Laid MouseDown 1110", "GUI.SetKeyboardControl 0"}));
  ASSERT_EQ(gui().GetSortedHandlers().size(), 1u);
  // With nobody laid out nothing more happens.
  g_Scripts["Laid"].layout = false;
  EXPECT_EQ(Repaint(), (Trace{"DoGUI Plain Repaint 0000", "DoGUI Laid Repaint 0000"}));
}

TEST_F(GUIManagerTest, KeyboardFocusGoesToTheLowestDepth) {
  FakeMonoBehaviour* high = Make("High", 3);
  FakeMonoBehaviour* low = Make("Low", -1);
  FakeMonoBehaviour* mid = Make("Mid", 1);
  static std::vector<std::string> focused;
  focused.clear();
  for (const char* name : {"High", "Low", "Mid"})
    g_Scripts[name].action = [](FakeMonoBehaviour& behaviour, InputEvent& event) {
      if (event.type != InputEvent::kLayout && GetGUIManager().CurrentScriptHasKeyboardFocus())
        focused.push_back(behaviour.GetScript()->name);
    };
  Queue(Event(InputEvent::kKeyDown, 'a'));
  EXPECT_EQ(gui().GetKeyboardScriptInstanceID(), low->GetInstanceID());
  EXPECT_EQ(focused, (std::vector<std::string>{"Low"}));
  // A laid-out behaviour keeps the focus it was given.
  gui().SetKeyboardScriptInstanceID(mid->GetInstanceID());
  Queue(Event(InputEvent::kKeyDown, 'a'));
  EXPECT_EQ(gui().GetKeyboardScriptInstanceID(), mid->GetInstanceID());
  // Disabled, it leaves the handler list and the focus goes back to the lowest depth.
  mid->SetEnabled(false);
  low->SetEnabled(false);
  Queue(Event(InputEvent::kKeyDown, 'a'));
  EXPECT_EQ(gui().GetKeyboardScriptInstanceID(), high->GetInstanceID());
  EXPECT_EQ(gui().GetCurrentHandler(), nullptr);  // nobody is being handed an event now
  // An id that names nothing is replaced too.
  gui().SetKeyboardScriptInstanceID(123456);
  Repaint();
  EXPECT_EQ(gui().GetKeyboardScriptInstanceID(), high->GetInstanceID());
}

TEST_F(GUIManagerTest, TheAuthorizationDialogIsTheOnlyTarget) {
  Make("Game", 0);
  static FakeMonoBehaviour* dialog = nullptr;
  dialog = Make("Dialog", 0);
  dialog->SetEnabled(false);  // not in the handler list: the dialog is reached through its hook
  GetFrameHooks().gui.getAuthorizationDialog = [] { return static_cast<Behaviour*>(dialog); };
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoWindows Layout", "DoGUI Dialog Layout 1110", "DoWindows MouseDown",
                   "DoGUI Dialog MouseDown 1110", "GUI.SetKeyboardControl 0"}));
  // With the dialog showing, an empty handler list still dispatches.
  player.entries[0]->behaviour->SetEnabled(false);
  EXPECT_EQ(Repaint(), (Trace{"DoWindows Layout", "DoGUI Dialog Layout 1110", "DoWindows Repaint",
                              "DoGUI Dialog Repaint 1110"}));
  GetFrameHooks().gui.getAuthorizationDialog = [] { return static_cast<Behaviour*>(nullptr); };
  EXPECT_EQ(Repaint(), Trace{});
  dialog = nullptr;
}

PlayerFixture* g_Fixture = nullptr;

void DestroyBehaviour(const std::string& name) {
  for (auto& entry : g_Fixture->entries) {
    if (entry->behaviour == nullptr || entry->script.name != name) continue;
    entry->gameObject->RemoveComponentAtIndex(
        entry->gameObject->GetComponentIndex(entry->behaviour));
    DestroyObjectNow(entry->behaviour);
    entry->behaviour = nullptr;
  }
}

// Handlers may destroy other GUI behaviours while an event is handed out: a destroyed one is
// skipped from then on, in the layout pass and in the input walk.
TEST_F(GUIManagerTest, DestroyedBehavioursAreSkipped) {
  g_Fixture = &player;
  auto destroy = &DestroyBehaviour;
  Make("Victim", 0);
  Make("Killer", 0);
  Make("Second", 2);
  Make("Third", 3);
  g_Scripts["Killer"].layout = false;
  g_Scripts["Killer"].action = [destroy](FakeMonoBehaviour&, InputEvent& event) {
    if (event.type == InputEvent::kMouseDown) destroy("Victim");
  };
  g_Scripts["Second"].action = [destroy](FakeMonoBehaviour&, InputEvent& event) {
    if (event.type == InputEvent::kMouseDown) destroy("Third");
  };
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoGUI Killer MouseDown 0000", "DoWindows Layout", "DoGUI Second Layout 1100",
                   "DoGUI Third Layout 1100", "DoWindows MouseDown", "DoGUI Second MouseDown 1110",
                   "GUI.SetKeyboardControl 0"}));
  EXPECT_EQ(gui().GetHandlerList().size(), 2u);
  g_Fixture = nullptr;
}

// The windows pass runs before a record whose behaviour it destroys: the flag goes to the next
// record handed out.
TEST_F(GUIManagerTest, TheWindowsFlagPassesOverADestroyedRecord) {
  g_Fixture = &player;
  Make("Zero", 0);
  Make("Gone", 2);
  Make("Next", 3);
  Make("Last", 4);
  GetFrameHooks().gui.doWindows = [](InputEvent& event, int, bool) {
    CallTrace::Record("DoWindows");
    if (event.type == InputEvent::kMouseDown) DestroyBehaviour("Gone");
  };
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoWindows", "DoGUI Zero Layout 1100", "DoGUI Gone Layout 1100",
                   "DoGUI Next Layout 1100", "DoGUI Last Layout 1110", "DoGUI Zero MouseDown 1100",
                   "DoWindows", "DoGUI Next MouseDown 1110", "DoGUI Last MouseDown 1100",
                   "GUI.SetKeyboardControl 0"}));
  g_Fixture = nullptr;
}

TEST_F(GUIManagerTest, AWindowThatUsesTheEventEndsTheWalk) {
  Make("Five", 5);
  Make("Zero", 0);
  GetFrameHooks().gui.doWindows = [](InputEvent& event, int, bool) {
    CallTrace::Record("DoWindows");
    EXPECT_FALSE(GetGUIManager().GetDidGUIWindowsEatLastEvent());  // cleared for each pass
    GetGUIManager().SetDidGUIWindowsEatLastEvent(true);
    if (event.type == InputEvent::kMouseDown) event.type = InputEvent::kUsed;
  };
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)),
            (Trace{"DoWindows", "DoGUI Five Layout 1100", "DoGUI Zero Layout 1110",
                   "DoGUI Zero MouseDown 1100", "DoWindows"}));
  EXPECT_TRUE(gui().GetMouseUsed());
}

TEST_F(GUIManagerTest, ScriptFacingStateDuringDispatch) {
  Make("A", 0);
  static std::vector<std::string> seen;
  seen.clear();
  g_Scripts["A"].action = [](FakeMonoBehaviour&, InputEvent& event) {
    GUIManager& gui = GetGUIManager();
    if (event.type == InputEvent::kLayout) {
      EXPECT_EQ(gui.GetDepth(), 0);      // set by this script just before
      gui.SetHasKeyboardControl(false);  // any argument sets it
      return;
    }
    seen.push_back(std::to_string(event.mousePosition.x) + "," +
                   std::to_string(event.mousePosition.y));
  };
  InputEvent down = Event(InputEvent::kMouseDown);
  down.mousePosition = Vector2f(12, 34);
  Queue(down);
  ASSERT_EQ(gui().GetSortedHandlers().size(), 1u);
  EXPECT_TRUE(gui().GetSortedHandlers().front().hasKeyboardControl);
  EXPECT_EQ(gui().GetSortedHandlers().front().depth, 0);
  // A locked cursor puts the mouse far outside every control.
  GetFrameHooks().screen.isCursorLocked = [] { return true; };
  Queue(down);
  EXPECT_EQ(seen, (std::vector<std::string>{"12.000000,34.000000", "-10000.000000,-10000.000000"}));
  gui().SetKeyboardDirection(-1);
  EXPECT_EQ(gui().GetKeyboardDirection(), -1);
}

TEST_F(GUIManagerTest, WithoutHandlersNothingIsCalledAndTheMouseIsFree) {
  FakeMonoBehaviour* a = Make("A", 0);
  g_Scripts["A"].uses = {InputEvent::kMouseDown};
  Queue(Event(InputEvent::kMouseDown));
  EXPECT_TRUE(gui().GetMouseUsed());
  a->SetEnabled(false);
  EXPECT_EQ(Queue(Event(InputEvent::kMouseDown)), Trace{});
  EXPECT_FALSE(gui().GetMouseUsed());
  EXPECT_EQ(Queue(Event(InputEvent::kKeyDown, 9)), Trace{});  // no tab search either
}

TEST_F(GUIManagerTest, SortedRecordsComeFromOnePool) {
  Make("A", 0);
  Make("B", 0);
  Queue(Event(InputEvent::kMouseDown));
  // A list node holds two links and the record.
  EXPECT_EQ(GUIRecordNodes::Get().GetBlockSize(),
            static_cast<int>(2 * sizeof(void*) + sizeof(GUIManager::SortedRecord)));
  EXPECT_EQ(sizeof(GUIManager::SortedRecord), 24u);
}

}  // namespace
