// The push button on the whole engine. The drag frame: the UI manager's drag step on a dragged
// button (position on the drag plane, RaycastAll for the drop target, the candidate, the Update
// event sent to the handlers and by name to the target's and the button's scripts; "ours")
// against the same work written out in one loop ("plane_raycastall_and_messages", its outcome
// checked equal to ours in the set-up) and against the same RaycastAll plus one direct delegate
// call ("raycastall_and_delegate"). Record
// handling: an idle record through a push button and 1 to 4 containers relaying it on (relay
// depths 1 to 4: control, container, list, panel, switcher; "ours") against a direct call by
// reference per level, the button's and each container's ("direct_by_ref"), and a call through
// an interface per level passing the record by value ("interface_by_value"); the same records
// through a mesh button ("mesh_button") and a mesh state toggle ("mesh_state_toggle"); the floor is
// the push button's handling written as plain C# ("csharp_floor": direct_by_ref skips the button's
// checks and passes the record by reference where the containers take it by value). Script bytes
// allocated per frame or record are counters.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

constexpr int kCalls = 1000;

// Times kCalls calls of `loop` per iteration on a scene with `depth` containers; bytes per call
// as a counter.
void RunLoop(benchmark::State& state, int depth, bool drag, const char* loop) {
  Call("Setup", depth);
  if (drag) Call("BeginDrag", 0);
  LongEntry entry = reinterpret_cast<LongEntry>(BenchEntry(g_Loops, loop));
  int64_t bytes = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    bytes += entry(kCalls, &exception);
    if (exception != nullptr) BenchLoopRaised(g_Loops, loop, exception);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.counters["bytes_per_call"] =
      state.iterations() ? double(bytes) / double(state.iterations() * kCalls) : 0;
  Call("ClearAll", 0);
}

void BM_DragOurs(benchmark::State& s) { RunLoop(s, 0, true, "DragFrames"); }
void BM_DragBare(benchmark::State& s) { RunLoop(s, 0, true, "BareDragFrames"); }

// The written-out drag frame, once three frames of it have left the button where three drag
// steps leave it, with as many messages heard.
void BM_DragDirect(benchmark::State& s) {
  Call("Setup", 0);
  Call("BeginDrag", 0);
  const int64_t ours = Call("DragOutcome", 0), direct = Call("DragOutcome", 1);
  Call("ClearAll", 0);
  if (ours != direct) {
    s.SkipWithError("the written-out drag frame does not do what the drag step does");
    return;
  }
  RunLoop(s, 0, true, "DirectDragFrames");
}
void BM_RecordOurs(benchmark::State& s) {
  RunLoop(s, static_cast<int>(s.range(0)), false, "Records");
}
void BM_RecordMeshButton(benchmark::State& s) {
  RunLoop(s, static_cast<int>(s.range(0)) | 1 << 8, false, "Records");
}
void BM_RecordMeshToggle(benchmark::State& s) {
  RunLoop(s, static_cast<int>(s.range(0)) | 2 << 8, false, "Records");
}
void BM_RecordDirect(benchmark::State& s) {
  RunLoop(s, static_cast<int>(s.range(0)), false, "DirectRecords");
}
// The plainest C# of the push button's record handling (ButtonRecordFloor.cs says what it does),
// checked in its set-up to leave what ours leaves: the containers' records, the state, the fires.
void BM_RecordFloor(benchmark::State& s) {
  Call("Setup", static_cast<int>(s.range(0)));
  const int64_t differs = Call("CheckRecordFloor", 0);
  Call("ClearAll", 0);
  if (differs != 0) {
    s.SkipWithError("the plain C# button handles the records otherwise than the push button");
    return;
  }
  RunLoop(s, static_cast<int>(s.range(0)), false, "FloorRecords");
}
void BM_RecordByValue(benchmark::State& s) {
  RunLoop(s, static_cast<int>(s.range(0)), false, "ValueRecords");
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_ButtonDragFrame/ours", &BM_DragOurs)->MinTime(0.2);
  benchmark::RegisterBenchmark("BM_ButtonDragFrame/plane_raycastall_and_messages", &BM_DragDirect)
      ->MinTime(0.2);
  benchmark::RegisterBenchmark("BM_ButtonDragFrame/raycastall_and_delegate", &BM_DragBare)
      ->MinTime(0.2);
  for (int depth = 1; depth <= 4; ++depth) {
    benchmark::RegisterBenchmark("BM_ButtonRecord/ours", &BM_RecordOurs)->Arg(depth)->MinTime(0.2);
    benchmark::RegisterBenchmark("BM_ButtonRecord/mesh_button", &BM_RecordMeshButton)
        ->Arg(depth)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("BM_ButtonRecord/mesh_state_toggle", &BM_RecordMeshToggle)
        ->Arg(depth)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("BM_ButtonRecord/csharp_floor", &BM_RecordFloor)
        ->Arg(depth)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("BM_ButtonRecord/direct_by_ref", &BM_RecordDirect)
        ->Arg(depth)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("BM_ButtonRecord/interface_by_value", &BM_RecordByValue)
        ->Arg(depth)
        ->MinTime(0.2);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ButtonBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
