/*
 * Evaluates and edits keyframe curves. An evaluation first tries a cached segment; on a miss it
 * finds the keys around the time, turns them into cubic coefficients and usually stores those, so
 * a nearby time next needs only the polynomial. Wrapped and clamped evaluation have separate
 * caches, so using both on one curve does not make them evict each other. Searching relies on keys
 * in time order, and a change to keys or wrap modes must invalidate the caches or an old segment
 * goes on answering. Evaluating through a cache writes to the curve, so threads sharing one need
 * locking or EvaluateWithoutCache, which only reads.
 */
#include "animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCurveInfinity = __builtin_inff();
// A segment is never shorter than this when its coefficients are computed, so that a segment
// from a key to itself, or between two keys at one time, keeps finite coefficients.
constexpr float kMinimumSegmentLength = 0.0001f;
// Keys this close in time count as the same time when a key is moved.
constexpr float kMoveKeyProximity = 0.00001f;
// A clamped constant segment before the first key reaches this many seconds back.
constexpr float kClampSegmentReach = 1000.0f;

// Views a value as consecutive floats, which lets one loop over kComponents serve all three value
// types. It relies on the type holding nothing but floats.
template <class T>
float* Components(T& value) {
  return reinterpret_cast<float*>(&value);
}
template <class T>
const float* Components(const T& value) {
  return reinterpret_cast<const float*>(&value);
}

template <class Key>
bool EarlierKey(const Key& a, const Key& b) {
  return EarlierTime(a.time, b.time);
}

// Gives 0 for a divisor of 0.00001 or less in size, so keys that almost coincide yield a flat
// slope instead of a huge one.
float SafeDivide(float a, float b) { return std::fabs(b) > kMoveKeyProximity ? a / b : 0.0f; }

template <class T>
bool CacheAnswers(const typename AnimationCurveTpl<T>::Cache& cache, float t) {
  // The end is exclusive: a time exactly on the right key belongs to the next segment.
  return cache.time <= t && t < cache.timeEnd;  // false for NaN
}

template <class T>
T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float t) {
  return AnimationCurveTpl<T>::EvaluateSegment(cache, t);
}

// A constant segment holding value over [from, to).
template <class T>
void SetConstantCache(typename AnimationCurveTpl<T>::Cache& cache, float from, float to,
                      const T& value) {
  // The index is left alone, so the next key search still starts from the last real segment.
  cache.time = from;
  cache.timeEnd = to;
  cache.coeff[0] = ZeroValue<T>();
  cache.coeff[1] = ZeroValue<T>();
  cache.coeff[2] = ZeroValue<T>();
  cache.coeff[3] = value;
}

// Here u runs from 0 to 1 over the segment, and the slopes m0 and m1 must already be multiplied by
// the segment's length. With p0 = 0, p1 = 1 and flat slopes, u = 0.5 gives 0.5.
float HermiteInterpolate(float u, float p0, float m0, float m1, float p1) {
  const float u2 = u * u;
  const float u3 = u2 * u;
  return p0 * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) + m1 * (u3 - u2) +
         p1 * (-2.0f * u3 + 3.0f * u2);
}

}  // namespace

int ToInternalWrapMode(int wrapMode) {
  if (wrapMode == kWrapLoop) return kInternalRepeat;
  if (wrapMode == kWrapPingPong) return kInternalPingPong;
  return kInternalClamp;
}

