/*
 * Checks the bit-packed integer, float and quaternion vectors and the compressed rotation curve
 * built from them. Expected results come from outside the packed code: a Python model run as a
 * child process, bit-by-bit readers written here, and small tables worked by hand. Where a decoder
 * is checked against such a reader, floats are compared by their bytes, so a change in the order
 * of its arithmetic can fail a test. The random generators have fixed seeds, which makes a failure
 * repeatable. The curve tests then cover the round trip, damaged records and the layout of slopes
 * within the keys.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "animation/AnimationClip.h"
#include "animation/CompressedAnimationCurve.h"
#include "serialize/PackedBitVector.h"

namespace {

// Two lowercase digits per byte, high half first, with no separators. The Python model's lines are
// compared with this text directly, so both must keep the same format.
std::string Hex(const std::vector<UInt8>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (UInt8 b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Runs the numpy model on the given lines and returns its output lines.
std::vector<std::string> RunOracle(const std::string& input) {
  // The process ID in the name keeps test processes that run at the same time from overwriting
  // each other's input.
  const std::string path =
      std::string(KORVA_BINARY_DIR) + "/packing-in-" + std::to_string(getpid()) + ".txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(path) << input;
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/animation/packing_oracle.py < " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  // With no child process the result is empty, and the caller's check on the number of lines
  // fails.
  if (pipe == nullptr) return lines;
  char buffer[65536];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  // pclose waits for the child and returns its status, so a script that exits with an error fails
  // the test here.
  EXPECT_EQ(pclose(pipe), 0);
  std::remove(path.c_str());
  return lines;
}

TEST(PackedBitVector, StreamsMatchAnIndependentModel) {
  std::mt19937 random(99);
  std::ostringstream input;
  // Nine significant digits are enough to restore any float exactly from its text, so the model
  // packs the same values as the code under test.
  input.precision(9);
  std::vector<PackedIntVector> ints;
  std::vector<PackedFloatVector> floats;
  std::vector<std::vector<float>> floatValues;
  for (int bits : {1, 3, 7, 8, 13, 31}) {
    std::vector<UInt32> values(37);
    // The mask keeps each value within the bit size. The list stops at 31 because shifting a
    // 32-bit one by 32 is undefined; IntegerBitSizes covers 32.
    for (UInt32& v : values) v = random() & ((1u << bits) - 1u);
    values[5] = (1u << bits) - 1u;  // the largest code makes the bit size exactly bits
    PackedIntVector packed;
    packed.StoreIntegers(values.data(), static_cast<int>(values.size()));
    EXPECT_EQ(packed.m_BitSize, bits);
    input << "ints " << int(packed.m_BitSize);
    for (UInt32 v : values) input << " " << v;
    input << "\n";
    std::vector<UInt32> back(values.size());
    ASSERT_TRUE(packed.LoadIntegers(back.data()));
    EXPECT_EQ(back, values);
    ints.push_back(packed);
  }
  for (int bits : {6, 11, 16}) {
    std::uniform_real_distribution<float> value(-3.0f, 8.0f);
    std::vector<float> values(29);
    for (float& v : values) v = value(random);
    PackedFloatVector packed;
    packed.StoreFloats(values.data(), 1, 4, static_cast<int>(values.size()), bits);
    input << "floats " << bits;
    for (float v : values) input << " " << v;
    input << "\n";
    floats.push_back(packed);
    floatValues.push_back(values);
  }
  // The model runs once for the whole input and answers one line per record in input order: the
  // integer records first, then the float records.
  const std::vector<std::string> expected = RunOracle(input.str());
  ASSERT_EQ(expected.size(), ints.size() + floats.size());
  for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(Hex(ints[i].m_Data), expected[i]) << i;
  for (size_t i = 0; i < floats.size(); ++i) {
    // A float line holds the packed bytes as hex, followed by the decoded values.
    std::istringstream line(expected[ints.size() + i]);
    std::string hex;
    line >> hex;
    EXPECT_EQ(Hex(floats[i].m_Data), hex) << i;
    std::vector<float> decoded(floatValues[i].size());
    // A count of -1 from item 0 loads all the items.
    ASSERT_TRUE(floats[i].LoadFloats(decoded.data(), 1, 4, 0, -1));
    for (float d : decoded) {
      double want = 0;
      line >> want;
      // The model's value is read as a double and narrowed to float, after which it must match
      // exactly, without a tolerance.
      EXPECT_EQ(d, static_cast<float>(want));
    }
  }
}

TEST(PackedBitVector, IntegerBitSizes) {
  struct Case {
    std::vector<UInt32> values;
    int bits;
    size_t bytes;
  };
  // The bit size is the smallest that holds the largest value: 50 needs 6 bits, and 3 items of 6
  // bits are 18 bits, rounded up to 3 bytes. If all values are 0, both the bit size and the data
  // are empty.
  const Case cases[] = {{{0, 0, 0}, 0, 0},         {{0}, 0, 0}, {{0, 50, 50}, 6, 3}, {{1}, 1, 1},
                        {{0xFFFFFFFFu, 1}, 32, 8}, {{}, 0, 0}};
  for (const Case& c : cases) {
    PackedIntVector packed;
    packed.StoreIntegers(c.values.data(), static_cast<int>(c.values.size()));
    EXPECT_EQ(packed.m_BitSize, c.bits);
    EXPECT_EQ(packed.m_Data.size(), c.bytes);
    // The fill value shows whether loading writes items that take no bits; the zeros must be
    // written, not assumed.
    std::vector<UInt32> back(c.values.size(), 0xDEADBEEFu);  // every item written
    ASSERT_TRUE(packed.LoadIntegers(back.data()));
    EXPECT_EQ(back, c.values);
  }
}

// The item at index of a stream read bit by bit, least significant bit first.
UInt32 ReadItem(const std::vector<UInt8>& data, UInt64 index, int bits) {
  UInt32 value = 0;
  for (int b = 0; b < bits; ++b) {
    // Items follow each other without padding and may cross bytes. Item 3 at 6 bits starts at bit
    // 18, which is bit 2 of byte 2.
    const UInt64 bit = index * bits + b;
    value |= static_cast<UInt32>((data[bit / 8] >> (bit % 8)) & 1u) << b;
  }
  return value;
}

// Loads of generated records (every bit size, data with spare bytes or none, items from the
// middle, strided chunks of several items) equal a bit-by-bit read of each item turned into
// q / (largest · (1 / range)) + start, bit for bit.
TEST(PackedBitVector, LoadsMatchABitByBitRead) {
  std::mt19937 random(21);
  for (int trial = 0; trial < 400; ++trial) {
    // The remainder walks through 0 to 32, so 400 trials meet each bit size at least 12 times.
    const int bits = trial % 33;
    const UInt32 count = random() % 1300;
    const int spare = static_cast<int>(random() % 3) * 4;
    PackedIntVector ints;
    ints.m_BitSize = static_cast<UInt8>(bits);
    ints.m_NumItems = count;
    ints.m_Data.resize((static_cast<size_t>(count) * bits + 7) / 8 + spare);
    // The unused bits after the last item are random too, so a loader that lets them into a value
    // is caught.
    for (UInt8& b : ints.m_Data) b = static_cast<UInt8>(random());
    std::vector<UInt32> loaded(count);
    ASSERT_TRUE(ints.LoadIntegers(loaded.data()));
    for (UInt32 i = 0; i < count; ++i) ASSERT_EQ(loaded[i], ReadItem(ints.m_Data, i, bits)) << i;

    PackedFloatVector floats;
    floats.m_BitSize = ints.m_BitSize;
    floats.m_NumItems = count;
    floats.m_Data = ints.m_Data;
    floats.m_Start = std::uniform_real_distribution<float>(-100.0f, 100.0f)(random);
    // Each seventh trial has a range of 0. Its reciprocal is infinite, so for one bit or more each
    // code divides to 0 and the result is the start value.
    floats.m_Range =
        trial % 7 == 0 ? 0.0f : std::uniform_real_distribution<float>(0.01f, 50.0f)(random);
    const int perChunk = 1 + static_cast<int>(random() % 4);
    // The stride is in bytes: the chunk's own floats plus a gap of 0, 4 or 8 bytes.
    const int stride = perChunk * 4 + static_cast<int>(random() % 3) * 4;
    // Starting at or before the middle keeps count - first from going below zero; items that do
    // not fill a last chunk are left out.
    const int first = count == 0 ? 0 : static_cast<int>(random() % (count / 2 + 1));
    const int chunks = static_cast<int>((count - first) / perChunk);
    std::vector<float> out(static_cast<size_t>(chunks) * stride / 4 + 1, -7.0f);
    ASSERT_TRUE(floats.LoadFloats(out.data(), perChunk, stride, first, chunks));
    const float largest = bits >= 32 ? 4294967295.0f : static_cast<float>((1ull << bits) - 1);
    // Multiplying by the reciprocal is deliberate: largest / range can round differently, and the
    // results are compared bit for bit.
    const float divisor = largest * (1.0f / floats.m_Range);
    for (int c = 0; c < chunks; ++c)
      for (int k = 0; k < perChunk; ++k) {
        const float want =
            static_cast<float>(ReadItem(floats.m_Data, first + c * perChunk + k, bits)) / divisor +
            floats.m_Start;
        const float got = out[static_cast<size_t>(c) * stride / 4 + k];
        // With a bit size of 0 the largest code is 0, so a nonzero range gives 0 / 0, a NaN. NaN
        // never equals itself, so only a byte comparison can check it.
        ASSERT_EQ(std::memcmp(&got, &want, 4), 0) << trial << " " << c << " " << k;
      }
  }
}

// Quaternions of generated 32-bit records (every header, every code) equal a bit-by-bit read of
// the header and the three components, each code / (largest / 2) − 1 in double, bit for bit.
TEST(PackedBitVector, QuaternionLoadsMatchABitByBitRead) {
  std::mt19937 random(8);
  PackedQuatVector packed;
  packed.m_NumItems = 3000;
  packed.m_Data.resize(4 * packed.m_NumItems + 3);
  for (UInt8& b : packed.m_Data) b = static_cast<UInt8>(random());
  std::vector<Quaternionf> loaded(packed.m_NumItems);
  ASSERT_TRUE(packed.LoadQuaternions(loaded.data()));
  for (UInt32 q = 0; q < packed.m_NumItems; ++q) {
    UInt64 bit = 32ull * q;
    const auto read = [&](int bits) {
      UInt32 value = 0;
      for (int b = 0; b < bits; ++b, ++bit)
        value |= static_cast<UInt32>((packed.m_Data[bit / 8] >> (bit % 8)) & 1u) << b;
      return value;
    };
    const UInt32 header = read(3);
    // The low two bits of the header pick the component that is not stored; the third bit is its
    // sign.
    const int chosen = static_cast<int>(header % 4);
    float want[4], sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      if (k == chosen) continue;
      // The component after the chosen one, wrapping from w to x, gets 9 bits and the other two
      // get 10. With the 3 header bits that fills exactly 32.
      const int bits = k == (chosen + 1) % 4 ? 9 : 10;
      want[k] = static_cast<float>(read(bits) / (((1u << bits) - 1u) * 0.5) - 1.0);
      sum += want[k] * want[k];
    }
    // Unit length gives the missing component. Random codes can have squares that sum to more than
    // 1, and the root is then NaN, another reason to compare bytes.
    want[chosen] = (header & 4u) ? -std::sqrt(1.0f - sum) : std::sqrt(1.0f - sum);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(std::memcmp(&loaded[q][k], &want[k], 4), 0) << q;
  }
}

TEST(PackedBitVector, EqualFloatsExpandToTheStart) {
  const float values[] = {2.5f, 2.5f, 2.5f};
  PackedFloatVector packed;
  packed.StoreFloats(values, 1, 4, 3, 6);
  EXPECT_EQ(packed.m_Range, 0.0f);
  float out[3];
  ASSERT_TRUE(packed.LoadFloats(out, 1, 4, 0, -1));
  for (float v : out) EXPECT_EQ(v, 2.5f);
}

TEST(PackedBitVector, Quaternions) {
  struct Case {
    Quaternionf value;
    UInt32 header;
    bool unit;
  };
  // The header is the index of the component with the largest magnitude, plus 4 if it is negative;
  // on a tie the first wins. So w = -1 gives 3 + 4 = 7, and four equal magnitudes with a negative
  // x give 0 + 4 = 4. The quaternion with two 0.6 components is not of unit length and would come
  // back with x = 0.8, so only its header is checked.
  const Case cases[] = {{Quaternionf(0, 0, 0, 1), 3, true},
                        {Quaternionf(0, 0, 0, -1), 7, true},
                        {Quaternionf(0.6f, 0, 0, 0.8f), 3, true},
                        {Quaternionf(0.6f, 0, 0, -0.6f), 0, false},  // a tie goes to x
                        {Quaternionf(-0.5f, 0.5f, -0.5f, 0.5f), 4, true}};
  for (const Case& c : cases) {
    PackedQuatVector packed;
    packed.StoreQuaternions(&c.value, 1);
    ASSERT_EQ(packed.m_Data.size(), 4u);
    EXPECT_EQ(packed.m_Data[0] & 7u, c.header);
    Quaternionf back;
    ASSERT_TRUE(packed.LoadQuaternions(&back));
    if (c.unit) {
      // One step of a 9-bit code is 2 / 511, about 0.0039, which the tolerance just covers.
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(back[k], c.value[k], 0.004f) << k;
    }
  }
  // The identity's small components come back as the codes' midpoints, not as 0.
  const Quaternionf identity(0, 0, 0, 1);
  PackedQuatVector packed;
  packed.StoreQuaternions(&identity, 1);
  Quaternionf back;
  packed.LoadQuaternions(&back);
  // Zero lies between two codes: 0.5 * 511 is 255.5, and 255 is stored. Here w is the chosen
  // component, so x has 9 bits and y has 10, which halves the error of y. These remainders also
  // pull the rebuilt w below 1.
  EXPECT_FLOAT_EQ(back.x, static_cast<float>(255 / (511 * 0.5) - 1.0));
  EXPECT_FLOAT_EQ(back.x, -0.0019569471f);
  EXPECT_FLOAT_EQ(back.y, -0.00097751711f);
  EXPECT_LT(back.w, 1.0f);
}

// Builds unit rotations about y that advance by 0.3 per key in the half angle. The slopes are the
// same at each key; with splitSlopes the out slope is the negated in slope, which forces the two
// to be stored separately.
QuaternionCurve RotationCurve(std::initializer_list<float> times, bool splitSlopes = false) {
  QuaternionCurve record;
  record.path = "Root/Arm";
  float angle = 0.0f;
  for (float t : times) {
    KeyframeTpl<Quaternionf> key(t, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
    key.inSlope = Quaternionf(0, 0.5f, 0, -0.25f);
    key.outSlope = splitSlopes ? Quaternionf(0, -0.5f, 0, 0.25f) : key.inSlope;
    record.curve.GetKeys().push_back(key);
    angle += 0.3f;
  }
  record.curve.SetInternalPostInfinity(kInternalRepeat);
  return record;
}

TEST(CompressedAnimationCurve, TimesValuesAndSlopesRoundTrip) {
  struct Case {
    std::vector<float> times;
    std::vector<float> expanded;
    int bits;
  };
  // Times come back in hundredths, so a third returns as 0.33. The keys 0, 0.5 and 1 fit in 6
  // bits, which hold at most 63, because the steps of 50 are stored and not the absolute 100. A
  // negative first time is lost, and the whole curve moves to start at 0.
  const Case cases[] = {
      {{}, {}, 0},
      {{0.0f}, {0.0f}, 0},
      {{0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}, 6},
      {{0.0f, 0.33333334f}, {0.0f, 0.33f}, 6},
      {{-0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 1.0f}, 6},
  };
  for (const Case& c : cases) {
    QuaternionCurve source;
    for (float t : c.times)
      source.curve.GetKeys().push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    CompressedAnimationCurve compressed;
    compressed.FromQuaternionCurve(source);
    EXPECT_EQ(compressed.m_Times.m_NumItems, c.times.size());
    EXPECT_EQ(compressed.m_Times.m_BitSize, c.bits);
    QuaternionCurve target;
    ASSERT_TRUE(compressed.ToQuaternionCurve(target));
    ASSERT_EQ(target.curve.GetKeyCount(), static_cast<int>(c.expanded.size()));
    for (size_t i = 0; i < c.expanded.size(); ++i)
      EXPECT_FLOAT_EQ(target.curve.GetKey(static_cast<int>(i)).time, c.expanded[i]);
  }

  for (bool split : {false, true}) {
    const QuaternionCurve source = RotationCurve({0.0f, 0.25f, 0.5f}, split);
    CompressedAnimationCurve compressed;
    compressed.FromQuaternionCurve(source);
    // Three keys of four components give 12 slopes; separate out slopes add another 12.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, split ? 24u : 12u);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    QuaternionCurve target;
    target.hash = 42;
    ASSERT_TRUE(compressed.ToQuaternionCurve(target));
    EXPECT_EQ(target.path, "Root/Arm");
    EXPECT_EQ(target.hash, 42);  // the binding hash is not part of the record
    EXPECT_EQ(target.curve.GetInternalPostInfinity(), kInternalRepeat);
    for (int i = 0; i < 3; ++i) {
      const auto& key = target.curve.GetKey(i);
      EXPECT_NEAR(key.value.y, source.curve.GetKey(i).value.y, 0.003f);
      // Six bits split the slope range into 63 steps. The range is 0.75 with shared slopes and 1
      // with split ones, so a step is at most about 0.016.
      EXPECT_NEAR(key.inSlope.y, 0.5f, 0.02f);
      EXPECT_NEAR(key.outSlope.y, split ? -0.5f : 0.5f, 0.02f);
    }
  }
}

TEST(CompressedAnimationCurve, DamagedRecordsExpandToNoKeys) {
  const QuaternionCurve source = RotationCurve({0.0f, 0.5f, 1.0f, 1.5f});
  auto damaged = [&](auto change) {
    CompressedAnimationCurve record;
    record.FromQuaternionCurve(source);
    change(record);
    // The target starts with a key so that the check below proves a refused record clears old keys
    // and does not merely add none.
    QuaternionCurve target = RotationCurve({0.0f});
    const bool expanded = record.ToQuaternionCurve(target);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(target.curve.GetKeyCount(), 0);
  };
  damaged([](CompressedAnimationCurve& r) { r.m_Times.m_BitSize = 255; });
  // Four times of 6 bits take exactly 3 bytes, so one byte less cuts into the last time.
  damaged([](CompressedAnimationCurve& r) { r.m_Times.m_Data.pop_back(); });
  damaged([](CompressedAnimationCurve& r) { r.m_Times.m_NumItems = 1000; });
  damaged([](CompressedAnimationCurve& r) { r.m_Values.m_NumItems = 5; });
  // Eight bytes hold two of the four quaternions at 4 bytes each.
  damaged([](CompressedAnimationCurve& r) { r.m_Values.m_Data.resize(8); });
  // Four keys need 16 slopes when shared or 32 when split; 15 matches neither.
  damaged([](CompressedAnimationCurve& r) { r.m_Slopes.m_NumItems = 15; });
  damaged([](CompressedAnimationCurve& r) { r.m_Slopes.m_BitSize = 40; });
  damaged([](CompressedAnimationCurve& r) { r.m_Slopes.m_Data.clear(); });
  // Items of zero bits need no data, so a check of the data length alone accepts this record. The
  // huge count has to be refused by comparing it with the other vectors.
  damaged([](CompressedAnimationCurve& r) {
    r.m_Times.m_NumItems = 0xFFFFFFFFu;
    r.m_Times.m_BitSize = 0;
  });
}

// Generated curves (random rotations and slopes, shared or separate in and out slopes, key
// counts across the decoder's blocks) expand to the bytes of the flat decode copied key by key,
// as the expansion was built before it decoded into the keys.
TEST(CompressedAnimationCurve, ExpansionEqualsTheFlatDecodeCopiedIntoKeys) {
  std::mt19937 random(31);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int count : {1, 2, 5, 128, 129, 130, 131, 517, 1200}) {
    for (bool split : {false, true}) {
      QuaternionCurve source;
      for (int i = 0; i < count; ++i) {
        KeyframeTpl<Quaternionf> key(
            0.05f * static_cast<float>(i),
            NormalizeSafe(Quaternionf(unit(random), unit(random), unit(random), unit(random))));
        key.inSlope = Quaternionf(unit(random), unit(random), unit(random), unit(random));
        key.outSlope = split ? Quaternionf(unit(random), unit(random), unit(random), unit(random))
                             : key.inSlope;
        source.curve.GetKeys().push_back(key);
      }
      CompressedAnimationCurve compressed;
      compressed.FromQuaternionCurve(source);
      QuaternionCurve target;
      ASSERT_TRUE(compressed.ToQuaternionCurve(target));
      ASSERT_EQ(target.curve.GetKeyCount(), count);

      std::vector<Quaternionf> values(static_cast<size_t>(count));
      ASSERT_TRUE(compressed.m_Values.LoadQuaternions(values.data()));
      // The item count is four per key with shared slopes and eight per key with split ones.
      std::vector<float> slopes(compressed.m_Slopes.m_NumItems);
      ASSERT_TRUE(compressed.m_Slopes.LoadFloats(slopes.data(), 1, 4, 0, -1));
      for (int i = 0; i < count; ++i) {
        const auto& key = target.curve.GetKey(i);
        const size_t at = 4 * static_cast<size_t>(i);
        // All in slopes are stored before all out slopes. With two keys, key 1 has its in slope at
        // 4 and its out slope at 12; shared slopes use the same position for both.
        const size_t out = split ? 4 * static_cast<size_t>(count) + at : at;
        ASSERT_EQ(std::memcmp(&key.value, &values[static_cast<size_t>(i)], 16), 0) << i;
        ASSERT_EQ(std::memcmp(&key.inSlope, &slopes[at], 16), 0) << i;
        ASSERT_EQ(std::memcmp(&key.outSlope, &slopes[out], 16), 0) << i;
      }
    }
  }
}

}  // namespace
