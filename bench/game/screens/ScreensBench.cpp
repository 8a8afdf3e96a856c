// The barracks screen on its generated scene, a squad of three: a line-up rebuild after a
// purchase ("ours", models, faces, badges and the promotion show's coroutines) against as many
// plain Instantiate and Destroy calls of a cube (one item is one rebuild); a power panel refresh
// against its calculator's four calls alone (one item is one refresh); and, once, the frames
// until the briefing's title and description are seen and the managed bytes of 60 frames after,
// and one cold rebuild (faces and insignia not loaded before). The title's start-up (first of the
// run, then again) against the save manager's loads alone, a later title visit against a plain
// screen's, a story scene's bytes per frame once its texts are seen, and the reward screen's
// register and redeem round trips against a bare request to the same loopback server. The
// screens drawn with the engine's GUI: the mission report of a squad of seven and the item shop,
// bytes per frame, the longest of 600 frames and frame time, against as many controls with
// constant captions; the roster list's fill of 100 and 1337 records against plain row clones.
//
// The engine starts as korva-testhost --bundle starts it on the game's generated build list; in
// place of the NUnit run the benchmarks run, calling the managed loops of ScreensBench.dll.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int count, MonoException** exception);

MonoClass* g_Loops = nullptr;
int64_t g_TextFrames = 0;
int64_t g_SteadyBytes = 0;

void* Entry(const char* name) { return BenchEntry(g_Loops, name); }

