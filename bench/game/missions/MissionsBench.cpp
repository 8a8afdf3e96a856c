// The missions' per-event paths on the whole engine, each run 1000 times per iteration: a reward
// report with a popup target ("ours") against the same report without one, the money alone, the
// report's work in plain code and a bare counter; a charge use that moves the selection and
// rebuilds its label; a price look-up hit and miss ("ours") against a dictionary probe of the same
// key. A counter gives the managed bytes allocated per call. The hand-over of a mission start
// through the loading scene ("ours") runs against a direct background load of the same scene
// followed by as many frames as the loading scene's 1.5 s wait takes on the host's clock, each up
// to the mission's first frame. The mission control paths, 100 rounds per iteration: a tag search
// of the mission checks in a scene of 100, 1000 and 10000 objects (5 % tagged) against counting a
// kept list of the same objects; a frame step of 50 shown health bars against setting their 150
// elements' positions; one repaint pass of the tactical map with 100 icons and 10 rings against 110
// plain texture draws in the same pass; a frame of 50 picture and 50 text popups following world
// points against the same steps in plain code and against 50 world-to-screen conversions and 50
// empty updates. The squad's deployment (five roster soldiers, two specialists, 50 enemies
// refreshing their targets) against the same deployment in plain code and seven plain cube
// copies, and the draws of naming seven
// soldiers from ten names. The results line-up once cold and warm, against the same line-up in
// plain code and twelve plain cube copies; the count-up's longest of 600 frames and its
// collections. The level scripts' frames
// (the scripted first level's loss check, the survival squad check) against the squad lookup
// alone; the waves' distinct-point draws against their expected number; the pulse phases of a
// followed HUD button after 1000 toggles. The support menu on the first mission: frames with it
// open over the paused game against frames with it closed, its six list entries' updates against
// six empty ones, the frames of each slide, and the currency panel's and the menu controller's
// updates when nothing changed against empty updates. The briefing's slides on the same mission,
// from the handler of the tap to the panel at rest or the game resumed, against as many frames
// with it closed.
//
// The engine starts as korva-testhost --bundle starts it on the game's generated build list; in
// place of the NUnit run the benchmarks run, calling the managed loops of MissionsBench.dll.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int count, MonoException** exception);

constexpr int kCalls = 1000;
MonoClass* g_Loops = nullptr;

void* Entry(const char* name) { return BenchEntry(g_Loops, name); }

