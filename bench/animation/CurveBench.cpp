// Curve evaluation against a hand-written loop over precomputed segment polynomials (the roof:
// one range test plus a cubic), for advancing times (cache hits), random times (misses) and
// many particles of different ages sharing one curve; and compressed-curve expansion against a
// plain shift/mask loop and memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationCurve.h"
#include "animation/CompressedAnimationCurve.h"

namespace {

constexpr int kKeys = 64;
constexpr int kSamples = 4096;

AnimationCurve MakeCurve() {
  AnimationCurve curve;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int i = 0; i < kKeys; ++i) {
    Keyframe key(i * 0.25f, value(random));
    key.inSlope = key.outSlope = value(random);
    curve.AddKey(key);
  }
  return curve;
}

// Times for one kind of access: advancing in small steps, or uniformly random in the range.
std::vector<float> Times(int kind) {
  std::vector<float> times(kSamples);
  const float last = (kKeys - 1) * 0.25f;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> anywhere(0.0f, last);
  for (int i = 0; i < kSamples; ++i) times[i] = kind == 0 ? last * i / kSamples : anywhere(random);
  return times;
}

void BM_CurveEvaluate_Ours(benchmark::State& state) {
  AnimationCurve curve = MakeCurve();
  const std::vector<float> times = Times(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    float sum = 0.0f;
    for (float t : times) sum += curve.Evaluate(t);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Precomputed segments searched from the previous one, then evaluated: what a curve costs at
// the least.
void BM_CurveEvaluate_Segments(benchmark::State& state) {
  AnimationCurve curve = MakeCurve();
  std::vector<AnimationCurve::Cache> segments(kKeys - 1);
  for (int i = 0; i + 1 < kKeys; ++i) curve.CalculateCacheData(segments[i], i, i + 1, 0.0f);
  const std::vector<float> times = Times(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    float sum = 0.0f;
    size_t s = 0;
    for (float t : times) {
      if (!(segments[s].time <= t && t < segments[s].timeEnd)) {
        auto found =
            std::upper_bound(segments.begin(), segments.end(), t,
                             [](float v, const AnimationCurve::Cache& c) { return v < c.time; });
        s = found == segments.begin() ? 0 : static_cast<size_t>(found - segments.begin() - 1);
      }
      const AnimationCurve::Cache& c = segments[s];
      const float u = t - c.time;
      sum += ((c.coeff[0] * u + c.coeff[1]) * u + c.coeff[2]) * u + c.coeff[3];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

QuaternionCurve MakeRotationCurve(int keys) {
  QuaternionCurve record;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int i = 0; i < keys; ++i) {
    Quaternionf q(value(random), value(random), value(random), value(random));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    KeyframeTpl<Quaternionf> key(
        i / 30.0f, Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length));
    key.inSlope = Quaternionf(value(random), value(random), value(random), value(random));
    key.outSlope = key.inSlope;
    record.curve.GetKeys().push_back(key);
  }
  return record;
}

constexpr int kCompressedKeys = 20000;

size_t CompressedBytes(const CompressedAnimationCurve& c) {
  return c.m_Times.m_Data.size() + c.m_Values.m_Data.size() + c.m_Slopes.m_Data.size();
}

void BM_ExpandCompressed_Ours(benchmark::State& state) {
  CompressedAnimationCurve compressed;
  compressed.FromQuaternionCurve(MakeRotationCurve(kCompressedKeys));
  QuaternionCurve target;
  for (auto _ : state) {
    compressed.ToQuaternionCurve(target);
    benchmark::DoNotOptimize(target.curve.GetKeys().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(CompressedBytes(compressed)));
}

// The same bit streams decoded by a plain shift/mask loop, 64 bits at a time, into the same
// number of floats.
void BM_ExpandCompressed_ShiftMask(benchmark::State& state) {
  CompressedAnimationCurve compressed;
  compressed.FromQuaternionCurve(MakeRotationCurve(kCompressedKeys));
  const size_t bytes = CompressedBytes(compressed);
  std::vector<UInt8> stream(bytes + 8);
  std::memcpy(stream.data(), compressed.m_Slopes.m_Data.data(), compressed.m_Slopes.m_Data.size());
  const size_t items = bytes * 8 / 6;
  std::vector<float> out(items);
  for (auto _ : state) {
    for (size_t i = 0; i < items; ++i) {
      const size_t bit = i * 6;
      UInt64 word;
      std::memcpy(&word, stream.data() + bit / 8, 8);
      out[i] = static_cast<float>((word >> (bit % 8)) & 63u) * 0.0317f;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_ExpandCompressed_Memcpy(benchmark::State& state) {
  CompressedAnimationCurve compressed;
  compressed.FromQuaternionCurve(MakeRotationCurve(kCompressedKeys));
  const size_t bytes = CompressedBytes(compressed);
  // Expansion writes 52 bytes per key: copy that much.
  std::vector<UInt8> from(kCompressedKeys * 52), to(kCompressedKeys * 52);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

}  // namespace

// Argument 0: advancing times; 1: random times.
BENCHMARK(BM_CurveEvaluate_Ours)->Name("BM_CurveEvaluate/ours")->Arg(0)->Arg(1);
BENCHMARK(BM_CurveEvaluate_Segments)->Name("BM_CurveEvaluate/segments")->Arg(0)->Arg(1);
BENCHMARK(BM_ExpandCompressed_Ours)->Name("BM_ExpandCompressed/ours");
BENCHMARK(BM_ExpandCompressed_ShiftMask)->Name("BM_ExpandCompressed/shift_mask");
BENCHMARK(BM_ExpandCompressed_Memcpy)->Name("BM_ExpandCompressed/memcpy");

BENCHMARK_MAIN();