void RunLoop(benchmark::State& state, const char* loop, int calls) {
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  MonoException* exception = nullptr;
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += run(calls, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["bytes_per_call"] = static_cast<double>(bytes) / (state.iterations() * calls);
}

// A loop after a set-up entry that runs before the loop's first iteration.
void RunPrepared(benchmark::State& state, const char* prepare, const char* loop, int calls) {
  MonoException* exception = nullptr;
  reinterpret_cast<LongEntry>(Entry(prepare))(0, &exception);
  if (BenchLoopFailed(state, exception)) return;
  RunLoop(state, loop, calls);
}

void Register(const char* name, const char* loop, int calls, benchmark::TimeUnit unit) {
  benchmark::RegisterBenchmark(name, [loop, calls](benchmark::State& s) {
    RunLoop(s, loop, calls);
  })->Unit(unit);
}

// A loop that answers the microseconds of the work it times (set-up and clean-up outside).
void RunTimed(benchmark::State& state, const char* prepare, int records, const char* loop) {
  MonoException* exception = nullptr;
  reinterpret_cast<LongEntry>(Entry(prepare))(records, &exception);
  if (BenchLoopFailed(state, exception)) return;
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  for (auto _ : state) {
    const int64_t micros = run(0, &exception);
    if (BenchLoopFailed(state, exception)) return;
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
  state.SetItemsProcessed(state.iterations() * records);
}

// 600 frames of an immediate-mode screen once it is open: bytes per frame, the longest frame and
// the collections run.
void SteadyScreen(const char* name, const char* open) {
  benchmark::RegisterBenchmark(
      name,
      [open](benchmark::State& s) {
        MonoException* exception = nullptr;
        int64_t bytes = 0, longest = 0, collections = 0;
        for (auto _ : s) {
          reinterpret_cast<LongEntry>(Entry(open))(0, &exception);
          bytes = reinterpret_cast<LongEntry>(Entry("ScreenFrames"))(600, &exception);
          longest = reinterpret_cast<LongEntry>(Entry("LongestFrame"))(600, &exception);
          collections = reinterpret_cast<LongEntry>(Entry("FrameCollections"))(0, &exception);
        }
        if (BenchLoopFailed(s, exception)) return;
        s.counters["bytes_per_frame"] = static_cast<double>(bytes) / 600;
        s.counters["longest_frame_ms"] = static_cast<double>(longest) / 1000.0;
        s.counters["collections"] = static_cast<double>(collections);
      })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

void ImmediateScreens() {
  SteadyScreen("BM_ReportSteady/seven_soldiers", "OpenReport");
  SteadyScreen("BM_ReportSteady/constant_captions", "OpenReportReference");
  SteadyScreen("BM_ShopSteady/ours", "OpenShop");
  SteadyScreen("BM_ShopSteady/constant_captions", "OpenShopReference");
  // One item is one frame: the layout and repaint passes of the screen and the render.
  benchmark::RegisterBenchmark("BM_ReportFrame/seven_soldiers", [](benchmark::State& s) {
    RunPrepared(s, "OpenReport", "ScreenFrames", 10);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReportFrame/constant_captions", [](benchmark::State& s) {
    RunPrepared(s, "OpenReportReference", "ScreenFrames", 10);
  })->Unit(benchmark::kMillisecond);
  for (int records : {100, 1337}) {
    benchmark::RegisterBenchmark(
        "BM_RosterFill/ours",
        [records](benchmark::State& s) { RunTimed(s, "OpenRosterList", records, "RosterFill"); })
        ->Arg(records)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RosterFill/plain_row_clones",
                                 [records](benchmark::State& s) {
                                   RunTimed(s, "OpenRosterList", records, "PlainRowClones");
                                 })
        ->Arg(records)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ScreensBenchLoops", "", "ScreensBench.dll");
  if (g_Loops == nullptr) return 1;
  MonoException* exception = nullptr;
  setenv("KORVA_REWARD_SERVER_DIR", KORVA_REWARD_SERVER_DIR, 1);
  // The title's start-up as the first thing of the process: one sample.
  const int64_t first_startup = reinterpret_cast<LongEntry>(Entry("FirstStartUp"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "FirstStartUp", exception);
  benchmark::RegisterBenchmark("BM_TitleStartUp/first_of_the_run", [first_startup](
                                                                       benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(first_startup);
    s.counters["first_ms"] = static_cast<double>(first_startup) / 1000.0;
  })->Iterations(1);
  g_TextFrames = reinterpret_cast<LongEntry>(Entry("OpenBarracks"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "OpenBarracks", exception);
  g_SteadyBytes = reinterpret_cast<LongEntry>(Entry("SteadyFrames"))(60, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "SteadyFrames", exception);
  // Before the warm rebuilds: faces and insignia nobody has loaded yet, one sample.
  const int64_t cold_micros = reinterpret_cast<LongEntry>(Entry("ColdRebuild"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "ColdRebuild", exception);
  benchmark::RegisterBenchmark("BM_LineUpRebuild/ours_cold", [cold_micros](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(cold_micros);
    s.counters["cold_ms"] = static_cast<double>(cold_micros) / 1000.0;
  })->Iterations(1);
  benchmark::RegisterBenchmark("BM_BarracksTexts/frames_until_seen", [](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(g_TextFrames);
    s.counters["frames"] = static_cast<double>(g_TextFrames);
    s.counters["bytes_per_frame_after"] = static_cast<double>(g_SteadyBytes) / 60;
  })->Iterations(1);
  Register("BM_LineUpRebuild/ours", "Rebuild", 10, benchmark::kMillisecond);
  Register("BM_LineUpRebuild/plain_instantiate", "PlainInstantiate", 10, benchmark::kMillisecond);
  Register("BM_PowerPanel/ours", "PanelRefresh", 1000, benchmark::kMicrosecond);
  Register("BM_PowerPanel/calculator_alone", "CalculatorAlone", 1000, benchmark::kMicrosecond);
  // The start-up again (one item is one start-up) against the save manager's two loads; a
  // later title visit against a plain screen's (one item is a load and its first frame).
  Register("BM_TitleStartUp/ours", "StartUpAgain", 10, benchmark::kMillisecond);
  Register("BM_TitleStartUp/save_load_alone", "SaveLoadAlone", 10, benchmark::kMillisecond);
  Register("BM_TitleVisit/later", "TitleVisit", 5, benchmark::kMillisecond);
  Register("BM_TitleVisit/plain_screen", "PlainScreenVisit", 5, benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_StoryTexts/bytes_after_two_frames", [](benchmark::State& s) {
    MonoException* exception = nullptr;
    int64_t bytes = 0;
    for (auto _ : s) bytes = reinterpret_cast<LongEntry>(Entry("StoryFrames"))(60, &exception);
    if (BenchLoopFailed(s, exception)) return;
    s.counters["bytes_per_frame"] = static_cast<double>(bytes) / 60;
  })->Iterations(1);
  // Round trips on the loopback reward server (one item is one request and its answer).
  benchmark::RegisterBenchmark("BM_RewardRequest/register", [](benchmark::State& s) {
    RunPrepared(s, "StartRewardServer", "RegisterRoundTrips", 5);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RewardRequest/redeem", [](benchmark::State& s) {
    RunPrepared(s, "StartRewardServer", "RedeemRoundTrips", 5);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RewardRequest/bare_get", [](benchmark::State& s) {
    RunPrepared(s, "StartRewardServer", "BareRequests", 5);
    MonoException* exception = nullptr;
    reinterpret_cast<LongEntry>(Entry("StopRewardServer"))(0, &exception);
  })->Unit(benchmark::kMillisecond);
  ImmediateScreens();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SCREENS_BUNDLE, "ScreensBench.dll");
}