void RunLoop(benchmark::State& state, const char* loop) {
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  MonoException* exception = nullptr;
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += run(kCalls, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.counters["bytes_per_call"] = static_cast<double>(bytes) / (state.iterations() * kCalls);
}

void RunHandOver(benchmark::State& state, const char* loop) {
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  LongEntry leave = reinterpret_cast<LongEntry>(Entry("BackToTheMenu"));
  MonoException* exception = nullptr;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    leave(0, &exception);
    state.ResumeTiming();
    frames += run(0, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  state.counters["frames"] = static_cast<double>(frames) / state.iterations();
}

// A loop after a set-up entry that runs once, before the loop's first iteration.
void RunPrepared(benchmark::State& state, const char* prepare, int size, const char* loop) {
  MonoException* exception = nullptr;
  reinterpret_cast<LongEntry>(Entry(prepare))(size, &exception);
  if (BenchLoopFailed(state, exception)) return;
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  int64_t bytes = 0;
  constexpr int kRounds = 100;
  for (auto _ : state) {
    bytes += run(kRounds, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kRounds);
  state.counters["bytes_per_call"] = static_cast<double>(bytes) / (state.iterations() * kRounds);
}

void RegisterPrepared(const char* name, const char* prepare, int size, const char* loop) {
  benchmark::RegisterBenchmark(name, [prepare, size, loop](benchmark::State& s) {
    RunPrepared(s, prepare, size, loop);
  })->Unit(benchmark::kMicrosecond);
}

// The same for loops whose frames draw: the renderer's threads do much of the work, so the rounds
// are counted by the clock (counted by this thread's processor time, a busy machine ran them
// for minutes).
void RegisterPreparedFrames(const char* name, const char* prepare, int size, const char* loop) {
  benchmark::RegisterBenchmark(
      name, [prepare, size, loop](benchmark::State& s) { RunPrepared(s, prepare, size, loop); })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

// Five slides of a panel per run, each from its handler to its end: the frames, the wall clock's
// milliseconds and, when the loops keep it, the host clock's.
void RegisterSlide(const char* group, const char* prepare, const char* slide,
                   const char* hostClock) {
  benchmark::RegisterBenchmark(
      (std::string(group) + slide).c_str(),
      [prepare, slide, hostClock](benchmark::State& s) {
        MonoException* exception = nullptr;
        reinterpret_cast<LongEntry>(Entry(prepare))(0, &exception);
        int64_t frames = 0, host = 0;
        auto started = std::chrono::steady_clock::now();
        for (auto _ : s) {
          frames += reinterpret_cast<LongEntry>(Entry(slide))(0, &exception);
          if (hostClock != nullptr)
            host += reinterpret_cast<LongEntry>(Entry(hostClock))(0, &exception);
        }
        if (BenchLoopFailed(s, exception)) return;
        s.counters["frames"] = static_cast<double>(frames) / s.iterations();
        if (hostClock != nullptr)
          s.counters["host_ms"] = static_cast<double>(host) / 1000.0 / s.iterations();
        s.counters["real_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count() /
            s.iterations();
      })
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
}

// Rounds of a benchmark with a clean-up after each: the clean-up walks the scene and runs a
// frame, and the library, choosing its count from the short timed part alone, ran thousands of
// them (the plain copies' run took two minutes).
constexpr int kCleanedRounds = 200;

// One round per iteration, then an untimed clean-up entry (removing what the round placed and
// letting a frame run the deferred destruction).
void RunWithCleanup(benchmark::State& state, const char* prepare, const char* loop,
                    const char* clean = "DeployCleanup") {
  MonoException* exception = nullptr;
  reinterpret_cast<LongEntry>(Entry(prepare))(0, &exception);
  if (BenchLoopFailed(state, exception)) return;
  LongEntry run = reinterpret_cast<LongEntry>(Entry(loop));
  LongEntry cleanup = reinterpret_cast<LongEntry>(Entry(clean));
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes += run(1, &exception);
    state.PauseTiming();
    cleanup(0, &exception);
    state.ResumeTiming();
    if (BenchLoopFailed(state, exception)) return;
  }
  state.counters["bytes_per_call"] = static_cast<double>(bytes) / state.iterations();
}

// Draws per naming of seven soldiers over one ten-name list, beside the expected number of
// draws of distinct picks, 10 (1/10 + 1/9 + ... + 1/4).
void RunNamePicks(benchmark::State& state) {
  LongEntry run = reinterpret_cast<LongEntry>(Entry("NamePicks"));
  MonoException* exception = nullptr;
  int64_t draws = 0;
  constexpr int kNamings = 100;
  for (auto _ : state) {
    draws += run(kNamings, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  double expected = 0;
  for (int k = 0; k < 7; ++k) expected += 10.0 / (10 - k);
  state.SetItemsProcessed(state.iterations() * kNamings);
  state.counters["draws_per_naming"] = static_cast<double>(draws) / (state.iterations() * kNamings);
  state.counters["expected_draws"] = expected;
}

// Draws per wave of the distinct spawn points (one item is a wave), beside the expected number,
// total / count + total / (count - 1) + ... over the wave's picks: 33.2 for 11 over 11 points,
// 19.2 for 10 over 12.
void RunWaveDraws(benchmark::State& state, int total, int points) {
  LongEntry run = reinterpret_cast<LongEntry>(Entry("WaveDraws"));
  MonoException* exception = nullptr;
  int64_t draws = 0;
  constexpr int kWaves = 100;
  for (auto _ : state) {
    draws += run(points == total ? kWaves : -kWaves, &exception);
    if (BenchLoopFailed(state, exception)) return;
  }
  double expected = 0;
  for (int k = 0; k < total; ++k) expected += static_cast<double>(points) / (points - k);
  state.SetItemsProcessed(state.iterations() * kWaves);
  state.counters["draws_per_wave"] = static_cast<double>(draws) / (state.iterations() * kWaves);
  state.counters["expected_draws"] = expected;
}

void Register(const char* name, const char* loop) {
  benchmark::RegisterBenchmark(name, [loop](benchmark::State& s) {
    RunLoop(s, loop);
  })->Unit(benchmark::kMicrosecond);
}

// A loop of kCalls after a set-up entry that checks, once, that the loop's plain code leaves
// what ours leaves (it raises otherwise, failing the benchmark).
void RegisterChecked(const char* name, const char* check, const char* loop) {
  benchmark::RegisterBenchmark(name, [check, loop](benchmark::State& s) {
    MonoException* exception = nullptr;
    reinterpret_cast<LongEntry>(Entry(check))(kCalls, &exception);
    if (BenchLoopFailed(s, exception)) return;
    RunLoop(s, loop);
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("MissionsBenchLoops", "", "MissionsBench.dll");
  if (g_Loops == nullptr) return 1;
  MonoException* exception = nullptr;
  reinterpret_cast<LongEntry>(Entry("Setup"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "Setup", exception);
  // Measured first, before any other line-up loads the skins and insignia: one sample.
  const int64_t cold_micros = reinterpret_cast<LongEntry>(Entry("ColdLineUp"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "ColdLineUp", exception);
  // The cold line-up loaded the results scene, which took the controller of the reward reports
  // and charge uses with the scene before it.
  reinterpret_cast<LongEntry>(Entry("SetUpController"))(0, &exception);
  if (exception != nullptr) BenchLoopRaised(g_Loops, "SetUpController", exception);
  benchmark::RegisterBenchmark("BM_LineUp/ours_cold", [cold_micros](benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(cold_micros);
    s.counters["cold_ms"] = static_cast<double>(cold_micros) / 1000.0;
  })->Iterations(1);
  Register("BM_RewardReport/ours", "AddWithPopup");
  Register("BM_RewardReport/no_popup_target", "AddWithoutPopup");
  Register("BM_RewardReport/money_alone", "MoneyAlone");
  // The same report's work in plain code (no engine objects), checked equal to ours first; the
  // bare counter stays as a bound.
  RegisterChecked("BM_RewardReport/plain_reports", "CheckPlainReports", "PlainReports");
  Register("BM_RewardReport/bare_counter", "CounterAlone");
  Register("BM_ChargeUse/ours", "UseChargeMovingSelection");
  Register("BM_PriceLookup/ours/hit", "PriceHit");
  Register("BM_PriceLookup/dictionary_probe/hit", "ProbeHit");
  Register("BM_PriceLookup/ours/miss", "PriceMiss");
  Register("BM_PriceLookup/dictionary_probe/miss", "ProbeMiss");
  Register("BM_CanAfford/ours/hit", "AffordHit");
  // A frame of the scripted first level's script while its mission runs, and a survival frame
  // with its squad check due, against the squad tag lookup alone, in scenes of 100 and 1000
  // objects; one item is one frame.
  RegisterPrepared("BM_LevelChecks/level_frame/100", "SetUpLevelChecks", 100, "LevelFrames");
  RegisterPrepared("BM_LevelChecks/survival_check/100", "SetUpLevelChecks", 100,
                   "SurvivalCheckFrames");
  RegisterPrepared("BM_LevelChecks/squad_lookup/100", "SetUpLevelChecks", 100, "SquadLookups");
  RegisterPrepared("BM_LevelChecks/level_frame/1000", "SetUpLevelChecks", 1000, "LevelFrames");
  RegisterPrepared("BM_LevelChecks/survival_check/1000", "SetUpLevelChecks", 1000,
                   "SurvivalCheckFrames");
  RegisterPrepared("BM_LevelChecks/squad_lookup/1000", "SetUpLevelChecks", 1000, "SquadLookups");
  // The mission checks' tag searches by scene size (5 % tagged), a kept list as the floor; one
  // item is one call.
  RegisterPrepared("BM_TagSearch/ours/100", "Populate", 100, "TagSearch");
  RegisterPrepared("BM_TagSearch/kept_list/100", "Populate", 100, "KeptList");
  RegisterPrepared("BM_TagSearch/ours/1000", "Populate", 1000, "TagSearch");
  RegisterPrepared("BM_TagSearch/kept_list/1000", "Populate", 1000, "KeptList");
  RegisterPrepared("BM_TagSearch/ours/10000", "Populate", 10000, "TagSearch");
  RegisterPrepared("BM_TagSearch/kept_list/10000", "Populate", 10000, "KeptList");
  benchmark::RegisterBenchmark("BM_WaveDraws/eleven_over_eleven",
                               [](benchmark::State& s) { RunWaveDraws(s, 11, 11); });
  benchmark::RegisterBenchmark("BM_WaveDraws/ten_over_twelve",
                               [](benchmark::State& s) { RunWaveDraws(s, 10, 12); });
  // The pulse phases in 1.8 s after a followed HUD button was toggled 1000 times: 2 for the one
  // chain a label keeps.
  benchmark::RegisterBenchmark("BM_PulseChains/after_1000_toggles",
                               [](benchmark::State& s) {
                                 MonoException* exception = nullptr;
                                 int64_t phases = 0;
                                 for (auto _ : s)
                                   phases = reinterpret_cast<LongEntry>(Entry("PulseTogglePhases"))(
                                       1000, &exception);
                                 if (BenchLoopFailed(s, exception)) return;
                                 s.counters["phases_in_1.8s"] = static_cast<double>(phases);
                               })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  // One item is a frame of 50 shown bars; one GUI repaint pass of the map.
  RegisterPrepared("BM_HealthBars/ours", "SetUpBars", 0, "BarFrames");
  RegisterPrepared("BM_HealthBars/positions_alone", "Populate", 0, "PositionsAlone");
  RegisterPreparedFrames("BM_MapPass/ours", "SetUpMap", 0, "MapPasses");
  RegisterPreparedFrames("BM_MapPass/plain_draws", "Populate", 0, "PlainDrawPasses");
  // One item is a frame of 50 picture and 50 text popups following their world points.
  RegisterPrepared("BM_Popups/ours", "SetUpPopups", 0, "PopupFrames");
  RegisterPrepared("BM_Popups/pictures", "SetUpPopups", 0, "PictureFrames");
  RegisterPrepared("BM_Popups/texts", "SetUpPopups", 0, "TextFrames");
  RegisterPrepared("BM_Popups/conversions_and_empty_updates", "Populate", 0,
                   "ConversionsAndEmptyUpdates");
  // The same frame step in plain code on the same objects, checked first to leave what ours
  // leaves; the conversions and empty updates stay as the bound.
  RegisterPrepared("BM_Popups/plain_follow_steps", "CheckPlainPopupSteps", 20, "PlainPopupFrames");
  // One deployment of five roster soldiers and two specialists among 50 enemies, against seven
  // plain copies of a cube; the naming of seven soldiers over ten names.
  benchmark::RegisterBenchmark(
      "BM_Deploy/ours", [](benchmark::State& s) { RunWithCleanup(s, "SetUpDeploy", "DeployOnce"); })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(
      "BM_Deploy/plain_cube_copies",
      [](benchmark::State& s) { RunWithCleanup(s, "SetUpDeploy", "PlainCopies"); })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  // The same deployment in plain code on the same templates, checked first to leave what ours
  // leaves; the cube copies stay as the bound.
  benchmark::RegisterBenchmark(
      "BM_Deploy/plain_deploy",
      [](benchmark::State& s) { RunWithCleanup(s, "CheckPlainDeploy", "PlainDeploy"); })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_NamePicks/seven_of_ten", RunNamePicks)
      ->Unit(benchmark::kMicrosecond);
  // The support menu last: its set-up loads the first mission. One item is a frame with the menu
  // open over the paused game, or closed; then the frames of each slide (1/3 s of real time is
  // 10 frames at 30 per second); then the idle currency and charge updates.
  RegisterPreparedFrames("BM_SupportMenu/open_frame", "SetUpSupportMenu", 0, "MenuOpenFrames");
  RegisterPreparedFrames("BM_SupportMenu/closed_frame", "SetUpSupportMenu", 0, "MenuClosedFrames");
  RegisterPreparedFrames("BM_SupportMenu/closed_frame_behaviours_off", "SetUpBehaviourlessFrames",
                         0, "BehaviourlessFrames");
  benchmark::RegisterBenchmark(
      "BM_SupportMenu/collections_per_600_frames",
      [](benchmark::State& s) {
        MonoException* exception = nullptr;
        reinterpret_cast<LongEntry>(Entry("SetUpSupportMenu"))(0, &exception);
        int64_t collections = 0;
        for (auto _ : s)
          collections +=
              reinterpret_cast<LongEntry>(Entry("RunningFrameCollections"))(600, &exception);
        if (BenchLoopFailed(s, exception)) return;
        s.counters["collections"] = static_cast<double>(collections) / s.iterations();
      })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  for (const char* slide : {"OpenToRestFrames", "CloseToResumeFrames"})
    RegisterSlide("BM_SupportMenu/", "SetUpSupportMenu", slide, nullptr);
  // The briefing's slides, each timed from its handler (what the tap calls) to the panel at rest
  // or the game resumed: frames, the host clock's milliseconds (the goal is 1/3 s of real time
  // plus at most one frame) and the wall clock's; the same number of frames with it closed, in
  // the same run, is the reference.
  for (const char* slide :
       {"BriefingOpenToRestFrames", "BriefingOpenToMapFrames", "BriefingCloseToResumeFrames"})
    RegisterSlide("BM_Briefing/", "SetUpBriefing", slide, "LastSlideMicroseconds");
  benchmark::RegisterBenchmark("BM_Briefing/closed_frames_reference/11",
                               [](benchmark::State& s) {
                                 MonoException* exception = nullptr;
                                 reinterpret_cast<LongEntry>(Entry("SetUpBriefing"))(0, &exception);
                                 for (auto _ : s)
                                   reinterpret_cast<LongEntry>(Entry("BriefingClosedFrames"))(
                                       11, &exception);
                                 if (BenchLoopFailed(s, exception)) return;
                               })
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  RegisterPrepared("BM_SupportMenu/entry_updates", "SetUpSupportMenu", 0, "EntryUpdates");
  RegisterPrepared("BM_SupportMenu/six_empty_updates", "SetUpSupportMenu", 0, "SixEmptyUpdates");
  RegisterPrepared("BM_IdleUpdates/currency_and_charges", "SetUpSupportMenu", 0,
                   "IdleCurrencyAndCharges");
  RegisterPrepared("BM_IdleUpdates/two_empty_updates", "SetUpSupportMenu", 0, "TwoEmptyUpdates");
  // The results screen's line-up of five soldiers with badges and two specialists, rebuilt on the
  // loaded scene, against twelve plain cube copies (the bound); frames of the count-up against
  // counted ones (one item is a frame).
  benchmark::RegisterBenchmark(
      "BM_LineUp/ours",
      [](benchmark::State& s) { RunWithCleanup(s, "SetUpResults", "LineUpOnce", "LineUpCleanup"); })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_LineUp/plain_cube_copies",
                               [](benchmark::State& s) {
                                 RunWithCleanup(s, "SetUpResults", "PlainLineUpCopies",
                                                "LineUpCleanup");
                               })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  // The same line-up in plain code on the screen's prefabs, checked first to leave the same
  // copies as ours; the cube copies stay as the bound.
  benchmark::RegisterBenchmark("BM_LineUp/plain_line_up",
                               [](benchmark::State& s) {
                                 RunWithCleanup(s, "CheckPlainLineUp", "PlainLineUp",
                                                "LineUpCleanup");
                               })
      ->Iterations(kCleanedRounds)
      ->Unit(benchmark::kMicrosecond);
  RegisterPreparedFrames("BM_CountUp/counting", "SetUpResults", 0, "CountingFrames");
  RegisterPreparedFrames("BM_CountUp/counted", "SetUpResults", 0, "CountedFrames");
  // 600 counting frames: the longest frame (which holds any collection pause) and the
  // collections run.
  benchmark::RegisterBenchmark(
      "BM_CountUp/longest_of_600_frames",
      [](benchmark::State& s) {
        MonoException* exception = nullptr;
        reinterpret_cast<LongEntry>(Entry("SetUpResults"))(0, &exception);
        int64_t longest = 0;
        for (auto _ : s)
          longest = reinterpret_cast<LongEntry>(Entry("LongestCountingFrame"))(600, &exception);
        if (BenchLoopFailed(s, exception)) return;
        s.counters["longest_frame_ms"] = static_cast<double>(longest) / 1000.0;
        s.counters["collections"] = static_cast<double>(
            reinterpret_cast<LongEntry>(Entry("CountingCollections"))(0, &exception));
      })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_MissionStart/ours",
                               [](benchmark::State& s) { RunHandOver(s, "HandOver"); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark("BM_MissionStart/direct_load_and_wait",
                               [](benchmark::State& s) { RunHandOver(s, "DirectLoad"); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_MISSIONS_BUNDLE, "MissionsBench.dll");
}
