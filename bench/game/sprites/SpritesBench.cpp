// The sprite toolkit on the whole engine. The linked list: n insert+remove pairs ("ours")
// against the class library's LinkedList AddFirst/Remove(node) ("linkedlist"), bytes allocated
// per pair as a counter; a walk of n items by the built-in position and by a cursor against
// LinkedList's enumerator, per item. Anchoring: RefreshCamera of n anchored objects against
// the engine calls a refresh makes issued from C# ("engine_calls"). Screen fit:
// RepositionDependents over n width-fitted placements against the same engine calls direct.
// Sprites: a batch's upload of n changed colours or UVs against one set_colors or set_uv of a
// filled array of that size (bytes allocated per frame as a counter, measured apart), and the UVs
// also against a plain loop laying out the same UVs before the same upload (checked equal to
// ours in the set-up); Resize,
// ApplyUVs and ApplyTint of a standalone and a batched sprite against the one mesh call each makes;
// a player frame of n moving batched, standalone sprites and plain mesh renderers. Fonts: GetWidth
// with kerning against a float advance table, and a 256-glyph, 1,000-pair descriptor's load against
// string.Split of its text.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of SpriteBench.dll.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"
#include "script/MonoManager.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

MonoClass* g_QuadLoops = nullptr;
MonoClass* g_PumpLoops = nullptr;
MonoClass* g_FontLoops = nullptr;

typedef int64_t (*SetupEntry)(int count, int kind, MonoException** exception);

// The loop `name` of the first loops class that has it.
LongEntry Entry(const char* name) {
  MonoClass* loops = g_Loops;
  for (MonoClass* next : {g_QuadLoops, g_PumpLoops, g_FontLoops})
    if (next != nullptr && mono_class_get_method_from_name(loops, name, 1) == nullptr) loops = next;
  return reinterpret_cast<LongEntry>(BenchEntry(loops, name));
}

int64_t Call(const char* name, int value) {
  MonoException* exception = nullptr;
  const int64_t result = Entry(name)(value, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, name, exception);
  return result;
}

// A loop over n items after its setup: items per second, and the loop's own result per item as
// `counter` when it reports one (bytes allocated).
void Run(benchmark::State& state, const char* setup, const char* loop, const char* counter) {
  const int count = static_cast<int>(state.range(0));
  Call(setup, count);
  LongEntry entry = Entry(loop);
  int64_t total = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    total += entry(count, &exception);
  }
  state.SetItemsProcessed(state.iterations() * count);
  if (counter != nullptr)
    state.counters[counter] = static_cast<double>(total) / (state.iterations() * count);
}

// Sprites of a kind (0 standalone, 1 batched, 2 plain mesh renderers), then a loop of `calls`
// per iteration: items per second counts calls (or sprites for whole-batch loops).
void RunSprites(benchmark::State& state, MonoClass* loops, int kind, const char* loop, int calls,
                const char* counter) {
  const int count = static_cast<int>(state.range(0));
  MonoException* exception = nullptr;
  reinterpret_cast<SetupEntry>(BenchEntry(loops, "Setup", 2))(count, kind, &exception);
  if (exception != nullptr) {
    state.SkipWithError("the sprites' setup raised");
    return;
  }
  if (std::string(loop) == "UVLoopReference" && Entry("UVLoopMatches")(0, &exception) != 1) {
    state.SkipWithError("the plain loop's UVs are not the batch's");
    return;
  }
  LongEntry entry = Entry(loop);
  for (auto _ : state) entry(calls, &exception);
  state.SetItemsProcessed(state.iterations() * (calls > 1 ? calls : count));
  // The loop's own count (bytes allocated) over 100 more frames, outside the timing.
  if (counter != nullptr)
    state.counters[counter] = static_cast<double>(entry(-100, &exception)) / 100;
}

struct SpriteCase {
  const char* name;
  bool pump;  // PumpLoops (kind: bit 0 batched, bit 1 cross-fading), else SpriteQuadLoops
  int kind;
  const char* loop;
  int calls;
  const char* counter;
  std::vector<int> sizes;
  benchmark::TimeUnit unit;
};

struct Case {
  const char* name;
  const char* setup;
  const char* loop;
  const char* counter;
  std::vector<int> sizes;
  benchmark::TimeUnit unit;
};

