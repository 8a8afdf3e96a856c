// The survival level's flow on the whole engine. BM_FlowTagQuery: the tag query of the flow's
// 1 s and 5 s checks with 200 and 2000 objects, half of them tagged ("ours"), against a managed
// loop over a cached array of the same objects comparing tags ("reference"). BM_FlowFrame: a
// frame of the level with a round's waves entering ("ours") against the same level's frame with
// the flow controller switched off ("reference"); the difference is the flow's share of a frame.
// BM_TargetMarkerFrame: the markers' share of a frame of 30 units with shown target rings over
// the ground ("ours": a frame with the markers on less a frame with them off), the frame with the
// markers off and the rings standing still ("without_markers"), the two rays each ring casts per
// frame cast for the 30 from a managed loop ("reference", the engine's floor, a bound), and the
// share the same rings' idle step adds written out in one plain behaviour with the markers off
// ("plain_ring_steps", the same work: checked at set-up to leave the rings, their holders and
// pulses bit for bit as a frame of the markers' own step does). All four are timed in one loop,
// in alternating blocks (see PairedMarkerFrames); a repetition of each is the same 40 rounds.
//
// The engine starts as korva-testhost --bundle starts it on the survival level's copy; in place of
// the NUnit run the benchmarks run, calling the managed loops of FlowBench.dll.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchLoopErrors.h"
#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

int Call(const char* name, int value) { return CallBenchLoop<int>(g_Loops, name, value); }

void RunLoop(benchmark::State& state, const char* loop) {
  Call("SetupTagged", static_cast<int>(state.range(0)));
  RunBenchCalls(state, g_Loops, loop);
}

void RunFrames(benchmark::State& state, const char* setup) {
  Call(setup, 0);
  if (!RunBenchCalls(state, g_Loops, "Frames")) return;
  Call("SetupIdle", 0);
}

typedef int (*IntEntry)(int value, MonoException** exception);

// --- The markers' share, timed in one loop ---
//
// The share is a few hundred microseconds of a 10-20 ms frame, most of which is the present
// waiting on the software rasterizer, and this machine's cores run for stretches of a few hundred
// milliseconds at one speed and then at another. Timed in loops of their own, one after the other,
// ours, the frame without markers, the plain ring steps and the rays met different stretches and
// their ratios went anywhere (below zero, too). So all four sides are timed in one loop of rounds:
// a block of frames with the markers on, one with everything off, one with the plain ring steps on
// (in turns, each round starting with the next side, so that no side always follows the same
// other), and a block of the rays; each block after kMarkerUntimed untimed steps of its side, which
// bring its code and data back after the other sides'. A round's share is its on block's median
// frame less its off block's median, so that a frame the machine stalled in moves neither; the
// n-th repetition of every name covers the same rounds. On a busy machine two frames of one side
// still differ by about a millisecond, so a run's share stays within about 200 us, no closer.
constexpr int kMarkerBlock = 8;
constexpr int kMarkerUntimed = 2;
constexpr int kMarkerRounds = 40;

class PairedMarkerFrames {
 public:
  enum Side { kOn, kOff, kPlain };
  struct Round {
    double frames[3];  // the block medians of each side's frames, seconds
    double rays;
  };

  // Round `index`, timing more rounds when it has not been reached yet; false after marking the
  // benchmark failed.
  bool Reach(benchmark::State& state, size_t index) {
    if (m_Rounds.size() > index) return true;
    if (!m_Failure.empty()) {
      state.SkipWithError(m_Failure.c_str());
      return false;
    }
    if (!m_Ready) SetUp();
    while (m_Rounds.size() <= index) {
      Round round{};
      for (int k = 0; k < 3; ++k) {
        const int side = static_cast<int>((m_Rounds.size() + k) % 3);
        if (!FrameBlock(state, side, &round.frames[side])) return false;
      }
      Switch(false, false);
      if (!Block(state, m_Rays, &round.rays)) return false;
      m_Rounds.push_back(round);
    }
    return true;
  }
  const Round& At(size_t index) const { return m_Rounds[index]; }
  bool PlainAgrees() const { return m_PlainAgrees; }

 private:
  // The thirty marked units, the plain step checked against the markers' own step, all off.
  void SetUp() {
    Call("SetupMarkers", 0);
    m_PlainAgrees = Call("PlainRingsAgree", 0) == 0;
    Call("PlainRingsOn", 0);
    Call("MarkersOn", 0);
    m_Frames = reinterpret_cast<IntEntry>(BenchEntry(g_Loops, "MarkerFrames"));
    m_Rays = reinterpret_cast<IntEntry>(BenchEntry(g_Loops, "MarkerRays"));
    m_Ready = true;
  }

  void Switch(bool markers, bool plain) {
    Call("MarkersOn", markers ? 1 : 0);
    Call("PlainRingsOn", plain ? 1 : 0);
  }

