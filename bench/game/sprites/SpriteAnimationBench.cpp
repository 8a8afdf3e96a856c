// The sprite toolkit's animations on the whole engine. The scheduler's pass: a player frame with
// N running position tweens, position punches or material colour fades ("ours") against one
// behaviour setting the same properties with the same easing call ("direct_loop") and an empty
// frame; the script bytes allocated per frame as a counter. The transform kinds' notification:
// N position tweens on objects with ten children each against childless objects. Transitions:
// starts and stops of 100 transitions of three elements against the three Do calls and stops
// issued directly. Easing: ns per call of the Out curve of each family through its interpolator
// against the same formula compiled here, inlined with the start, change and duration folded in
// ("compiled", a bound), and called through a pointer once per value with them passed in
// ("called", the same work; its sum is checked equal to the toolkit's bit for bit first).
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of SpriteAnimationBench.dll.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);
typedef float (*FloatEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

void* Entry(const char* name) { return BenchEntry(g_Loops, name); }

int64_t Call(const char* name, int value) { return CallBenchLoop<int64_t>(g_Loops, name, value); }

// One player frame per iteration after the setup; bytes allocated by scripts per frame.
void RunFrames(benchmark::State& state, const char* setup, int argument) {
  RunBenchFrames(state, g_Loops, setup, argument, "SetupFamily", 5 << 16);
  state.counters["animations"] = static_cast<double>(state.range(0));
}

// Families: 0 position tweens, 1 position punches, 2 material colour fades; their direct loops
// are 3 (positions) and 4 (colours); 5 is the empty frame.
void RunFamily(benchmark::State& state, int family) {
  RunFrames(state, "SetupFamily", (family << 16) | static_cast<int>(state.range(0)));
}

void BM_PositionOurs(benchmark::State& s) { RunFamily(s, 0); }
void BM_PunchOurs(benchmark::State& s) { RunFamily(s, 1); }
void BM_ColorOurs(benchmark::State& s) { RunFamily(s, 2); }
void BM_PositionDirect(benchmark::State& s) { RunFamily(s, 3); }
void BM_ColorDirect(benchmark::State& s) { RunFamily(s, 4); }
void BM_Empty(benchmark::State& s) { RunFamily(s, 5); }

void BM_WithChildren(benchmark::State& s) {
  RunFrames(s, "SetupWithChildren", static_cast<int>(s.range(0)));
}
void BM_Childless(benchmark::State& s) {
  RunFrames(s, "SetupChildless", static_cast<int>(s.range(0)));
}

// 100 transitions started and stopped per iteration (300 animations).
void RunTransitions(benchmark::State& state, const char* loop) {
  Call("SetupTransitions", 100);
  LongEntry entry = reinterpret_cast<LongEntry>(Entry(loop));
  for (auto _ : state) {
    MonoException* exception = nullptr;
    entry(100, &exception);
    if (exception != nullptr) state.SkipWithError(loop);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  Call("SetupFamily", 5 << 16);
}

void BM_TransitionsOurs(benchmark::State& s) { RunTransitions(s, "StartStopTransitions"); }
void BM_TransitionsDirect(benchmark::State& s) { RunTransitions(s, "StartStopDirect"); }

constexpr int kEaseCalls = 4096;

// The Out curve of each family, as the toolkit computes it: double arithmetic on float inputs,
// the normalised time kept as float.
float Reference(int kind, float t, float b, float c, float d) {
  const double kOvershoot = 1.70158f, kBounce = 7.5625f;
  float u = static_cast<float>(static_cast<double>(t) / d);
  switch (kind) {
    case 2:
      u = static_cast<float>(static_cast<double>(t) / d - 1);
      return static_cast<float>(
          c * (static_cast<double>(u) * u * ((kOvershoot + 1) * u + kOvershoot) + 1) + b);
    case 6:
      if (u < 0.36363637f) return static_cast<float>(c * (kBounce * u * u) + b);
      if (u < 0.72727275f) {
        u = static_cast<float>(u - static_cast<double>(0.54545456f));
        return static_cast<float>(c * (kBounce * u * u + 0.75) + b);
      }
      if (u < 0.90909094f) {
        u = static_cast<float>(u - static_cast<double>(0.8181818f));
        return static_cast<float>(c * (kBounce * u * u + 0.9375) + b);
      }
      u = static_cast<float>(u - static_cast<double>(0.95454544f));
      return static_cast<float>(c * (kBounce * u * u + 0.984375) + b);
    case 10:
      u = static_cast<float>(static_cast<double>(t) / d - 1);
      return static_cast<float>(c * std::sqrt(1 - static_cast<double>(u) * u) + b);
    case 14:
      u = static_cast<float>(static_cast<double>(t) / d - 1);
      return static_cast<float>(c * (static_cast<double>(u) * u * u + 1) + b);
    case 18: {
      if (t == 0 || c == 0) return b;
      if (u == 1) return b + c;
      const double p = d * 0.3f, s = p / 4;
      return static_cast<float>(c * std::pow(2.0, -10.0 * u) *
                                    std::sin((static_cast<double>(u) * d - s) * 6.2831855f / p) +
                                c + b);
    }
    case 22:
      return static_cast<float>(c * (1 - std::pow(2.0, -10.0 * t / d)) + b);
    case 26:
      return static_cast<float>(-static_cast<double>(c) * u * (static_cast<double>(u) - 2) + b);
    case 30:
      u = static_cast<float>(static_cast<double>(t) / d - 1);
      return static_cast<float>(-static_cast<double>(c) * (static_cast<double>(u) * u * u * u - 1) +
                                b);
    case 34:
      u = static_cast<float>(static_cast<double>(t) / d - 1);
      return static_cast<float>(c * (static_cast<double>(u) * u * u * u * u + 1) + b);
    case 38:
      return static_cast<float>(c * std::sin(static_cast<double>(t) / d * 1.5707964f) + b);
    case 41: {
      u = u < 0 ? 0 : (u > 1 ? 1 : u);
      u = static_cast<float>(
          (std::sin(u * 3.1415927f * (0.2f + 2.5f * static_cast<double>(u) * u * u)) *
               std::pow(1 - static_cast<double>(u), 2.2f) +
           u) *
          (1 + 1.2f * (1 - static_cast<double>(u))));
      return static_cast<float>(b + static_cast<double>(c) * u);
    }
    default:
      return static_cast<float>(static_cast<double>(c) * t / d + b);
  }
}

void BM_EaseOurs(benchmark::State& state) {
  FloatEntry entry = reinterpret_cast<FloatEntry>(Entry("Ease"));
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(kind, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kEaseCalls);
}

void BM_EaseCompiled(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kEaseCalls; ++i) {
      float t = i * (1.0f / kEaseCalls);
      benchmark::DoNotOptimize(t);
      sum += Reference(kind, t, 0.5f, 2, 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEaseCalls);
}

// The same curves as the toolkit calls them: one call per value through a pointer, the start,
// change and duration passed in rather than folded into the loop.
typedef float (*CurveFunction)(float t, float b, float c, float d);

template <int kKind>
__attribute__((noinline)) float CalledCurve(float t, float b, float c, float d) {
  return Reference(kKind, t, b, c, d);
}

CurveFunction CalledCurveOf(int kind) {
  switch (kind) {
    case 2:
      return &CalledCurve<2>;
    case 6:
      return &CalledCurve<6>;
    case 10:
      return &CalledCurve<10>;
    case 14:
      return &CalledCurve<14>;
    case 18:
      return &CalledCurve<18>;
    case 22:
      return &CalledCurve<22>;
    case 26:
      return &CalledCurve<26>;
    case 30:
      return &CalledCurve<30>;
    case 34:
      return &CalledCurve<34>;
    case 38:
      return &CalledCurve<38>;
    case 41:
      return &CalledCurve<41>;
    default:
      return &CalledCurve<0>;
  }
}

float CalledSum(CurveFunction curve, float b, float c, float d) {
  float sum = 0;
  for (int i = 0; i < kEaseCalls; ++i) sum += curve(i * (1.0f / kEaseCalls), b, c, d);
  return sum;
}

// Its set-up checks that the sum is the toolkit's bit for bit.
void BM_EaseCalled(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  FloatEntry entry = reinterpret_cast<FloatEntry>(Entry("Ease"));
  MonoException* exception = nullptr;
  const float ours = entry(kind, &exception);
  if (BenchLoopFailed(state, exception)) return;
  CurveFunction curve = CalledCurveOf(kind);
  float b = 0.5f, c = 2, d = 1;
  benchmark::DoNotOptimize(curve);
  const float called = CalledSum(curve, b, c, d);
  if (std::memcmp(&ours, &called, sizeof ours) != 0) {
    state.SkipWithError("the called curve's sum differs from the toolkit's");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(CalledSum(curve, b, c, d));
  }
  state.SetItemsProcessed(state.iterations() * kEaseCalls);
}

void Frames(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
}

void RegisterBenchmarks() {
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass_Position/ours", &BM_PositionOurs));
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass_Position/direct_loop", &BM_PositionDirect));
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass_Punch/ours", &BM_PunchOurs));
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass_Color/ours", &BM_ColorOurs));
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass_Color/direct_loop", &BM_ColorDirect));
  Frames(benchmark::RegisterBenchmark("BM_AnimationPass/empty_frame", &BM_Empty));
  Frames(benchmark::RegisterBenchmark("BM_TransformNotification/ten_children", &BM_WithChildren));
  Frames(benchmark::RegisterBenchmark("BM_TransformNotification/childless", &BM_Childless));
  benchmark::RegisterBenchmark("BM_TransitionStartStop/ours", &BM_TransitionsOurs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TransitionStartStop/direct_do", &BM_TransitionsDirect)
      ->Unit(benchmark::kMicrosecond);
  for (int kind : {0, 2, 6, 10, 14, 18, 22, 26, 30, 34, 38, 41}) {
    benchmark::RegisterBenchmark("BM_AnimationEasing/ours", &BM_EaseOurs)->Arg(kind);
    benchmark::RegisterBenchmark("BM_AnimationEasing/compiled", &BM_EaseCompiled)->Arg(kind);
    benchmark::RegisterBenchmark("BM_AnimationEasing/called", &BM_EaseCalled)->Arg(kind);
  }
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("AnimationBenchLoops", "", "SpriteAnimationBench.dll");
  if (g_Loops == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "SpriteAnimationBench.dll");
}
