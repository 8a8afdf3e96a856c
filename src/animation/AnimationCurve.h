// AnimationCurve: a keyframed piecewise cubic Hermite curve with a wrap mode on each side and a
// one-segment evaluation cache, so that evaluating at slowly advancing times costs one cubic per
// call. One algorithm serves the float, Vector3 and quaternion forms; a value is handled as its
// float components.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "baseclasses/Transfer.h"
#include "containers/dynamic_array.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

// All components zero (a default Quaternionf is the identity, not zero).
template <class T>
constexpr T ZeroValue() {
  if constexpr (std::is_same_v<T, Quaternionf>)
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
  else
    return T{};
}

// One key: time in seconds, value, and the slopes arriving at and leaving the key (per second).
// Its memory layout is its stored layout (4, 10 or 13 floats), so key arrays move as one block.
template <class T>
struct KeyframeTpl {
  float time = 0.0f;
  T value = ZeroValue<T>();
  T inSlope = ZeroValue<T>();
  T outSlope = ZeroValue<T>();

  KeyframeTpl() = default;
  KeyframeTpl(float keyTime, const T& keyValue) : time(keyTime), value(keyValue) {}

  static constexpr bool kStoredAsRawBlock = true;
  static const char* GetTypeString() { return "Keyframe"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
    transfer.Transfer(inSlope, "inSlope");
    transfer.Transfer(outSlope, "outSlope");
  }
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(KeyframeTpl<float>) == 16 && sizeof(KeyframeTpl<Vector3f>) == 40 &&
                  sizeof(KeyframeTpl<Quaternionf>) == 52,
              "keys are stored as raw memory");

// The curve's own wrap modes (not the script-facing WrapMode).
enum InternalWrapMode { kInternalPingPong = 0, kInternalRepeat = 1, kInternalClamp = 2 };

// t − length·floor(t / length), single precision.
inline float Repeat(float t, float length) { return t - length * std::floor(t / length); }
// Back and forth over [0, length].
inline float PingPong(float t, float length) {
  return length - std::fabs(Repeat(t, length * 2.0f) - length);
}

