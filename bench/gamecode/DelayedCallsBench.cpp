// N coroutines that yield every frame: each is a delayed call that re-schedules itself for the
// next frame when it runs. One frame is the frame-start pass, the two after-update passes and
// the end-of-frame pass. The reference is a binary-heap scheduler with one heap per pass kind,
// whose re-scheduled entries join the heap at the start of the next frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <queue>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameObject.h"
#include "gamecode/CallDelayed.h"
#include "gamecode/GameCodeClasses.h"
#include "input/InputClasses.h"
#include "input/InputManager.h"
#include "input/TimeManager.h"

namespace {

typedef DelayedCallManager DCM;
// The second flag holds a call made with zero delay back from the frame it was made in, so a call
// that re-schedules itself runs once a frame.
constexpr int kYieldMode = DCM::AfterUpdate | DCM::NotBeforeNextFrame;

void ReplaceClasses() {
  RegisterInputClasses();
  RegisterGameCodeClasses();
}

struct World {
  // The object model has to be running before NewObject can create the managers, and each manager
  // goes into its context slot before the benchmark uses it.
  World() {
    StartObjectModelForTests(&ReplaceClasses);
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
    manager = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManagerSlot, manager);
  }
  // Tears down in reverse order, emptying each slot before its manager is destroyed so the context
  // never holds a dangling pointer.
  ~World() {
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroyObjectNow(manager);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
  }
  TimeManager* time;
  DelayedCallManager* manager;
};

std::vector<Korva::GameObject*> MakeOwners(int count) {
  std::vector<Korva::GameObject*> owners;
  for (int i = 0; i < count; ++i) owners.push_back(NewObject<Korva::GameObject>());
  return owners;
}
void DestroyOwners(std::vector<Korva::GameObject*>& owners) {
  for (Korva::GameObject* owner : owners) DestroyObjectNow(owner);
}

long g_Resumes = 0;
// Each run schedules exactly one successor with the same object and user data, so the number of
// pending calls stays at the owner count from frame to frame.
void ResumeCoroutine(Object* object, void* userData) {
  ++g_Resumes;
  CallDelayed(&ResumeCoroutine, object, 0.0f, userData, 0.0f, nullptr, kYieldMode);
}

void BM_DelayedCalls_Ours(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  auto owners = MakeOwners(count);
  for (Korva::GameObject* owner : owners)
    CallDelayed(&ResumeCoroutine, owner, 0.0f, nullptr, 0.0f, nullptr, kYieldMode);
  for (auto _ : state) {
    world.time->Update();
    world.manager->Update(DCM::FrameStart);
    world.manager->Update(DCM::AfterUpdate);
    world.manager->Update(DCM::AfterUpdate);
    world.manager->Update(DCM::EndOfFrame);
  }
  benchmark::DoNotOptimize(g_Resumes);
  // Every coroutine still has a call pending after the last frame; these are dropped while their
  // owners and the manager exist.
  world.manager->ClearAll();
  DestroyOwners(owners);
  state.SetItemsProcessed(state.iterations() * count);
}

// The reference: entries ordered by time, then by the order of scheduling.
struct HeapEntry {
  float time;
  unsigned sequence;
  SInt32 object;
  DelayedCallFunction* call;
  void* userData;
  // std::priority_queue puts the greatest entry on top, so the comparison is reversed: at equal
  // times, sequence 5 compares less than sequence 3, and 3 runs first.
  bool operator<(const HeapEntry& other) const {  // the top is the earliest
    return time != other.time ? time > other.time : sequence > other.sequence;
  }
};

class HeapScheduler {
 public:
  enum { kFrameStart, kAfterUpdate, kEndOfFrame, kPassKinds };
  void ScheduleNextFrame(const HeapEntry& entry) { m_NextFrame.push_back(entry); }
  // Numbers the waiting entries in the order they were scheduled, replacing the 0 they were
  // created with. All of them go to the after-update heap, so the other two passes only test an
  // empty heap.
  void BeginFrame() {
    for (HeapEntry& entry : m_NextFrame) {
      entry.sequence = m_Sequence++;
      m_Heaps[kAfterUpdate].push(entry);
    }
    m_NextFrame.clear();
  }
  void RunPass(int kind, float now) {
    std::priority_queue<HeapEntry>& heap = m_Heaps[kind];
    while (!heap.empty() && heap.top().time <= now) {
      // Copied because pop() invalidates the reference top() returns. The callback adds to
      // m_NextFrame, not to this heap, so the loop ends.
      const HeapEntry entry = heap.top();
      heap.pop();
      // Entries hold an instance ID, not a pointer; if the lookup finds no object, the entry is
      // dropped, having already been popped.
      if (Object* object = Object::LookupInstanceID(entry.object))
        entry.call(object, entry.userData);
    }
  }

 private:
  std::priority_queue<HeapEntry> m_Heaps[kPassKinds];
  std::vector<HeapEntry> m_NextFrame;
  unsigned m_Sequence = 0;
};

// The callback signature has no room for the scheduler, so it is reached through this pointer to
// the benchmark's local, valid only during that run.
HeapScheduler* g_Heap = nullptr;
float g_HeapNow = 0.0f;
void ResumeHeapCoroutine(Object* object, void* userData) {
  ++g_Resumes;
  // The time is set a second in the past, so the entry is due next frame however little the clock
  // moves: resumed at 5.0, it carries 4.0.
  g_Heap->ScheduleNextFrame(
      HeapEntry{g_HeapNow - 1.0f, 0, object->GetInstanceID(), &ResumeHeapCoroutine, userData});
}

void BM_DelayedCalls_Heap(benchmark::State& state) {
  World world;
  const int count = static_cast<int>(state.range(0));
  auto owners = MakeOwners(count);
  HeapScheduler heap;
  g_Heap = &heap;
  for (Korva::GameObject* owner : owners)
    heap.ScheduleNextFrame(
        HeapEntry{-1.0f, 0, owner->GetInstanceID(), &ResumeHeapCoroutine, nullptr});
  for (auto _ : state) {
    world.time->Update();
    // Set before the passes, since both the due test and the resumed callbacks use this time.
    g_HeapNow = static_cast<float>(world.time->GetCurTime());
    heap.BeginFrame();
    heap.RunPass(HeapScheduler::kFrameStart, g_HeapNow);
    heap.RunPass(HeapScheduler::kAfterUpdate, g_HeapNow);
    // Finds the heap already drained, as the calls resumed by the pass before wait in m_NextFrame.
    heap.RunPass(HeapScheduler::kAfterUpdate, g_HeapNow);
    heap.RunPass(HeapScheduler::kEndOfFrame, g_HeapNow);
  }
  benchmark::DoNotOptimize(g_Resumes);
  DestroyOwners(owners);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_DelayedCalls_Ours)
    ->Name("BM_DelayedCalls/ours")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.05);
BENCHMARK(BM_DelayedCalls_Heap)
    ->Name("BM_DelayedCalls/binary_heap")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.05);

BENCHMARK_MAIN();