// The round trip is lossy: once (1) and default (0) are both stored as clamp and come back as 8.
int FromInternalWrapMode(int internalMode) {
  if (internalMode == kInternalRepeat) return kWrapLoop;
  if (internalMode == kInternalPingPong) return kWrapPingPong;
  return kWrapClampForever;
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache() {
  // An infinite start makes the range test fail for every time, so timeEnd and the coefficients
  // can stay as they are. Index 0 is merely a harmless starting hint.
  m_Cache.index = 0;
  m_Cache.time = kCurveInfinity;
  m_ClampCache.index = 0;
  m_ClampCache.time = kCurveInfinity;
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const {
  if (m_Curve.empty()) return {kCurveInfinity, -kCurveInfinity};
  return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

template <class T>
void AnimationCurveTpl<T>::FindIndex(const Cache& hint, float t, int& lhs, int& rhs) const {
  // Looks a few keys either side of the hint before falling back to a binary search, which suits
  // times that advance slowly. With keys at 0, 1, 2, 3, hint 0 and time 1.5, the key at 2 is the
  // first later one, so the result is lhs 1, rhs 2. The curve must have at least one key.
  const int n = GetKeyCount();
  const int i = hint.index;
  if (i != -1 && i >= 0 && i < n) {
    if (m_Curve[i].time < t) {
      for (int j = i + 1; j <= i + 3; ++j) {
        if (j < n && t < m_Curve[j].time) {
          lhs = j - 1;
          rhs = j;
          return;
        }
      }
    } else {
      for (int k = i; k >= i - 2; --k) {
        if (k >= 0 && t >= m_Curve[k].time) {
          lhs = k;
          // At the last key there is no right neighbour, so both indices name that key.
          rhs = std::min(k + 1, n - 1);
          return;
        }
      }
    }
  }
  const Key* begin = m_Curve.begin();
  // Finds the first key strictly later than t, so a time exactly on a key starts the segment at
  // that key. With keys at 0, 1, 2 and time 1 the result is lhs 1, rhs 2.
  const Key* upper =
      std::upper_bound(begin, m_Curve.end(), t, [](float v, const Key& k) { return v < k.time; });
  const int p = static_cast<int>(upper - begin);
  lhs = p - 1;
  rhs = std::min(p, n - 1);
  if (lhs < 0) lhs = 0;  // a time before the first key: callers do not pass one, but stay inside
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs,
                                              float timeOffset) const {
  const Key& left = m_Curve[lhs];
  const Key& right = m_Curve[rhs];
  cache.index = lhs;
  // The offset moves the segment in time without changing its shape, which lets a repeated cycle
  // reuse the keys of the first one.
  cache.time = left.time + timeOffset;
  cache.timeEnd = right.time + timeOffset;
  float dx = right.time - left.time;
  if (dx < kMinimumSegmentLength) dx = kMinimumSegmentLength;
  const float dx2 = dx * dx;
  const float* p0 = Components(left.value);
  const float* p1 = Components(right.value);
  const float* m1s = Components(left.outSlope);
  const float* m2s = Components(right.inSlope);
  float* c0 = Components(cache.coeff[0]);
  float* c1 = Components(cache.coeff[1]);
  float* c2 = Components(cache.coeff[2]);
  float* c3 = Components(cache.coeff[3]);
  bool anyStepped = false;
  bool stepped[kComponents];
  for (int c = 0; c < kComponents; ++c) {
    const float dy = p1[c] - p0[c];
    const float m1 = m1s[c];
    const float m2 = m2s[c];
    // These coefficients take seconds since the left key, not a 0 to 1 fraction. For values 0 to 1
    // over 2 seconds with flat slopes they are -0.25, 0.75, 0, 0, and at u = 2 that gives -2 + 3 =
    // 1.
    c0[c] = (dx * m1 + dx * m2 - 2.0f * dy) / dx2 / dx;
    c1[c] = (3.0f * dy - 2.0f * dx * m1 - dx * m2) / dx2;
    c2[c] = m1;
    c3[c] = p0[c];
    // An infinite slope on either side marks a step that holds the left value. Its cubic terms
    // would not be finite, so they are replaced below.
    stepped[c] = m1 == kCurveInfinity || m2 == kCurveInfinity;
    anyStepped = anyStepped || stepped[c];
  }
  if (!anyStepped) return;
  // A quaternion holds all four components together; other values step per component.
  const bool allStepped = std::is_same_v<T, Quaternionf>;
  for (int c = 0; c < kComponents; ++c) {
    if (allStepped || stepped[c]) {
      c0[c] = 0.0f;
      c1[c] = 0.0f;
      c2[c] = 0.0f;
      c3[c] = p0[c];
    }
  }
}

template <class T>
float AnimationCurveTpl<T>::Evaluate(float t) requires std::is_same_v<T, float> {
  // Nothing else is checked on a hit, which is why each change to the curve has to invalidate the
  // cache.
  if (CacheAnswers<T>(m_Cache, t)) return EvaluateCache<T>(m_Cache, t);
  const int n = GetKeyCount();
  if (n == 0) return 0.0f;
  if (n == 1) return m_Curve[0].value;
  const float first = m_Curve[0].time;
  const float last = m_Curve[n - 1].time;
  if (t >= last && m_PostInfinity == kInternalClamp) {
    // One segment covers all later times, so a finished animation keeps hitting the cache.
    SetConstantCache<T>(m_Cache, last, kCurveInfinity, m_Curve[n - 1].value);
    return m_Curve[n - 1].value;
  }
  if (t < first && m_PreInfinity == kInternalClamp) {
    // Reaches back from the requested time, not from the first key. With the first key at 2 and t
    // = 1 it covers -999 up to 2.
    SetConstantCache<T>(m_Cache, t - kClampSegmentReach, first, m_Curve[0].value);
    return m_Curve[0].value;
  }
  int lhs = 0;
  int rhs = 0;
  if (first <= t && t < last) {
    FindIndex(m_Cache, t, lhs, rhs);
    CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    return EvaluateCache<T>(m_Cache, t);
  }
  const int mode = t >= last ? m_PostInfinity : m_PreInfinity;
  if (mode == kInternalRepeat) {
    // Maps the time into the key range and caches the segment shifted to where t lies. With keys
    // at 0 and 2 and t = 5, wrapped is 1 and offset is 4, so the cached segment covers 4 to 6 and
    // later times in that cycle hit it.
    const float wrapped = first + Repeat(t - first, last - first);
    const float offset = t - wrapped;
    FindIndex(m_Cache, wrapped, lhs, rhs);
    CalculateCacheData(m_Cache, lhs, rhs, offset);
    return EvaluateCache<T>(m_Cache, t);
  }
  // Ping-pong is not cached: its returning half runs a segment backwards, which a shift in time
  // cannot express.
  return EvaluateWithoutCache(t);  // NaN ends here too: no range test holds for it
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const requires std::is_same_v<T, float> {
  // Needs at least one key. Times from the first to the last key, both included, come back
  // unchanged.
  const float first = m_Curve[0].time;
  const float last = m_Curve[m_Curve.size() - 1].time;
  int mode;
  if (t < first)
    mode = m_PreInfinity;
  else if (t > last)
    mode = m_PostInfinity;
  else
    return t;
  if (mode == kInternalClamp) return t < first ? first : last;
  // With keys from 0 to 2, t = 3 maps to 2 - |3 - 2| = 1, on the way back.
  if (mode == kInternalPingPong) return first + PingPong(t - first, last - first);
  return first + Repeat(t - first, last - first);
}

template <class T>
float AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const requires std::is_same_v<T, float> {
  const int n = GetKeyCount();
  if (n == 0) return 0.0f;
  if (n == 1) return m_Curve[0].value;
  const float w = WrapTime(t);
  int lhs = 0;
  int rhs = 0;
  // The cache serves only as a search hint here and is not written.
  FindIndex(m_Cache, w, lhs, rhs);
  const Key& left = m_Curve[lhs];
  const Key& right = m_Curve[rhs];
  const float dx = right.time - left.time;
  // Reached when the wrapped time is the last key's, where both indices name the same key; it also
  // avoids dividing by zero.
  if (dx == 0.0f) return left.value;
  if (left.outSlope == kCurveInfinity || right.inSlope == kCurveInfinity) return left.value;
  const float u = (w - left.time) / dx;
  // The slopes are per second, so they are scaled by the segment's length to match the 0 to 1
  // parameter.
  return HermiteInterpolate(u, left.value, dx * left.outSlope, dx * right.inSlope, right.value);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) {
  if (CacheAnswers<T>(m_ClampCache, t)) return EvaluateCache<T>(m_ClampCache, t);
  const int n = GetKeyCount();
  if (n == 0) return ZeroValue<T>();
  const float first = m_Curve[0].time;
  const float last = m_Curve[n - 1].time;
  // A time equal to the last key falls through to the search, which returns that key twice. The
  // minimum segment length keeps its coefficients finite, and at u = 0 they give the key's value.
  if (t > last) {
    SetConstantCache<T>(m_ClampCache, last, kCurveInfinity, m_Curve[n - 1].value);
  } else if (t < first) {
    SetConstantCache<T>(m_ClampCache, t - kClampSegmentReach, first, m_Curve[0].value);
  } else {
    int lhs = 0;
    int rhs = 0;
    FindIndex(m_ClampCache, t, lhs, rhs);
    CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
  }
  return EvaluateCache<T>(m_ClampCache, t);
}

// The caches are dropped even when the key is refused. With keys at 0, 1, 2, a key at 1.5 goes in
// at index 2.
template <class T>
int AnimationCurveTpl<T>::AddKey(const Key& key) {
  InvalidateCache();
  Key* begin = m_Curve.begin();
  Key* lower = std::lower_bound(begin, m_Curve.end(), key.time,
                                [](const Key& k, float v) { return k.time < v; });
  if (lower != m_Curve.end() && lower->time == key.time) return -1;
  const size_t index = static_cast<size_t>(lower - begin);
  m_Curve.insert(m_Curve.begin() + index, key);
  return static_cast<int>(index);
}

template <class T>
int AnimationCurveTpl<T>::AddKeyAndSmooth(float time, const T& value) {
  const int r = AddKey(Key(time, value));
  if (r == -1) return -1;
  // The neighbours' slopes depended on the keys beside them, which have just changed. Smoothing
  // overwrites both slopes of each neighbour, including any set by hand.
  if (r > 0) SmoothTangents(r - 1, 0.0f);
  SmoothTangents(r, 0.0f);
  if (r + 1 < GetKeyCount()) SmoothTangents(r + 1, 0.0f);
  return r;
}

// The bounds are not checked here; the caller must pass 0 <= first <= last <= key count.
template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last) {
  InvalidateCache();
  m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float weight) {
  const int n = GetKeyCount();
  // A single key has no neighbour to take a slope from, so its slopes stay as they were.
  if (n < 2) return;
  Key& key = m_Curve[index];
  T slope = ZeroValue<T>();
  float* s = Components(slope);
  if (index == 0 || index == n - 1) {
    // The end slopes are plain quotients; two keys at one time (possible through a script's
    // SetKeys) give a flat end instead of an infinite or undefined one.
    const Key& a = index == 0 ? m_Curve[0] : m_Curve[n - 2];
    const Key& b = index == 0 ? m_Curve[1] : m_Curve[n - 1];
    for (int c = 0; c < kComponents; ++c)
      s[c] = SafeDivide(Components(b.value)[c] - Components(a.value)[c], b.time - a.time);
  } else {
    const Key& prev = m_Curve[index - 1];
    const Key& next = m_Curve[index + 1];
    for (int c = 0; c < kComponents; ++c) {
      const float v = Components(key.value)[c];
      const float s1 = SafeDivide(v - Components(prev.value)[c], key.time - prev.time);
      const float s2 = SafeDivide(Components(next.value)[c] - v, next.time - key.time);
      // The weight shifts between the two sides: 0 averages them, 1 takes only the slope from the
      // previous key, -1 only the one to the next. With slopes of 2 before and 0 after, weight 0
      // gives 1.
      s[c] = s1 * (1.0f + weight) * 0.5f + s2 * (1.0f - weight) * 0.5f;
    }
  }
  key.inSlope = slope;
  key.outSlope = slope;
  InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::FindSegment(float t) const {
  const std::pair<float, float> range = GetRange();
  // Written as a negated test so that NaN gives -1 too. A curve without keys also ends here, and
  // passing the test implies at least two keys.
  if (!(t > range.first && t < range.second)) return -1;
  const Key* begin = m_Curve.begin();
  const Key* lower =
      std::lower_bound(begin, m_Curve.end(), t, [](const Key& k, float v) { return k.time < v; });
  // A time exactly on an inner key yields the segment ending there, unlike FindIndex, which yields
  // the one starting there. With keys at 0, 1, 2 and time 1 this is 0.
  const int p = static_cast<int>(lower - begin) - 1;
  return std::clamp(p, 0, GetKeyCount() - 2);
}

template <class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Key& key) {
  const float oldTime = m_Curve[index].time;
  // Removed first so that the key is not compared with itself. The order may change, so callers
  // must use the returned index: with keys at 0, 1, 2, moving key 0 to time 3 returns 2.
  RemoveKeys(index, index + 1);
  Key moved = key;
  // Outside the remaining keys, or exactly on an end, this is -1 and the proximity test is
  // skipped; only an exact match is then refused, by AddKey.
  const int s = FindSegment(moved.time);
  if (s >= 0) {
    const int count = GetKeyCount();
    auto near = [&](int i) {
      i = std::min(i, count - 1);
      return std::fabs(m_Curve[i].time - moved.time) < kMoveKeyProximity;
    };
    // A new time within 0.00001 s of a tested key falls back to the old time. With remaining keys
    // at 0 and 2, a move to 1.999995 is rejected this way.
    if ((s > 0 && near(s - 1)) || near(s) || (s + 1 < count && near(s + 1)) || near(count - 1))
      moved.time = oldTime;
  }
  int result = AddKey(moved);
  if (result == -1) {
    // The new time is exactly that of a remaining key (the first or the last one): keep the key
    // at its old time rather than losing it.
    moved.time = oldTime;
    result = AddKey(moved);
  }
  return result;
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode) {
  m_PreInfinity = ToInternalWrapMode(wrapMode);
  InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode) {
  m_PostInfinity = ToInternalWrapMode(wrapMode);
  // The cache may hold a segment built for the old mode. A clamped one reaches to infinity and
  // would hide a switch to looping.
  InvalidateCache();
}

template <class T>
bool AnimationCurveTpl<T>::KeysAreSorted() const {
  // Equal neighbouring times count as sorted, as do curves with no key or one.
  for (size_t i = 1; i < m_Curve.size(); ++i)
    if (EarlierKey(m_Curve[i], m_Curve[i - 1])) return false;
  return true;
}

template <class T>
void AnimationCurveTpl<T>::SetKeysSorted(const Key* keys, int count) {
  m_Curve.assign(keys, keys + count);
  InvalidateCache();
  // This sort is not stable, so keys with equal times may end up in either order.
  std::sort(m_Curve.begin(), m_Curve.end(), EarlierKey<Key>);
  InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SortKeysAfterRead() {
  if (KeysAreSorted()) return;
  if (!m_Curve.owns_data()) {
    // Keys that live in a resource image are copied before they are put in order.
    KeyframeContainer copy(kMemDynamicArray);
    copy.assign(m_Curve.begin(), m_Curve.end());
    m_Curve.swap(copy);
  }
  // Stable, so keys with equal times keep their stored order. Transfer has already invalidated the
  // caches before calling this.
  std::stable_sort(m_Curve.begin(), m_Curve.end(), EarlierKey<Key>);
}

// The member definitions are visible only here, so another value type needs its own line. Members
// restricted to float by a requires clause are left out of the other two instantiations.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
