// Tweens on the whole engine. The update loop: one frame with N value-float tweens that report
// every step by message ("ours") against one behaviour easing N floats with a direct delegate
// call ("delegate_loop", a bound: no objects, no messages), against one behaviour easing them
// with the tweens' curve and sending each by message to the receiver on its own object
// ("message_loop", the same work; its values are checked equal to the tweens' first), and a
// frame with no script work ("empty_frame"); counters give the script bytes allocated per frame.
// Bursts: n tweens of equal length attached together and run until all have finished, and
// Stop("move") over n tweens, per tween. The registry alone: the tables put in newest first and
// taken out oldest first against a dictionary keyed by id. Easing: ns per call of each curve
// against plain Math.Pow, Math.Sin and a polynomial. Paths: a point of the path object against a
// loop over cubic coefficients computed once (and PointOnCurve, which rebuilds its control
// points), the curve length over 2 to 1,000 points with its bytes, and the solid texture at three
// screen sizes against a Color32 fill and an upload of the same size, with the managed bytes of
// each.
//
// The engine starts as korva-testhost --no-bundle starts it; in place of the NUnit run the
// benchmarks run, calling the managed loops of TweenBench.dll.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "ManagedBenchHost.h"

namespace {

typedef int64_t (*LongEntry)(int value, MonoException** exception);
typedef float (*FloatEntry)(int value, MonoException** exception);

MonoClass* g_Loops = nullptr;

void* Entry(const char* name) { return BenchEntry(g_Loops, name); }

template <typename Result>
Result Call(const char* name, int value) {
  return CallBenchLoop<Result>(g_Loops, name, value);
}

void RunFrames(benchmark::State& state, const char* setup) {
  const int count = static_cast<int>(state.range(0));
  RunBenchFrames(state, g_Loops, setup, count, "SetupEmpty");
  state.counters["tweens"] = count;
}

void BM_UpdateOurs(benchmark::State& s) { RunFrames(s, "SetupValueTweens"); }
void BM_UpdateDelegate(benchmark::State& s) { RunFrames(s, "SetupReference"); }
void BM_UpdateEmpty(benchmark::State& s) { RunFrames(s, "SetupEmpty"); }

// The same work by hand: the check first that it sends every receiver what the tweens send.
void BM_UpdateMessages(benchmark::State& state) {
  if (Call<int64_t>("CheckMessageReference", 50) != 1) {
    state.SkipWithError("the message loop sends other values than the tweens");
    return;
  }
  RunFrames(state, "SetupMessageReference");
}

void BM_Burst(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Call<int>("SetupHosts", count);
  int64_t frames = 0;
  for (auto _ : state) frames += Call<int64_t>("Burst", count);
  state.counters["frames"] = static_cast<double>(frames) / state.iterations();
  state.SetItemsProcessed(state.iterations() * count);
  Call<int>("SetupEmpty", 0);
}

void BM_StopByKind(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Call<int>("SetupHosts", count);
  for (auto _ : state)
    if (Call<int64_t>("StopByKind", count) != 0) state.SkipWithError("tweens left after the stop");
  state.SetItemsProcessed(state.iterations() * count);
  Call<int>("SetupEmpty", 0);
}

void RunRegistry(benchmark::State& state, const char* loop) {
  const int count = static_cast<int>(state.range(0));
  LongEntry entry = reinterpret_cast<LongEntry>(Entry(loop));
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(count, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_RegistryOurs(benchmark::State& s) { RunRegistry(s, "RegistryTables"); }
void BM_RegistryDictionary(benchmark::State& s) { RunRegistry(s, "RegistryDictionary"); }

constexpr int kEaseCalls = 4096;

void RunEase(benchmark::State& state, const char* loop, int kind) {
  FloatEntry entry = reinterpret_cast<FloatEntry>(Entry(loop));
  for (auto _ : state) {
    MonoException* exception = nullptr;
    benchmark::DoNotOptimize(entry(kind, &exception));
    if (BenchLoopFailed(state, exception)) return;
  }
  state.SetItemsProcessed(state.iterations() * kEaseCalls);
}

void BM_Ease(benchmark::State& s) { RunEase(s, "Ease", static_cast<int>(s.range(0))); }
void BM_MathPow(benchmark::State& s) { RunEase(s, "MathPow", 0); }
void BM_MathSin(benchmark::State& s) { RunEase(s, "MathSin", 0); }
void BM_Polynomial(benchmark::State& s) { RunEase(s, "Polynomial", 0); }

void BM_PathPointAt(benchmark::State& s) { RunEase(s, "PathPointAt", 0); }
void BM_PathPointOnCurve(benchmark::State& s) { RunEase(s, "PathPointOnCurve", 0); }
void BM_PathCoefficients(benchmark::State& s) { RunEase(s, "PathCoefficients", 0); }

void BM_CurveLength(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  int64_t result = 0;
  for (auto _ : state) result = Call<int64_t>("CurveLength", count);
  state.counters["bytes_per_call"] = static_cast<double>(result >> 32);
  state.counters["points"] = count;
}

void RunSolid(benchmark::State& state, const char* loop) {
  static const int kPixels[] = {480 * 320, 1024 * 768, 2048 * 1536};
  const int size = static_cast<int>(state.range(0));
  int64_t bytes = 0;
  for (auto _ : state) bytes = Call<int64_t>(loop, size);
  state.counters["managed_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_pixel"] = static_cast<double>(bytes) / kPixels[size];
}

void BM_SolidOurs(benchmark::State& s) { RunSolid(s, "SolidTexture"); }
void BM_SolidReference(benchmark::State& s) { RunSolid(s, "SolidTextureReference"); }

void BM_MoveTo(benchmark::State& s) { RunFrames(s, "SetupMoveTo"); }
void BM_MoveReference(benchmark::State& s) { RunFrames(s, "SetupMoveReference"); }
void BM_MoveBy(benchmark::State& s) { RunFrames(s, "SetupMoveBy"); }
void BM_RotateTo(benchmark::State& s) { RunFrames(s, "SetupRotateTo"); }
void BM_Shake(benchmark::State& s) { RunFrames(s, "SetupShake"); }
void BM_ColorRenderer(benchmark::State& s) { RunFrames(s, "SetupColor"); }

void RunPathStarts(benchmark::State& state, const char* loop) {
  Call<int>("SetupHosts", 100);
  const int points = static_cast<int>(state.range(0));
  for (auto _ : state) Call<int64_t>(loop, points);
  state.SetItemsProcessed(state.iterations() * 100);
  Call<int>("SetupEmpty", 0);
}

void BM_PathStarts(benchmark::State& s) { RunPathStarts(s, "PathStartsWithSpeed"); }
void BM_PathStartsWithoutSpeed(benchmark::State& s) { RunPathStarts(s, "PathStartsWithoutSpeed"); }

// The starts without the speed rule and the rule's length by a plain loop: the same work, the
// loop's duration checked against a start's with the rule first.
void BM_PathStartsPlainLength(benchmark::State& state) {
  Call<int>("SetupHosts", 100);
  if (Call<int64_t>("CheckPlainLength", static_cast<int>(state.range(0))) != 1) {
    state.SkipWithError("the plain loop's duration differs from the speed rule's");
    return;
  }
  Call<int>("SetupEmpty", 0);
  RunPathStarts(state, "PathStartsPlainLength");
}

void BM_MoveLooking(benchmark::State& s) { RunFrames(s, "SetupMoveLooking"); }

MonoClass* g_Follow = nullptr;

// kCalls = 1,000 calls (or 100 starts) per iteration of a TweenBenchFollow loop; its bytes.
void RunFollow(benchmark::State& state, const char* loop, int calls) {
  auto entry = reinterpret_cast<LongEntry>(BenchEntry(g_Follow, loop));
  int64_t bytes = 0;
  for (auto _ : state) {
    MonoException* exception = nullptr;
    bytes = entry(0, &exception);
    if (exception != nullptr) state.SkipWithError(loop);
  }
  state.counters["bytes_per_call"] = static_cast<double>(bytes) / calls;
  state.SetItemsProcessed(state.iterations() * calls);
}

void BM_FollowRotation(benchmark::State& s) { RunFollow(s, "FollowRotation", 1000); }
void BM_FollowDirect(benchmark::State& s) { RunFollow(s, "DirectSmoothDamp", 1000); }

void RunStarts(benchmark::State& state, const char* loop) {
  Call<int>("SetupHosts", 100);
  RunFollow(state, loop, 100);
  Call<int>("SetupEmpty", 0);
}

void BM_StartPositionTo(benchmark::State& s) { RunStarts(s, "StartPositionTo"); }
void BM_StartPositionFromPath(benchmark::State& s) { RunStarts(s, "StartPositionFromPath"); }
void BM_StartRotationShake(benchmark::State& s) { RunStarts(s, "StartRotationShake"); }
void BM_StartAttach(benchmark::State& s) { RunStarts(s, "StartAttachOnly"); }

// A frame-timed benchmark over the given counts, each run for at least 0.3 s.
void Timed(benchmark::internal::Benchmark* benchmark, std::initializer_list<int64_t> counts) {
  for (int64_t count : counts) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

void RegisterBenchmarks() {
  const std::pair<const char*, void (*)(benchmark::State&)> updates[] = {
      {"BM_TweenUpdate/ours", &BM_UpdateOurs},
      {"BM_TweenUpdate/delegate_loop", &BM_UpdateDelegate},
      {"BM_TweenUpdate/message_loop", &BM_UpdateMessages},
      {"BM_TweenUpdate/empty_frame", &BM_UpdateEmpty},
  };
  for (const auto& update : updates)
    Timed(benchmark::RegisterBenchmark(update.first, update.second), {10, 100, 1000, 5000});
  Timed(benchmark::RegisterBenchmark("BM_TweenBurst/ours", &BM_Burst), {100, 1000, 10000});
  Timed(benchmark::RegisterBenchmark("BM_TweenStopByKind/ours", &BM_StopByKind),
        {100, 1000, 10000});
  benchmark::RegisterBenchmark("BM_TweenRegistry/ours", &BM_RegistryOurs)
      ->Arg(100)
      ->Arg(1000)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_TweenRegistry/dictionary", &BM_RegistryDictionary)
      ->Arg(100)
      ->Arg(1000)
      ->Arg(10000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Easing/ours", &BM_Ease)->DenseRange(0, 31);
  benchmark::RegisterBenchmark("BM_Easing/math_pow", &BM_MathPow);
  benchmark::RegisterBenchmark("BM_Easing/math_sin", &BM_MathSin);
  benchmark::RegisterBenchmark("BM_Easing/polynomial", &BM_Polynomial);
  // One frame with N transform or colour tweens stepping; move-to against a hand-written loop
  // easing N transforms.
  const std::pair<const char*, void (*)(benchmark::State&)> kinds[] = {
      {"BM_MoveTo/ours", &BM_MoveTo},       {"BM_MoveTo/hand_loop", &BM_MoveReference},
      {"BM_MoveBy/ours", &BM_MoveBy},       {"BM_RotateTo/ours", &BM_RotateTo},
      {"BM_ShakePosition/ours", &BM_Shake}, {"BM_ColorRenderer/ours", &BM_ColorRenderer},
  };
  for (const auto& kind : kinds)
    Timed(benchmark::RegisterBenchmark(kind.first, kind.second), {10, 100, 1000, 5000});
  // Move-to tweens facing a look point (the look follow every frame) against the same without.
  Timed(benchmark::RegisterBenchmark("BM_LookFollow/ours", &BM_MoveLooking), {10, 100, 1000});
  Timed(benchmark::RegisterBenchmark("BM_LookFollow/without_lookat", &BM_MoveTo), {10, 100, 1000});
  // The camera's follow call against a damped angle written straight to the transform.
  benchmark::RegisterBenchmark("BM_FollowRotation/ours", &BM_FollowRotation)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_FollowRotation/direct_smoothdamp", &BM_FollowDirect)
      ->Unit(benchmark::kMicrosecond);
  // Starts of entry points, each against Attach of a prepared table.
  for (const auto& start : {std::make_pair("BM_StartPositionTo", &BM_StartPositionTo),
                            std::make_pair("BM_StartPositionFromPath", &BM_StartPositionFromPath),
                            std::make_pair("BM_StartRotationShake", &BM_StartRotationShake)}) {
    benchmark::RegisterBenchmark((std::string(start.first) + "/ours").c_str(), start.second)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(start.first) + "/attach_only").c_str(),
                                 &BM_StartAttach)
        ->Unit(benchmark::kMicrosecond);
  }
  // Starts of path moves over 10 and 1,000 points, with the speed rule, without it (a bound), and
  // without it plus the rule's length by a plain loop (the same work).
  benchmark::RegisterBenchmark("BM_PathStart/ours", &BM_PathStarts)
      ->Arg(10)
      ->Arg(1000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PathStart/no_speed", &BM_PathStartsWithoutSpeed)
      ->Arg(10)
      ->Arg(1000)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_PathStart/no_speed_plain_length", &BM_PathStartsPlainLength)
      ->Arg(10)
      ->Arg(1000)
      ->Unit(benchmark::kMicrosecond);
  // A point of a 10-point path per call, kEaseCalls calls.
  benchmark::RegisterBenchmark("BM_CurvePoint/ours", &BM_PathPointAt);
  benchmark::RegisterBenchmark("BM_CurvePoint/coefficients", &BM_PathCoefficients);
  benchmark::RegisterBenchmark("BM_CurvePoint/point_on_curve", &BM_PathPointOnCurve);
  benchmark::RegisterBenchmark("BM_CurveLength/ours", &BM_CurveLength)
      ->Arg(2)
      ->Arg(10)
      ->Arg(100)
      ->Arg(1000)
      ->Unit(benchmark::kMicrosecond);
  // 480 x 320, 1024 x 768, 2048 x 1536.
  benchmark::RegisterBenchmark("BM_SolidTexture/ours", &BM_SolidOurs)
      ->DenseRange(0, 2)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SolidTexture/color32_fill", &BM_SolidReference)
      ->DenseRange(0, 2)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("TweenBenchLoops", "", "TweenBench.dll");
  if (g_Loops == nullptr) return 1;
  g_Follow = FindBenchLoops("TweenBenchFollow", "", "TweenBench.dll");
  if (g_Follow == nullptr) return 1;
  RegisterBenchmarks();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchWithoutBundle(argc, argv, "TweenBench.dll");
}
