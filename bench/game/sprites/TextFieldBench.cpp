// Text fields on the whole engine: one keystroke (the keyboard's text offered to the field, which
// applies its rules, sets and lays out the text, places the caret and updates the clipping) on
// texts of 10 to 10,000 characters, single-line and wrapped multi-line, against SpriteText.SetText
// of the same texts (the layout floor).
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of UIBench.dll.

#include <benchmark/benchmark.h>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

void Run(benchmark::State& state, const char* loop) {
  const int n = static_cast<int>(state.range(0)), wrapped = static_cast<int>(state.range(1));
  const int batch = n >= 1000 ? 10 : 100;
  if (Call("Setup", n | wrapped << 16) != 1) state.SkipWithError("the field has no caret");
  for (auto _ : state) Call(loop, batch);
  state.SetItemsProcessed(state.iterations() * batch);
  Call("Clear", 0);
}

void BM_FieldKeystroke(benchmark::State& state) { Run(state, "Keystrokes"); }
void BM_BareSetText(benchmark::State& state) { Run(state, "BareSetText"); }

void RegisterBenchmarks() {
  for (int wrapped : {0, 1})
    for (int n : {10, 100, 1000, 10000}) {
      benchmark::RegisterBenchmark("BM_BareSetText", &BM_BareSetText)
          ->Args({n, wrapped})
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark("BM_FieldKeystroke", &BM_FieldKeystroke)
          ->Args({n, wrapped})
          ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("TextFieldBenchLoops", "", "UIBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) { return RunManagedBenchWithoutBundle(argc, argv, "UIBench.dll"); }