  bool FrameBlock(benchmark::State& state, int side, double* median) {
    Switch(side == kOn, side == kPlain);
    return Block(state, m_Frames, median);
  }

  // kMarkerUntimed calls of `loop`, then the median of kMarkerBlock timed ones.
  bool Block(benchmark::State& state, IntEntry loop, double* median) {
    double seconds[kMarkerBlock];
    for (int i = 0; i < kMarkerUntimed + kMarkerBlock; ++i) {
      MonoException* exception = nullptr;
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(loop(1, &exception));
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (BenchLoopFailed(state, exception)) {
        m_Failure = "the markers' loop raised before";
        return false;
      }
      if (i >= kMarkerUntimed) seconds[i - kMarkerUntimed] = took;
    }
    std::sort(seconds, seconds + kMarkerBlock);
    *median = (seconds[kMarkerBlock / 2 - 1] + seconds[kMarkerBlock / 2]) / 2;
    return true;
  }

  bool m_Ready = false;
  bool m_PlainAgrees = false;
  std::string m_Failure;
  IntEntry m_Frames = nullptr;
  IntEntry m_Rays = nullptr;
  std::vector<Round> m_Rounds;
};

PairedMarkerFrames& MarkerLoop() {
  static PairedMarkerFrames paired;
  return paired;
}

enum class MarkerSide { kShare, kWithout, kRays, kPlainShare };

// Reports one name's figure of the paired loop's rounds, the next ones it has not reported yet.
void ReportMarkers(benchmark::State& state, MarkerSide side) {
  PairedMarkerFrames& paired = MarkerLoop();
  static size_t reported[4] = {};
  size_t& next = reported[static_cast<int>(side)];
  if (side == MarkerSide::kPlainShare && paired.Reach(state, 0) && !paired.PlainAgrees()) {
    state.SkipWithError("the plain ring step does not leave the rings as the markers' step does");
    return;
  }
  for (auto _ : state) {
    if (!paired.Reach(state, next)) return;
    using Paired = PairedMarkerFrames;
    const Paired::Round& round = paired.At(next++);
    // A difference, so it may come out below zero for a round; the mean over the run is the share.
    switch (side) {
      case MarkerSide::kShare:
        state.SetIterationTime(round.frames[Paired::kOn] - round.frames[Paired::kOff]);
        break;
      case MarkerSide::kWithout:
        state.SetIterationTime(round.frames[Paired::kOff]);
        break;
      case MarkerSide::kRays:
        state.SetIterationTime(round.rays);
        break;
      case MarkerSide::kPlainShare:
        state.SetIterationTime(round.frames[Paired::kPlain] - round.frames[Paired::kOff]);
        break;
    }
  }
}

void BM_MarkersOurs(benchmark::State& s) { ReportMarkers(s, MarkerSide::kShare); }
void BM_MarkersWithout(benchmark::State& s) { ReportMarkers(s, MarkerSide::kWithout); }
void BM_MarkersReference(benchmark::State& s) { ReportMarkers(s, MarkerSide::kRays); }
// The same work's share: the rings' idle step written out in one plain behaviour, the markers
// off; checked to leave the rings as the markers' own step does before it is timed.
void BM_MarkersPlain(benchmark::State& s) { ReportMarkers(s, MarkerSide::kPlainShare); }

void BM_TagQueryOurs(benchmark::State& s) { RunLoop(s, "QueryTags"); }
void BM_TagQueryReference(benchmark::State& s) { RunLoop(s, "LoopCached"); }
void BM_FrameOurs(benchmark::State& s) { RunFrames(s, "SetupWaves"); }
void BM_FrameReference(benchmark::State& s) { RunFrames(s, "SetupIdle"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("FlowBenchLoops", "", "FlowBench.dll");
  if (g_Loops == nullptr) return 1;
  for (int count : {200, 2000}) {
    benchmark::RegisterBenchmark("BM_FlowTagQuery/ours", &BM_TagQueryOurs)
        ->Arg(count)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FlowTagQuery/reference", &BM_TagQueryReference)
        ->Arg(count)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_FlowFrame/ours", &BM_FrameOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_FlowFrame/reference", &BM_FrameReference)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/ours", &BM_MarkersOurs)
      ->UseManualTime()
      ->Iterations(kMarkerRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/without_markers", &BM_MarkersWithout)
      ->UseManualTime()
      ->Iterations(kMarkerRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/reference", &BM_MarkersReference)
      ->UseManualTime()
      ->Iterations(kMarkerRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TargetMarkerFrame/plain_ring_steps", &BM_MarkersPlain)
      ->UseManualTime()
      ->Iterations(kMarkerRounds)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SURVIVAL_BUNDLE, "FlowBench.dll");
}