void RegisterBenchmarks() {
  const Case cases[] = {
      {"BM_ListInsertRemove/ours",
       "SetupList",
       "InsertRemove",
       "bytes_per_pair",
       {100, 10000},
       benchmark::kMicrosecond},
      {"BM_ListInsertRemove/linkedlist",
       "SetupList",
       "InsertRemoveReference",
       "bytes_per_pair",
       {100, 10000},
       benchmark::kMicrosecond},
      {"BM_ListWalk/ours", "SetupList", "Walk", nullptr, {100, 10000}, benchmark::kMicrosecond},
      {"BM_ListWalk/ours_cursor",
       "SetupList",
       "WalkCursor",
       nullptr,
       {100, 10000},
       benchmark::kMicrosecond},
      {"BM_ListWalk/linkedlist",
       "SetupList",
       "WalkReference",
       nullptr,
       {100, 10000},
       benchmark::kMicrosecond},
      {"BM_AnchoringRefresh/ours",
       "SetupAnchors",
       "RefreshAnchors",
       nullptr,
       {1000},
       benchmark::kMicrosecond},
      {"BM_AnchoringRefresh/engine_calls",
       "SetupAnchors",
       "RefreshAnchorsReference",
       nullptr,
       {1000},
       benchmark::kMicrosecond},
      {"BM_ScreenFitReposition/ours",
       "SetupFits",
       "RepositionFits",
       nullptr,
       {1000},
       benchmark::kMicrosecond},
      {"BM_ScreenFitReposition/engine_calls",
       "SetupFits",
       "RepositionFitsReference",
       nullptr,
       {1000},
       benchmark::kMicrosecond},
  };
  const SpriteCase spriteCases[] = {
      {"BM_BatchColors/ours",
       false,
       1,
       "BatchColors",
       1,
       "bytes_per_frame",
       {1000, 5000},
       benchmark::kMillisecond},
      {"BM_BatchColors/set_colors",
       false,
       1,
       "UploadColorsReference",
       1,
       nullptr,
       {1000, 5000},
       benchmark::kMillisecond},
      {"BM_BatchUVs/ours",
       false,
       1,
       "BatchUVs",
       1,
       "bytes_per_frame",
       {1000, 5000},
       benchmark::kMillisecond},
      {"BM_BatchUVs/set_uv",
       false,
       1,
       "UploadUVsReference",
       1,
       nullptr,
       {1000, 5000},
       benchmark::kMillisecond},
      {"BM_BatchUVs/uv_loop_upload",
       false,
       1,
       "UVLoopReference",
       1,
       nullptr,
       {1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpriteResize/ours_standalone",
       false,
       0,
       "Resizes",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteResize/ours_batched",
       false,
       1,
       "Resizes",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteResize/set_vertices",
       false,
       0,
       "ResizesReference",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyUVs/ours_standalone",
       false,
       0,
       "UVs",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyUVs/ours_batched",
       false,
       1,
       "UVs",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyUVs/set_uv",
       false,
       0,
       "UVsReference",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyTint/ours_standalone",
       false,
       0,
       "Tints",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyTint/ours_batched",
       false,
       1,
       "Tints",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_SpriteApplyTint/set_colors",
       false,
       0,
       "TintsReference",
       1000,
       nullptr,
       {1},
       benchmark::kMicrosecond},
      {"BM_MovingSprites/ours_batched",
       false,
       1,
       "MovingFrame",
       1,
       nullptr,
       {1000},
       benchmark::kMillisecond},
      {"BM_MovingSprites/ours_standalone",
       false,
       0,
       "MovingFrame",
       1,
       nullptr,
       {1000},
       benchmark::kMillisecond},
      {"BM_MovingSprites/mesh_renderers",
       false,
       2,
       "MovingFrame",
       1,
       nullptr,
       {1000},
       benchmark::kMillisecond},
      {"BM_SpritePump/ours_standalone",
       true,
       0,
       "Pass",
       1,
       "bytes_per_frame",
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePump/floor_standalone",
       true,
       0,
       "Floor",
       1,
       nullptr,
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePump/ours_batched",
       true,
       1,
       "Pass",
       1,
       "bytes_per_frame",
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePump/floor_batched",
       true,
       1,
       "Floor",
       1,
       nullptr,
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePumpBlend/ours_standalone",
       true,
       2,
       "Pass",
       1,
       "bytes_per_frame",
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePumpBlend/floor_standalone",
       true,
       2,
       "Floor",
       1,
       nullptr,
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePumpBlend/ours_batched",
       true,
       3,
       "Pass",
       1,
       "bytes_per_frame",
       {100, 1000, 5000},
       benchmark::kMillisecond},
      {"BM_SpritePumpBlend/floor_batched",
       true,
       3,
       "Floor",
       1,
       nullptr,
       {100, 1000, 5000},
       benchmark::kMillisecond},
  };
  // Fonts: 1,000-character widths per call (items: characters) and descriptor loads.
  struct FontCase {
    const char* name;
    const char* loop;
    int calls;
    int items;
  };
  const FontCase fontCases[] = {
      {"BM_FontWidth/ours", "Width", 100, 100 * 1000},
      {"BM_FontWidth/advance_table", "WidthReference", 100, 100 * 1000},
      {"BM_FontParse/ours", "Parse", 1, 1},
      {"BM_FontParse/split", "ParseReference", 1, 1},
  };
  for (const FontCase& c : fontCases) {
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      LongEntry entry = Entry(c.loop);
      MonoException* exception = nullptr;
      for (auto _ : state) benchmark::DoNotOptimize(entry(c.calls, &exception));
      state.SetItemsProcessed(state.iterations() * c.items);
    })->Unit(benchmark::kMicrosecond);
  }
  for (const SpriteCase& c : spriteCases) {
    auto* bench = benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      RunSprites(state, c.pump ? g_PumpLoops : g_QuadLoops, c.kind, c.loop, c.calls, c.counter);
    });
    for (int size : c.sizes) bench->Arg(size);
    bench->Unit(c.unit);
  }
  for (const Case& c : cases) {
    auto* bench = benchmark::RegisterBenchmark(
        c.name, [c](benchmark::State& state) { Run(state, c.setup, c.loop, c.counter); });
    for (int size : c.sizes) bench->Arg(size);
    bench->Unit(c.unit);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("SpriteBenchLoops", "", "SpriteBench.dll");
  if (g_Loops == nullptr) return 1;
  g_QuadLoops = GetMonoManager()->FindClass("SpriteQuadLoops", "");
  g_FontLoops = GetMonoManager()->FindClass("FontLoops", "");
  g_PumpLoops = GetMonoManager()->FindClass("PumpLoops", "");
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "SpriteBench.dll");
}