// Time order of keys and events: a time that is not a number sorts after all others, so that
// sorting stays a strict weak order whatever a file or a script holds.
inline bool EarlierTime(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Script-facing WrapMode values: 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever.
enum WrapMode {
  kWrapDefault = 0,
  kWrapOnce = 1,
  kWrapLoop = 2,
  kWrapPingPong = 4,
  kWrapClampForever = 8
};

// 2 (loop) -> repeat, 4 (ping-pong) -> ping-pong, anything else -> clamp; and back to 2, 4, 8.
int ToInternalWrapMode(int wrapMode);
int FromInternalWrapMode(int internalMode);

template <class T>
class AnimationCurveTpl {
 public:
  typedef KeyframeTpl<T> Key;
  typedef dynamic_array<Key> KeyframeContainer;
  static constexpr int kComponents = static_cast<int>(sizeof(T) / sizeof(float));

  // One cached segment: value(t) = ((coeff[0]·u + coeff[1])·u + coeff[2])·u + coeff[3] with
  // u = t − time, answering time ≤ t < timeEnd.
  struct Cache {
    int index = 0;  // left key of the segment; the next search's starting hint
    float time = __builtin_inff();
    float timeEnd = 0.0f;
    T coeff[4] = {ZeroValue<T>(), ZeroValue<T>(), ZeroValue<T>(), ZeroValue<T>()};
  };

  AnimationCurveTpl() : m_Curve(kMemDynamicArray) {}

  // Value with the wrap modes (float curve only).
  float Evaluate(float time) requires std::is_same_v<T, float>;
  // Value with the wrap modes, without touching the caches (float curve only).
  float EvaluateWithoutCache(float time) const requires std::is_same_v<T, float>;
  float WrapTime(float time) const requires std::is_same_v<T, float>;
  // Value clamped at both ends whatever the wrap modes; zero for a curve without keys. A
  // quaternion comes back as evaluated, not normalised.
  T EvaluateClamp(float time);
  // EvaluateClamp with a hit of its cached segment evaluated in the caller (the same value): the
  // blend loops sample every curve at one time, frame after frame.
  T EvaluateClampCached(float time) {
    if (m_ClampCache.time <= time && time < m_ClampCache.timeEnd)
      return EvaluateSegment(m_ClampCache, time);
    return EvaluateClamp(time);
  }
  // A cache's polynomial at time. The value is built from its components by value: writing them
  // through a pointer into the result and reading it back whole stalls on every call.
  static T EvaluateSegment(const Cache& cache, float time) {
    const float u = time - cache.time;
    const float* c0 = reinterpret_cast<const float*>(&cache.coeff[0]);
    const float* c1 = reinterpret_cast<const float*>(&cache.coeff[1]);
    const float* c2 = reinterpret_cast<const float*>(&cache.coeff[2]);
    const float* c3 = reinterpret_cast<const float*>(&cache.coeff[3]);
    auto component = [&](int c) { return ((c0[c] * u + c1[c]) * u + c2[c]) * u + c3[c]; };
    if constexpr (std::is_same_v<T, float>)
      return component(0);
    else if constexpr (std::is_same_v<T, Vector3f>)
      return Vector3f(component(0), component(1), component(2));
    else
      return Quaternionf(component(0), component(1), component(2), component(3));
  }

  void InvalidateCache();
  // (first key time, last key time); (+inf, −inf) without keys.
  std::pair<float, float> GetRange() const;
  // Segment keys around a time at or after the first key, searched from the hint's index.
  void FindIndex(const Cache& hint, float time, int& lhs, int& rhs) const;
  // Fills a cache for the segment lhs..rhs shifted by timeOffset.
  void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

  // Inserts in time order; its index, or −1 when a key has exactly that time.
  int AddKey(const Key& key);
  // Inserts (time, value) with slopes 0 and smooths it and its neighbours with weight 0.
  int AddKeyAndSmooth(float time, const T& value);
  void RemoveKeys(int first, int last);  // [first, last)
  // Replaces key index by key, keeping time order. Never loses the key: where its new time
  // meets a remaining key it keeps its old time.
  int MoveKey(int index, const Key& key);
  void SmoothTangents(int index, float weight);
  // The segment strictly inside the key range containing time, or −1.
  int FindSegment(float time) const;

  void SetPreInfinity(int wrapMode);  // script-facing WrapMode
  void SetPostInfinity(int wrapMode);
  int GetPreInfinity() const { return FromInternalWrapMode(m_PreInfinity); }
  int GetPostInfinity() const { return FromInternalWrapMode(m_PostInfinity); }
  int GetInternalPreInfinity() const { return m_PreInfinity; }
  int GetInternalPostInfinity() const { return m_PostInfinity; }
  void SetInternalPreInfinity(int mode) {
    m_PreInfinity = mode;
    InvalidateCache();
  }
  void SetInternalPostInfinity(int mode) {
    m_PostInfinity = mode;
    InvalidateCache();
  }

  int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
  const Key& GetKey(int index) const { return m_Curve[static_cast<size_t>(index)]; }
  // The keys as a whole; a caller that changes them calls InvalidateCache.
  KeyframeContainer& GetKeys() { return m_Curve; }
  const KeyframeContainer& GetKeys() const { return m_Curve; }
  // Replaces the keys by a copy, sorted by time, and invalidates the caches.
  void SetKeysSorted(const Key* keys, int count);
  // True when the keys are in ascending time order.
  bool KeysAreSorted() const;

  const Cache& GetCache() const { return m_Cache; }
  const Cache& GetClampCache() const { return m_ClampCache; }

  static const char* GetTypeString() { return "AnimationCurve"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  // Keys read from a file are trusted to be sorted everywhere else; a file whose keys are not
  // is put in order once on reading.
  void SortKeysAfterRead();

  Cache m_Cache;
  Cache m_ClampCache;
  KeyframeContainer m_Curve;
  int m_PreInfinity = kInternalClamp;
  int m_PostInfinity = kInternalClamp;
};

template <class T>
template <class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(2);
  transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
  transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int", kHideInEditorMask);
  transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int", kHideInEditorMask);
  if constexpr (TransferFunction::IsReading()) {
    InvalidateCache();
    SortKeysAfterRead();
  }
}

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
