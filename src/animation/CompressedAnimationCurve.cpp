/*
 * Converts a rotation curve to packed streams and back. The writer stores tick differences, then
 * values, then every in slope, followed by the out slopes only if some key's two slopes differ.
 * The reader first checks that the streams agree, then sums the differences and tells from the
 * slope count whether out slopes are present. Both directions depend on this same layout.
 */
#include "animation/CompressedAnimationCurve.h"

#include <limits>
#include <vector>

#include "animation/AnimationClip.h"

namespace {

// Times are kept in hundredths of a second.
constexpr float kTicksPerSecond = 100.0f;
constexpr double kSecondsPerTick = 0.01;
constexpr int kSlopeBits = 6;

// Truncates, so 0.999 s gives 99 ticks. The negated test also sends NaN to 0, and the upper clamp
// keeps the cast within range, since converting a larger float would be undefined.
UInt32 ToTicks(float seconds) {
  const float ticks = seconds * kTicksPerSecond;
  if (!(ticks > 0.0f)) return 0;
  if (ticks >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<UInt32>(ticks);
}

bool SameSlopes(const Quaternionf& a, const Quaternionf& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

void CompressedAnimationCurve::FromQuaternionCurve(const QuaternionCurve& source) {
  const AnimationCurveQuat::KeyframeContainer& keys = source.curve.GetKeys();
  const int count = static_cast<int>(keys.size());

  // Starting from 0 means only negative times shift the curve: keys at -0.5 and 1 s become ticks 0
  // and 150, while a first key at 2 s stays at 200.
  float base = 0.0f;
  for (int i = 0; i < count; ++i)
    if (keys[i].time < base) base = keys[i].time;
  std::vector<UInt32> deltas(static_cast<size_t>(count));
  UInt32 previous = 0;
  for (int i = 0; i < count; ++i) {
    const UInt32 ticks = ToTicks(keys[i].time - base);
    // Keys at 0.5, 0.75 and 1.25 s have ticks 50, 75 and 125, stored as 50, 25 and 50.
    deltas[i] = ticks - previous;
    previous = ticks;
  }
  m_Times.StoreIntegers(deltas.data(), count);

  std::vector<Quaternionf> values(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) values[i] = keys[i].value;
  m_Values.StoreQuaternions(values.data(), count);

  // One differing key makes the whole curve store out slopes, because the reader can only
  // distinguish 4 from 8 floats per key.
  bool sameSlopes = true;
  for (int i = 0; i < count && sameSlopes; ++i)
    sameSlopes = SameSlopes(keys[i].inSlope, keys[i].outSlope);
  std::vector<float> slopes;
  slopes.reserve(static_cast<size_t>(count) * (sameSlopes ? 4 : 8));
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c) slopes.push_back(keys[i].inSlope[c]);
  if (!sameSlopes)
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < 4; ++c) slopes.push_back(keys[i].outSlope[c]);
  m_Slopes.StoreFloats(slopes.data(), 1, 4, static_cast<int>(slopes.size()), kSlopeBits);

  m_PreInfinity = source.curve.GetInternalPreInfinity();
  m_PostInfinity = source.curve.GetInternalPostInfinity();
  m_Path = source.path;
}

bool CompressedAnimationCurve::ToQuaternionCurve(QuaternionCurve& target) const {
  AnimationCurveQuat::KeyframeContainer& keys = target.curve.GetKeys();
  target.path = m_Path;
  const UInt64 count = m_Times.m_NumItems;
  // Every count is checked against the others and against the bytes present before anything
  // is decoded: the value array bounds the key count, so no count can ask for more memory than
  // the record itself carries.
  const bool consistent = m_Times.IsConsistent() && m_Values.IsConsistent() &&
                          m_Slopes.IsConsistent() && m_Values.m_NumItems == count &&
                          (m_Slopes.m_NumItems == 4 * count || m_Slopes.m_NumItems == 8 * count);
  if (!consistent) {
    // A rejected record still leaves the target with the path and wrap modes, but no keys from
    // before.
    keys.clear();
    target.curve.SetInternalPreInfinity(m_PreInfinity);
    target.curve.SetInternalPostInfinity(m_PostInfinity);
    return false;
  }

  std::vector<UInt32> deltas(static_cast<size_t>(count));
  m_Times.LoadIntegers(deltas.data());
  keys.resize_initialized(static_cast<size_t>(count));
  // Adding whole ticks keeps rounding errors from building up along the curve; only the finished
  // sum becomes seconds.
  UInt32 sum = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += deltas[i];
    keys[i].time = static_cast<float>(static_cast<double>(sum) * kSecondsPerTick);
  }

  const bool separateOut = m_Slopes.m_NumItems == 8 * count;
  if (count == 0) {
    // nothing to decode
  } else if (count <= static_cast<UInt64>(std::numeric_limits<int>::max() / 8)) {
    // Decoded straight into the keys, each stream with the keys' stride.
    typedef AnimationCurveQuat::Key Key;
    m_Values.LoadQuaternions(&keys[0].value, sizeof(Key));
    const int chunks = static_cast<int>(count);
    // A chunk is one key's four components. Out slopes follow all in slopes, so with three keys
    // they begin at item 12.
    m_Slopes.LoadFloats(&keys[0].inSlope.x, 4, sizeof(Key), 0, chunks);
    if (separateOut)
      m_Slopes.LoadFloats(&keys[0].outSlope.x, 4, sizeof(Key), 4 * chunks, chunks);
    else
      for (size_t i = 0; i < count; ++i) keys[i].outSlope = keys[i].inSlope;
  } else {
    // Counts whose slope total would overflow the int arguments above go through temporary arrays
    // instead.
    std::vector<Quaternionf> values(static_cast<size_t>(count));
    m_Values.LoadQuaternions(values.data());
    for (size_t i = 0; i < count; ++i) keys[i].value = values[i];
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Slopes.LoadFloats(slopes.data(), 1, 4, 0, -1);
    for (size_t i = 0; i < count; ++i) {
      for (int c = 0; c < 4; ++c) {
        keys[i].inSlope[c] = slopes[4 * i + c];
        keys[i].outSlope[c] = separateOut ? slopes[4 * count + 4 * i + c] : slopes[4 * i + c];
      }
    }
  }
  target.curve.SetInternalPreInfinity(m_PreInfinity);
  target.curve.SetInternalPostInfinity(m_PostInfinity);
  return true;
}
