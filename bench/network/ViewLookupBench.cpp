// The receiving side's view look-up: every one of V views found by its id once per tick (a
// client with all views moving), against a std::unordered_map from id to view.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "input/InputClasses.h"
#include "network/NetworkClasses.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"

namespace {

// The multiplier is odd, so different m_ID values give different 64-bit products; the ids used
// here, 1 to V, therefore spread without colliding before the map reduces them to buckets.
struct Hash {
  size_t operator()(const NetworkViewID& id) const {
    return size_t(id.m_ID) * 0x9E3779B97F4A7C15ull ^ size_t(id.m_LevelPrefix) << 1 ^ id.m_Type;
  }
};

struct Views {
  explicit Views(int count) {
    // Each benchmark run builds a new Views, but the object model is started only once per
    // process.
    static bool started = false;
    if (!started) {
      started = true;
      StartObjectModelForTests([] {
        RegisterInputClasses();
        RegisterNetworkClasses();
      });
    }
    manager = NewObject<NetworkManager>();
    // The manager goes into its slot before any view is added, because AddToManager isn't told
    // which manager to use.
    SetManagerInContext(kNetworkManagerSlot, manager);
    for (int i = 0; i < count; ++i) {
      NetworkView* view = NewObject<NetworkView>();
      view->SetViewIDDirect(NetworkViewID::Allocated(uint32_t(i + 1)));
      view->AddToManager();
      views.push_back(view);
      ids.push_back(view->GetViewID());
    }
  }
  // Views go first, while their manager is still in its slot; the slot is then emptied so that it
  // never points to a destroyed manager.
  ~Views() {
    for (NetworkView* view : views) DestroyObjectNow(view);
    SetManagerInContext(kNetworkManagerSlot, nullptr);
    DestroyObjectNow(manager);
  }
  NetworkManager* manager;
  std::vector<NetworkView*> views;
  std::vector<NetworkViewID> ids;
};

void BM_ViewLookup_Ours(benchmark::State& state) {
  Views views(int(state.range(0)));
  for (auto _ : state)
    for (const NetworkViewID& id : views.ids) benchmark::DoNotOptimize(views.manager->FindView(id));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The map is filled before the timing starts, and the ids come from the same views, so find always
// hits and its result can be dereferenced unchecked.
void BM_ViewLookup_Map(benchmark::State& state) {
  Views views(int(state.range(0)));
  std::unordered_map<NetworkViewID, NetworkView*, Hash> map;
  for (NetworkView* view : views.views) map.emplace(view->GetViewID(), view);
  for (auto _ : state)
    for (const NetworkViewID& id : views.ids) benchmark::DoNotOptimize(map.find(id)->second);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ViewLookup_Ours)->Name("BM_ViewLookup/ours")->Arg(100)->Arg(1000)->Arg(5000);
BENCHMARK(BM_ViewLookup_Map)->Name("BM_ViewLookup/map")->Arg(100)->Arg(1000)->Arg(5000);
