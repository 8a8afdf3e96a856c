// GUI event dispatch: every queued event gets its own layout pass and sort over all GUI
// behaviours before it is handed out ("ours"), against the lower bound of the same work done
// from a plain array: per event one layout pass, one stable sort and one dispatch walk
// ("lowerbound"). Arguments: GUI behaviours, events per frame; items are events.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "FakeScriptHost.h"
#include "ObjectModelTestSetup.h"
#include "player/FrameHooks.h"
#include "player/GUIManager.h"

namespace {

int g_Calls = 0;

// A script's OnGUI: lays itself out at a depth of its own, uses nothing.
bool DoGUI(Behaviour* behaviour, InputEvent& event, int, int, int, int) {
  ++g_Calls;
  if (event.type == InputEvent::kLayout) GetGUIManager().SetDepth(behaviour->GetInstanceID() % 7);
  return false;
}
void DoWindows(InputEvent&, int, bool) { ++g_Calls; }

class Scene {
 public:
  explicit Scene(int behaviours) {
    StartObjectModelForTests();
    InitializeGUIManager();
    FakeMonoBehaviour::SetGUIHandlerList(&GetGUIManager().GetHandlerList());
    GetFrameHooks().gui.doGUI = &DoGUI;
    GetFrameHooks().gui.doWindows = &DoWindows;
    m_Script.name = "GUI";
    m_Script.onGUI = [](FakeMonoBehaviour&) {};
    for (int i = 0; i < behaviours; ++i) {
      auto* gameObject = NewObject<Korva::GameObject>();
      auto* behaviour = NewObject<FakeMonoBehaviour>();
      behaviour->SetScript(&m_Script);
      gameObject->AttachComponent(*behaviour);
      gameObject->Activate();
      m_Objects.push_back({gameObject, behaviour});
    }
  }
  ~Scene() {
    for (auto& [gameObject, behaviour] : m_Objects) {
      gameObject->RemoveComponentAtIndex(0);
      DestroyObjectNow(behaviour);
      DestroyObjectNow(gameObject);
    }
    FakeMonoBehaviour::SetGUIHandlerList(nullptr);
    GetFrameHooks().gui = FrameHooks::GUI();
    CleanupGUIManager();
  }
  std::vector<FakeMonoBehaviour*> Behaviours() const {
    std::vector<FakeMonoBehaviour*> all;
    for (const auto& object : m_Objects) all.push_back(object.second);
    return all;
  }

 private:
  FakeScript m_Script;
  std::vector<std::pair<Korva::GameObject*, FakeMonoBehaviour*>> m_Objects;
};

InputEvent Drag() {
  InputEvent event;
  event.type = InputEvent::kMouseDrag;
  event.pressure = 1.0f;
  event.clickCount = 1;
  return event;
}

void BM_GUIDispatch_Ours(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const int events = static_cast<int>(state.range(1));
  GUIManager& gui = GetGUIManager();
  const InputEvent drag = Drag();
  for (auto _ : state) {
    for (int i = 0; i < events; ++i) gui.QueueEvent(drag);
    gui.DoGUIEvents();
  }
  benchmark::DoNotOptimize(g_Calls);
  state.SetItemsProcessed(state.iterations() * events);
}

// The same frame from a plain array: each event gets its layout pass, stable sort and walk, as
// the dispatcher must give every queued event a layout pass of its own.
void BM_GUIDispatch_LowerBound(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const int events = static_cast<int>(state.range(1));
  const std::vector<FakeMonoBehaviour*> behaviours = scene.Behaviours();
  struct Record {
    int depth;
    Behaviour* behaviour;
  };
  std::vector<Record> sorted;
  sorted.reserve(behaviours.size());
  const InputEvent drag = Drag();
  GUIManager& gui = GetGUIManager();
  for (auto _ : state) {
    for (int i = 0; i < events; ++i) {
      InputEvent event = drag;
      event.type = InputEvent::kLayout;
      DoWindows(event, 0, false);
      sorted.clear();
      for (FakeMonoBehaviour* behaviour : behaviours) {
        gui.SetDepth(1);
        DoGUI(behaviour, event, 1, 1, 0, 0);
        sorted.push_back({gui.GetDepth(), behaviour});
      }
      std::stable_sort(sorted.begin(), sorted.end(),
                       [](const Record& a, const Record& b) { return a.depth < b.depth; });
      event.type = InputEvent::kMouseDrag;
      DoWindows(event, 0, false);
      for (const Record& record : sorted) DoGUI(record.behaviour, event, 1, 1, 0, 0);
    }
  }
  benchmark::DoNotOptimize(g_Calls);
  state.SetItemsProcessed(state.iterations() * events);
}

void Arguments(benchmark::internal::Benchmark* benchmark) {
  for (int behaviours : {1, 10, 50})
    for (int events : {1, 4}) benchmark->Args({behaviours, events});
  benchmark->MinTime(0.05);
}

BENCHMARK(BM_GUIDispatch_Ours)->Name("BM_GUIDispatch/ours")->Apply(Arguments);
BENCHMARK(BM_GUIDispatch_LowerBound)->Name("BM_GUIDispatch/lowerbound")->Apply(Arguments);

}  // namespace

BENCHMARK_MAIN();
