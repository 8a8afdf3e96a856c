// Sprite texts on the whole engine. SetText of texts of 10, 100 and 1,000 characters, plain,
// wrapped, colour-tagged and single-line clamped ("ours"), against measuring the same text and
// uploading one vertex array of its size ("measure_upload", a bound) and against a plain loop
// laying out the same glyph quads of the displayed text and uploading them with their UVs and
// colours ("layout_upload", its quads checked equal to ours in the set-up), with the bytes
// allocated per call as a counter. The clamp of a 1,000-character text that removes nine tenths of
// it ("ours") against the clamp that measures every shorter prefix again ("quadratic"); wrapping a
// 1,000-character paragraph against the plain layout of the same text; CaretPosition and
// NearestCaretIndex on a 1,000-character line against one width of that line.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of TextBench.dll.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LoopEntry)(int calls, MonoException** exception);
typedef int64_t (*SetupEntry)(int count, int kind, MonoException** exception);

MonoClass* g_Loops = nullptr;

enum Kind { kPlain = 0, kWrapped = 1, kTagged = 2, kClamped = 3 };

void* Method(const char* name, int arguments) { return BenchEntry(g_Loops, name, arguments); }

// A text of `count` characters of the kind, then `calls` loop calls per iteration: items count
// calls; the loop's result per call is `counter` when it reports one (bytes allocated).
void Run(benchmark::State& state, int kind, const char* loop, int calls, const char* counter) {
  const int count = static_cast<int>(state.range(0));
  MonoException* exception = nullptr;
  reinterpret_cast<SetupEntry>(Method("Setup", 2))(count, kind, &exception);
  if (exception != nullptr) {
    state.SkipWithError("the text's setup raised");
    return;
  }
  if (std::string(loop) == "LayoutAndUpload") {
    const int64_t matches =
        reinterpret_cast<LoopEntry>(Method("LayoutReferenceMatches", 1))(0, &exception);
    if (exception != nullptr || matches != 1) {
      state.SkipWithError("the reference's quads are not the text's");
      return;
    }
  }
  LoopEntry entry = reinterpret_cast<LoopEntry>(Method(loop, 1));
  int64_t total = 0;
  for (auto _ : state) {
    total += entry(calls, &exception);
    if (exception != nullptr) {
      state.SkipWithError("the loop raised");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
  if (counter != nullptr)
    state.counters[counter] = static_cast<double>(total) / (state.iterations() * calls);
}

struct Case {
  const char* name;
  int kind;
  const char* loop;
  const char* counter;
  std::vector<int> sizes;
};

void RegisterBenchmarks() {
  const std::vector<int> lengths = {10, 100, 1000};
  const Case cases[] = {
      {"BM_SetTextPlain/ours", kPlain, "SetText", "bytes_per_call", lengths},
      {"BM_SetTextPlain/measure_upload", kPlain, "MeasureAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextPlain/layout_upload", kPlain, "LayoutAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextWrapped/ours", kWrapped, "SetText", "bytes_per_call", lengths},
      {"BM_SetTextWrapped/measure_upload", kWrapped, "MeasureAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextWrapped/layout_upload", kWrapped, "LayoutAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextTagged/ours", kTagged, "SetText", "bytes_per_call", lengths},
      {"BM_SetTextTagged/measure_upload", kTagged, "MeasureAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextTagged/layout_upload", kTagged, "LayoutAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextClamped/ours", kClamped, "SetText", "bytes_per_call", lengths},
      {"BM_SetTextClamped/measure_upload", kClamped, "MeasureAndUpload", "bytes_per_call", lengths},
      {"BM_SetTextClamped/layout_upload", kClamped, "LayoutAndUpload", "bytes_per_call", lengths},
      {"BM_SingleLineClamp/ours", kClamped, "Layout", nullptr, {1000}},
      {"BM_SingleLineClamp/quadratic", kClamped, "QuadraticClamp", nullptr, {1000}},
      {"BM_WordWrap/ours", kWrapped, "Layout", nullptr, {1000}},
      {"BM_WordWrap/plain_layout", kWrapped, "PlainLayout", nullptr, {1000}},
      {"BM_CaretPosition/ours", kPlain, "CaretPositions", nullptr, {1000}},
      {"BM_CaretPosition/line_width", kPlain, "LineWidth", nullptr, {1000}},
      {"BM_NearestCaretIndex/ours", kPlain, "NearestCarets", nullptr, {1000}},
      {"BM_NearestCaretIndex/line_width", kPlain, "LineWidth", nullptr, {1000}},
  };
  for (const Case& c : cases) {
    auto* bench = benchmark::RegisterBenchmark(
        c.name, [c](benchmark::State& state) { Run(state, c.kind, c.loop, 10, c.counter); });
    for (int size : c.sizes) bench->Arg(size);
    bench->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("TextBenchLoops", "", "TextBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "TextBench.dll");
}
