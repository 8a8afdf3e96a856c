// The roster save stream of 10 000 soldiers written and read by the roster's own codec (ours)
// against a raw BinaryWriter/BinaryReader loop over the same fields (reference), and 1000 text
// table lookups against a plain Dictionary<string, string> of the same keys; all managed, in the
// same run.

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>

#include <cstdlib>
#include <string>

#include "BenchLoopErrors.h"
#include "ScriptBenchRuntime.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// The managed method's native entry takes its one int and then a trailing exception slot, which
// the caller must check after each call because a managed exception does not unwind through this
// C++ code.
typedef int (*LoopEntry)(int n, MonoException** exception);

// Both stay null until FindLoops fills them, while the BENCHMARK lines below register during
// static initialization; so the classes may be read only inside a running benchmark.
MonoClass* g_Loops = nullptr;
MonoClass* g_TextLoops = nullptr;
constexpr int kSoldiers = 10000;
constexpr int kTextKeys = 1000;

// The default argument is evaluated at each call, so it picks up the class FindLoops stored, not
// the initial null. The lookup matches the name and exactly one parameter, and a misspelt name
// aborts the whole run.
LoopEntry FindLoop(const char* name, MonoClass* loops = g_Loops) {
  MonoMethod* method = mono_class_get_method_from_name(loops, name, 1);
  if (method == nullptr) std::abort();
  return reinterpret_cast<LoopEntry>(GetFastCallEntry(method));
}

void RunLoop(benchmark::State& state, const char* name) {
  MonoException* exception = nullptr;
  // Set-up runs untimed and returns the byte count of one pass, which becomes the throughput
  // figure below.
  const int bytes = FindLoop("Setup")(kSoldiers, &exception);
  if (BenchLoopFailed(state, exception)) return;
  // Resolved once before timing, so the method lookup is not part of the measured call.
  LoopEntry loop = FindLoop(name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(loop(kSoldiers, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void RunTextLoop(benchmark::State& state, const char* name) {
  MonoException* exception = nullptr;
  FindLoop("Setup", g_TextLoops)(kTextKeys, &exception);
  if (BenchLoopFailed(state, exception)) return;
  LoopEntry loop = FindLoop(name, g_TextLoops);
  for (auto _ : state) {
    benchmark::DoNotOptimize(loop(kTextKeys, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  // One call counts as kTextKeys items: 3 iterations report 3 * 1000 = 3000 lookups, which makes
  // the rate lookups per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTextKeys);
}

void BM_WriteOurs(benchmark::State& state) { RunLoop(state, "WriteOurs"); }
void BM_WriteReference(benchmark::State& state) { RunLoop(state, "WriteReference"); }
void BM_ReadOurs(benchmark::State& state) { RunLoop(state, "ReadOurs"); }
void BM_ReadReference(benchmark::State& state) { RunLoop(state, "ReadReference"); }
void BM_TextGetOurs(benchmark::State& state) { RunTextLoop(state, "GetOurs"); }
void BM_TextGetReference(benchmark::State& state) { RunTextLoop(state, "GetReference"); }

BENCHMARK(BM_WriteOurs)->Name("BM_RosterStreamWrite/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteReference)->Name("BM_RosterStreamWrite/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOurs)->Name("BM_RosterStreamRead/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadReference)->Name("BM_RosterStreamRead/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGetOurs)->Name("BM_LocalizedTextGet/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextGetReference)
    ->Name("BM_LocalizedTextGet/reference")
    ->Unit(benchmark::kMicrosecond);

// Both classes are looked up before the test, and one missing class fails the whole set-up, roster
// and text benchmarks alike.
bool FindLoops(MonoManager& manager) {
  g_Loops = manager.FindClass("RosterStreamLoops", "KorvaGameDataBench");
  g_TextLoops = manager.FindClass("TextTableLoops", "KorvaGameDataBench");
  return g_Loops != nullptr && g_TextLoops != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  return RunScriptOnlyBenchmarks(
      argc, argv, {"KorvaEngine.dll", "", "Assembly-CSharp.dll", "KorvaGameDataBench.dll"},
      &FindLoops);
}
