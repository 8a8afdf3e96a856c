/*
 * Checks keyframe curves from building and editing to evaluation and storage. Key and Curve build
 * the inputs, and the same time is then asked through cached and uncached routes that must agree
 * with each other, with hand-worked values or with the output of a Python script. Evaluating
 * changes the cache held inside a curve, so the order of calls matters where a test reads GetCache
 * or returns to an earlier segment. The transfer tests pin the byte layout and the type tree, and
 * the last test compares results as raw memory for float, vector and quaternion curves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "TransferTestSupport.h"
#include "animation/AnimationCurve.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// Has three uses below: as an outgoing slope it marks a stepped segment, in the range of an empty
// curve it stands for a missing bound, and as a cache time it marks the cache as invalid.
constexpr float kCurveInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f) {
  Keyframe key(time, value);
  key.inSlope = inSlope;
  key.outSlope = outSlope;
  return key;
}

// Keys go through AddKey, whose result is ignored here, so a second key at a time already taken
// would be dropped without notice. The modes are set as internal values, past the script mapping
// that SetPreInfinity and SetPostInfinity apply.
AnimationCurve Curve(std::initializer_list<Keyframe> keys, int pre = kInternalClamp,
                     int post = kInternalClamp) {
  AnimationCurve curve;
  for (const Keyframe& key : keys) curve.AddKey(key);
  curve.SetInternalPreInfinity(pre);
  curve.SetInternalPostInfinity(post);
  return curve;
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(-5.0f), 0.0f);
  EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
  // A curve without keys clamps to zero instead of reading a key that is not there.
  EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
  // The empty range is inverted, start above end, so no time lies inside it.
  EXPECT_EQ(empty.GetRange().first, kCurveInf);
  EXPECT_EQ(empty.GetRange().second, -kCurveInf);
  for (int mode : {kInternalPingPong, kInternalRepeat, kInternalClamp}) {
    // The slopes of 3 are there to be ignored: if they were followed, the answers away from time 1
    // would differ from 7.
    AnimationCurve one = Curve({Key(1.0f, 7.0f, 3.0f, 3.0f)}, mode, mode);
    for (float t : {-100.0f, 1.0f, 50.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << mode << " " << t;
  }
}

TEST(AnimationCurve, WrapModesAtAndBeyondTheEnds) {
  // Linear ramp 0..1 over [0, 1] (slopes 1).
  struct Case {
    int pre, post;
    float time, expected;
  };
  // Over a range of length 1, repeat takes 1.25 to 1.25 − 1 = 0.25 and −0.75 to −0.75 + 1 = 0.25.
  // Ping-pong mirrors at the end it passes, so 1.25 becomes 1 − 0.25 = 0.75 and −0.25 becomes
  // 0.25. As the ramp's value equals its time, the expected value is the wrapped time itself.
  const Case cases[] = {
      {kInternalClamp, kInternalRepeat, 1.0f, 0.0f},  // repeat at exactly the last key: first key
      {kInternalClamp, kInternalClamp, 1.0f, 1.0f},
      {kInternalClamp, kInternalRepeat, 1.25f, 0.25f},
      {kInternalRepeat, kInternalClamp, -0.75f, 0.25f},
      {kInternalClamp, kInternalPingPong, 1.25f, 0.75f},
      {kInternalPingPong, kInternalClamp, -0.25f, 0.25f},
      {kInternalClamp, kInternalClamp, 0.5f, 0.5f},
      {kInternalClamp, kInternalClamp, -3.0f, 0.0f},
      {kInternalClamp, 7, 1.25f, 0.25f},  // a stored mode other than 0, 1, 2 repeats uncached
  };
  for (const Case& c : cases) {
    AnimationCurve curve =
        Curve({Key(0.0f, 0.0f, 1.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 1.0f)}, c.pre, c.post);
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-6f)
        << c.pre << " " << c.post << " t=" << c.time;
    // The uncached path wraps only times beyond the last key, so it answers the last key's
    // own value there.
    if (c.time != 1.0f) {
      EXPECT_NEAR(curve.EvaluateWithoutCache(c.time), c.expected, 1e-6f)
          << c.pre << " " << c.post << " t=" << c.time;
    }
  }
}

TEST(AnimationCurve, KeysAreHitExactlyAndTheClampCacheReachesBack) {
  AnimationCurve curve = Curve(
      {Key(0.0f, 2.0f, 1.0f, 1.0f), Key(1.0f, -1.0f, 4.0f, 4.0f), Key(3.0f, 5.0f, 0.0f, 0.0f)});
  // Exact comparison is deliberate: at a key's time the stored value must come back without
  // rounding error. The call for 1.0 after the one for 3.0 goes backwards, so a segment left in
  // the cache must not answer it.
  EXPECT_EQ(curve.Evaluate(1.0f), -1.0f);
  EXPECT_EQ(curve.EvaluateClamp(3.0f), 5.0f);
  EXPECT_EQ(curve.EvaluateClamp(1.0f), -1.0f);

  // Just before the first key: a constant segment reaching 1000 s back, then recomputed.
  EXPECT_EQ(curve.Evaluate(-0.5f), 2.0f);
  // The cached start is the asked time less 1000, −0.5 − 1000 = −1000.5, and the end is the first
  // key's time. −1001 lies before that start, so it misses and the cache is refilled from −1001 −
  // 1000 = −2001.
  EXPECT_EQ(curve.GetCache().time, -1000.5f);
  EXPECT_EQ(curve.GetCache().timeEnd, 0.0f);
  EXPECT_EQ(curve.Evaluate(-1001.0f), 2.0f);
  EXPECT_EQ(curve.GetCache().time, -2001.0f);
  // A time that is not a number never hits the cache and never fills it.
  curve.Evaluate(0.5f);
  // A copy, not a reference, so the later calls cannot change it. It was filled for 0.5, between
  // keys 0 and 1, hence the left index 0 checked below.
  const AnimationCurve::Cache before = curve.GetCache();
  curve.Evaluate(std::nanf(""));
  curve.EvaluateClamp(std::nanf(""));
  EXPECT_EQ(curve.Evaluate(0.5f), curve.EvaluateWithoutCache(0.5f));
  EXPECT_EQ(before.index, 0);
}

TEST(AnimationCurve, SteppedSegments) {
  // The infinite outgoing slope of the left key holds its value 1 up to, but not including, the
  // next key's time. With flat slopes the midpoint would be 2.
  AnimationCurve stepped = Curve({Key(0.0f, 1.0f, 0.0f, kCurveInf), Key(1.0f, 3.0f)});
  EXPECT_EQ(stepped.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(stepped.EvaluateWithoutCache(0.5f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(1.0f), 3.0f);
  AnimationCurve negative = Curve({Key(0.0f, 1.0f, 0.0f, -kCurveInf), Key(1.0f, 3.0f)});
  EXPECT_FALSE(negative.Evaluate(0.5f) == 1.0f);  // an ordinary (infinite) tangent, not a step

  // Vector3: only the component with the infinite slope holds; a quaternion holds entirely.
  AnimationCurveVec3 vectors;
  KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0));
  a.outSlope = Vector3f(kCurveInf, 0, 0);
  vectors.AddKey(a);
  vectors.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 2, 2)));
  // At the midpoint y and z have flat slopes and give the mean (0 + 2) / 2 = 1, while x keeps the
  // left key's 0.
  const Vector3f v = vectors.EvaluateClamp(0.5f);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 1.0f);

  AnimationCurveQuat rotations;
  KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1));
  // One infinite component, here z, is enough to hold all four. Interpolated separately, x, y and
  // w would have left the first key's values by the midpoint.
  q0.outSlope = Quaternionf(0, 0, kCurveInf, 0);
  rotations.AddKey(q0);
  rotations.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1, 1, 1, 0)));
  const Quaternionf q = rotations.EvaluateClamp(0.5f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.w, 1.0f);
  // A quaternion key made from a time and a value has zero slopes, not identity slopes.
  EXPECT_EQ(KeyframeTpl<Quaternionf>(0.0f, Quaternionf()).inSlope.w, 0.0f);
}

TEST(AnimationCurve, HermiteSegmentsMatchScipy) {
  // The fixed seed makes the same curve on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> value(-5.0f, 5.0f);
  std::uniform_real_distribution<float> gap(0.05f, 2.0f);
  AnimationCurve curve;
  std::ostringstream input;
  float time = -1.0f;
  for (int i = 0; i < 12; ++i) {
    // One slope serves both sides of the key because the script's input has a single slope column
    // per key.
    const float slope = value(random);
    const Keyframe key = Key(time, value(random), slope, slope);
    curve.AddKey(key);
    input << key.time << " " << key.value << " " << key.inSlope << "\n";
    time += gap(random);
  }
  // Nine significant digits are enough for a float to be read back as the same float, so the
  // script samples at the times used here.
  input.precision(9);
  input << "--\n";
  std::vector<float> times;
  const float last = curve.GetRange().second;
  // Starts on the first key and stops one step short of the last, as i / 200 reaches only 199 /
  // 200. Wrap modes therefore play no part and the three evaluation routes can share one expected
  // value.
  for (int i = 0; i < 200; ++i) times.push_back(-1.0f + (last + 1.0f) * i / 200.0f);
  for (float t : times) input << t << " ";

  // The process id keeps test processes running at the same time from overwriting each other's
  // input.
  const std::string inputPath =
      std::string(KORVA_BINARY_DIR) + "/hermite-in-" + std::to_string(getpid()) + ".txt";
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before the script opens it.
  std::ofstream(inputPath) << input.str();
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/animation/hermite_oracle.py < " + inputPath;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<double> expected;
  char line[128];
  while (fgets(line, sizeof line, pipe) != nullptr) expected.push_back(std::atof(line));
  // pclose waits for the command and returns its status, so a script that fails is reported here
  // even if it had printed some numbers.
  EXPECT_EQ(pclose(pipe), 0);
  std::remove(inputPath.c_str());
  // Must stop the test on a mismatch, since the loop below indexes expected by positions in times.
  ASSERT_EQ(expected.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    // Absolute near zero and relative for large values: an expected 9 allows 1e-4 × 10 = 0.001.
    const double tolerance = 1e-4 * (1.0 + std::fabs(expected[i]));
    EXPECT_NEAR(curve.Evaluate(times[i]), expected[i], tolerance) << times[i];
    EXPECT_NEAR(curve.EvaluateClamp(times[i]), expected[i], tolerance) << times[i];
    EXPECT_NEAR(curve.EvaluateWithoutCache(times[i]), expected[i], tolerance) << times[i];
  }
}

TEST(AnimationCurve, FindIndexProbesAroundTheHintThenSearches) {
  AnimationCurve curve;
  for (int i = 0; i < 10; ++i) curve.AddKey(Key(static_cast<float>(i), 0.0f));
  AnimationCurve::Cache hint;
  struct Case {
    int hint;
    float time;
    int lhs, rhs;
  };
  // Key i sits at time i. The hints lie before, after, far from or at the right segment, and −1 is
  // no key at all, yet the answer depends only on the time. A time exactly on a key belongs to the
  // segment that starts there, 3.0 giving 3 and 4, except on the last key, which is returned for
  // both sides.
  const Case cases[] = {{2, 4.5f, 4, 5},  {6, 4.5f, 4, 5}, {0, 8.5f, 8, 9},
                        {-1, 9.0f, 9, 9}, {5, 9.0f, 9, 9}, {3, 3.0f, 3, 4}};
  for (const Case& c : cases) {
    hint.index = c.hint;
    // −7 is no valid index, so an output that FindIndex leaves unwritten shows up as a mismatch.
    int lhs = -7, rhs = -7;
    curve.FindIndex(hint, c.time, lhs, rhs);
    EXPECT_EQ(lhs, c.lhs) << c.hint << " " << c.time;
    EXPECT_EQ(rhs, c.rhs) << c.hint << " " << c.time;
  }
}

TEST(AnimationCurve, KeyEditing) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKeyAndSmooth(1.0f, 5.0f), 0);
  // A lone key has no neighbour to take a difference from, so its slope is flat.
  EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
  EXPECT_EQ(curve.AddKey(Key(1.0f, 9.0f)), -1);  // same time: refused, keys unchanged
  EXPECT_EQ(curve.GetKeyCount(), 1);
  EXPECT_EQ(curve.GetKey(0).value, 5.0f);
  EXPECT_EQ(curve.AddKeyAndSmooth(0.0f, 1.0f), 0);
  // Adding a key also smooths its neighbours again: key 1 was an end until now, and its slope
  // checked below already includes the fall to this key.
  EXPECT_EQ(curve.AddKeyAndSmooth(2.0f, 1.0f), 2);
  EXPECT_EQ(curve.GetKey(0).outSlope, 4.0f);  // end quotient (5 − 1) / 1
  EXPECT_EQ(curve.GetKey(1).outSlope, 0.0f);  // (4 + −4) / 2

  // The differences around key 1 are (2 − 0) / 1 = 2 and (8 − 2) / 1 = 6, far enough apart to tell
  // which side a weight of 1 or −1 selects.
  AnimationCurve weights = Curve({Key(0.0f, 0.0f), Key(1.0f, 2.0f), Key(2.0f, 8.0f)});
  weights.SmoothTangents(1, 1.0f);
  EXPECT_EQ(weights.GetKey(1).inSlope, 2.0f);  // incoming difference only
  weights.SmoothTangents(1, -1.0f);
  EXPECT_EQ(weights.GetKey(1).outSlope, 6.0f);  // outgoing difference only

  // Two keys at one time (as a script's SetKeys may leave them) give a flat end, not infinity.
  AnimationCurve twins;
  // SetKeysSorted keeps both keys, where AddKey would refuse the second. The quotient would be 3 /
  // 0, and an infinite outgoing slope would turn the segment into a step.
  const Keyframe same[] = {Key(1.0f, 0.0f), Key(1.0f, 3.0f)};
  twins.SetKeysSorted(same, 2);
  twins.SmoothTangents(0, 0.0f);
  EXPECT_EQ(twins.GetKey(0).outSlope, 0.0f);

  const Keyframe unordered[] = {Key(3.0f, 0.0f), Key(1.0f, 0.0f), Key(2.0f, 0.0f)};
  AnimationCurve sorted;
  sorted.SetKeysSorted(unordered, 3);
  EXPECT_EQ(sorted.GetKey(0).time, 1.0f);
  EXPECT_EQ(sorted.GetKey(2).time, 3.0f);
}

TEST(AnimationCurve, MoveKeyNeverLosesTheKey) {
  struct Case {
    int index;
    float newTime;
    float expectedTime;
  };
  const Case cases[] = {
      {1, 1.5f, 1.5f},       // an ordinary move
      {1, 2.000005f, 1.0f},  // within 0.00001 of an inner key: keeps its old time
      {1, 3.0f, 1.0f},       // exactly the last remaining key's time: kept at its old time
      {2, 0.0f, 2.0f},       // exactly the first key's time
  };
  for (const Case& c : cases) {
    AnimationCurve curve =
        Curve({Key(0.0f, 0.0f), Key(1.0f, 1.0f), Key(2.0f, 2.0f), Key(3.0f, 3.0f)});
    const float value = curve.GetKey(c.index).value;
    // The returned index is the one to use from here on, because a moved key may land at another
    // position. It is asserted non-negative before GetKey reads with it.
    const int index = curve.MoveKey(c.index, Key(c.newTime, value));
    ASSERT_GE(index, 0) << c.newTime;
    EXPECT_EQ(curve.GetKeyCount(), 4) << c.newTime;
    EXPECT_EQ(curve.GetKey(index).time, c.expectedTime) << c.newTime;
    EXPECT_EQ(curve.GetKey(index).value, value) << c.newTime;
  }
}

TEST(AnimationCurve, ScriptWrapModesMapToCurveModes) {
  // The columns are the script mode set, the internal mode it becomes and the script mode read
  // back. The mapping loses information: 0, 1 and 99 all become clamp and read back as 8.
  const int table[][3] = {{2, kInternalRepeat, 2}, {4, kInternalPingPong, 4},
                          {0, kInternalClamp, 8},  {1, kInternalClamp, 8},
                          {8, kInternalClamp, 8},  {99, kInternalClamp, 8}};
  for (const auto& row : table) {
    AnimationCurve curve;
    curve.SetPreInfinity(row[0]);
    curve.SetPostInfinity(row[0]);
    EXPECT_EQ(curve.GetInternalPreInfinity(), row[1]);
    EXPECT_EQ(curve.GetPreInfinity(), row[2]);
    EXPECT_EQ(curve.GetPostInfinity(), row[2]);
  }
}

TEST(AnimationCurveTransfer, BinaryLayoutAndRead) {
  AnimationCurve curve =
      Curve({Key(0.0f, 1.0f, 2.0f, 3.0f), Key(1.0f, 4.0f)}, kInternalRepeat, kInternalPingPong);
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(curve);
  // A 4-byte count, 16 bytes for each of two keys (time, value, incoming slope, outgoing slope)
  // and two 4-byte modes make 44. The modes therefore start at 4 + 32 = 36.
  ASSERT_EQ(bytes.size(), 4u + 16u * 2 + 8u);
  SInt32 count, pre, post;
  float first[4];
  std::memcpy(&count, bytes.data(), 4);
  std::memcpy(first, bytes.data() + 4, 16);
  std::memcpy(&pre, bytes.data() + 36, 4);
  std::memcpy(&post, bytes.data() + 40, 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first[0], 0.0f);
  EXPECT_EQ(first[1], 1.0f);
  EXPECT_EQ(first[2], 2.0f);
  EXPECT_EQ(first[3], 3.0f);
  EXPECT_EQ(pre, kInternalRepeat);
  EXPECT_EQ(post, kInternalPingPong);

  AnimationCurve read;
  read.Evaluate(0.0f);
  // The reader must consume exactly what was written, so a field missing on either side shows up
  // as a size difference.
  EXPECT_EQ(transfer_test::ReadBytes(bytes, read), bytes.size());
  EXPECT_EQ(read.GetKeyCount(), 2);
  // No finite time reaches a start of infinity, so the next evaluation has to compute its segment
  // from the keys just read.
  EXPECT_EQ(read.GetCache().time, kCurveInf);  // reading invalidates the cache
  EXPECT_EQ(read.Evaluate(0.5f), curve.Evaluate(0.5f));

  // Keys stored out of order are put in order once on reading.
  transfer_test::Bytes swapped = bytes;
  // The second key starts at 4 + 16 = 20. Only the two key blocks trade places; the count and the
  // modes stay as they were.
  std::memcpy(swapped.data() + 4, bytes.data() + 20, 16);
  std::memcpy(swapped.data() + 20, bytes.data() + 4, 16);
  AnimationCurve reordered;
  transfer_test::ReadBytes(swapped, reordered);
  EXPECT_EQ(reordered.GetKey(0).time, 0.0f);
  EXPECT_EQ(reordered.GetKey(1).time, 1.0f);
}

TEST(AnimationCurveTransfer, TypeTree) {
  struct Expect {
    const char* path;
    const char* type;
    SInt32 byteSize;
  };
  AnimationCurveQuat rotations;
  TypeTree root;
  TypeTreeTransfer transfer(root, 0, nullptr, 0);
  transfer.Transfer(rotations, "m_Curve");
  const TypeTree& curve = root;
  EXPECT_EQ(curve.m_Type, "AnimationCurve");
  EXPECT_EQ(curve.m_Version, 2);
  // A quaternion key takes 52 bytes: 4 for the time and 3 × 16 for the value and both slopes. The
  // vector has no fixed size and reports −1.
  const Expect nodes[] = {{"m_Curve", "vector", -1},
                          {"m_Curve.Array.data", "Keyframe", 52},
                          {"m_Curve.Array.data.value", "Quaternionf", 16},
                          {"m_PreInfinity", "int", 4},
                          {"m_PostInfinity", "int", 4}};
  for (const Expect& e : nodes) {
    const TypeTree* node = curve.FindChild(e.path);
    // Must stop the test here, as the next lines read through the pointer.
    ASSERT_NE(node, nullptr) << e.path;
    EXPECT_EQ(node->m_Type, e.type) << e.path;
    EXPECT_EQ(node->m_ByteSize, e.byteSize) << e.path;
  }
  EXPECT_EQ(curve.FindChild("m_Curve")->m_MetaFlag & 1, 1u);
  EXPECT_NE(curve.FindChild("m_Curve.Array.data.value")->m_MetaFlag & kTransferValueTypeMask, 0u);
}

}  // namespace

namespace {

// The segment value as first written: each component stored through a pointer into the result.
template <class T>
T SegmentValueThroughComponents(const typename AnimationCurveTpl<T>::Cache& cache, float t) {
  const float u = t - cache.time;
  T result = ZeroValue<T>();
  // Relies on T being made of consecutive floats starting at its first byte, kComponents of them.
  float* r = reinterpret_cast<float*>(&result);
  for (int c = 0; c < AnimationCurveTpl<T>::kComponents; ++c) {
    const float* k[4];
    for (int i = 0; i < 4; ++i) k[i] = reinterpret_cast<const float*>(&cache.coeff[i]);
    // The cubic is nested, with the highest power in coeff[0] and the value at the segment's start
    // in coeff[3]. Keep this order of operations: an algebraically equal form can round
    // differently and break the bitwise comparison below.
    r[c] = ((k[0][c] * u + k[1][c]) * u + k[2][c]) * u + k[3][c];
  }
  return result;
}

// The generator is passed by reference, so successive calls continue one sequence instead of
// repeating the same value.
template <class T>
T RandomValue(std::mt19937& random) {
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  T result = ZeroValue<T>();
  float* r = reinterpret_cast<float*>(&result);
  for (int c = 0; c < AnimationCurveTpl<T>::kComponents; ++c) r[c] = value(random);
  return result;
}

// Random curves sampled at random times, inside, before and after their keys, each time twice
// (a cache miss, then a hit): the value answered in the caller is bit for bit the one of
// EvaluateClamp on a twin curve, and every cached segment evaluates as the pointer-written form.
template <class T>
void CheckCachedClampEvaluation() {
  std::mt19937 random(21);
  std::uniform_real_distribution<float> time(-1.0f, 5.0f);
  for (int round = 0; round < 40; ++round) {
    // The twins hold equal keys but separate caches, so a call on one cannot prepare the answer of
    // the other.
    AnimationCurveTpl<T> cached, plain;
    // Runs through 1 to 6 keys, so curves with a single key and no segment are covered too.
    const int keys = 1 + round % 6;
    float at = time(random);
    for (int k = 0; k < keys; ++k) {
      KeyframeTpl<T> key(at, RandomValue<T>(random));
      key.inSlope = RandomValue<T>(random);
      key.outSlope = RandomValue<T>(random);
      cached.AddKey(key);
      plain.AddKey(key);
      // The gap is at least 0.05, which keeps the times rising and distinct so that AddKey does
      // not refuse a key. The absolute value is needed because the draw can be negative.
      at += 0.05f + 0.5f * std::abs(time(random));
    }
    for (int s = 0; s < 50; ++s) {
      const float t = time(random);
      for (int again = 0; again < 2; ++again) {
        const T a = cached.EvaluateClampCached(t);
        const T b = plain.EvaluateClamp(t);
        // Comparing bytes is stricter than ==, which would take 0 and −0 as equal and would fail
        // on identical NaN values.
        ASSERT_EQ(std::memcmp(&a, &b, sizeof(T)), 0) << "round " << round << " t " << t;
      }
      typename AnimationCurveTpl<T>::Cache segment;
      // Puts the sample about 0.3 into a segment with random coefficients, testing the polynomial
      // alone, without keys or a cache lookup.
      segment.time = t - 0.3f;
      for (int i = 0; i < 4; ++i) segment.coeff[i] = RandomValue<T>(random);
      const T a = AnimationCurveTpl<T>::EvaluateSegment(segment, t);
      const T b = SegmentValueThroughComponents<T>(segment, t);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof(T)), 0);
    }
  }
}

}  // namespace

TEST(AnimationCurve, CachedClampEvaluationMatchesEvaluateClampBitForBit) {
  CheckCachedClampEvaluation<float>();
  CheckCachedClampEvaluation<Vector3f>();
  CheckCachedClampEvaluation<Quaternionf>();
}
