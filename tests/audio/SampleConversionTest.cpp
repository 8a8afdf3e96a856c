// Clip sample conversions: the scale of every format, both directions, and the edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "audio/SampleConversion.h"

namespace {

// Checks the conversions between stored clip samples and floats, one test per direction, against
// literal tables compared exactly. Exact comparison works because the scales are powers of two, so
// 32767 / 32768 has no rounding error. BytesOf copies typed values into bytes in the host's own
// order, which lets one table hold samples of different widths.
template <class T>
std::vector<uint8_t> BytesOf(std::initializer_list<T> values) {
  std::vector<uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

TEST(SampleConversionTest, StoredSamplesReadAsFloatsInMinusOneToOne) {
  struct Case {
    int format;
    std::vector<uint8_t> stored;
    std::vector<float> expected;
  } cases[] = {
      {1, BytesOf<int8_t>({-128, 127, 64}), {-1.0f, 127.0f / 128, 0.5f}},
      {2, BytesOf<int16_t>({-32768, 32767, -16384}), {-1.0f, 32767.0f / 32768, -0.5f}},
      {3,
       {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40},
       {-1.0f, 8388607.0f / 8388608, 0.5f}},
      // A stored 2^30 keeps its sign: +0.5.
      {4, BytesOf<int32_t>({1 << 30, std::numeric_limits<int32_t>::min()}), {0.5f, -1.0f}},
      {5, BytesOf<float>({0.25f, -2.0f}), {0.25f, -2.0f}},
  };
  for (const Case& c : cases) {
    // The 99 fill lies outside the expected values, so an element left unwritten fails the
    // comparison.
    std::vector<float> out(c.expected.size(), 99.0f);
    EXPECT_TRUE(ConvertToFloat(c.stored.data(), c.format, out.data(), out.size())) << c.format;
    EXPECT_EQ(out, c.expected) << c.format;
  }
  LogCapture log;
  float untouched = 7.0f;
  // A refused format returns false, logs, and leaves the output as it was.
  EXPECT_FALSE(ConvertToFloat(cases[0].stored.data(), 6, &untouched, 1));
  EXPECT_EQ(untouched, 7.0f);
  EXPECT_TRUE(log.Contains("Conversion from this format NOT supported"));
}

TEST(SampleConversionTest, FloatsAreClampedAndTruncatedIntoTheFormat) {
  const std::vector<float> in = {1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, 0.99999f};
  std::vector<int8_t> s8(in.size());
  ASSERT_TRUE(ConvertFromFloat(in.data(), 1, s8.data(), in.size()));
  // The scale is 128: 0.5 gives 64, 2.0 gives 256 and is clamped to 127, and 0.99999 gives
  // 127.998, cut to 127.
  EXPECT_EQ(s8, (std::vector<int8_t>{127, -128, 64, -64, 127, -128, 127}));
  std::vector<int16_t> s16(in.size());
  ASSERT_TRUE(ConvertFromFloat(in.data(), 2, s16.data(), in.size()));
  // 1.0 stores 32767 rather than wrapping to -32768.
  EXPECT_EQ(s16, (std::vector<int16_t>{32767, -32768, 16384, -16384, 32767, -32768, 32767}));
  std::vector<int32_t> s32(in.size());
  ASSERT_TRUE(ConvertFromFloat(in.data(), 4, s32.data(), in.size()));
  // 1.0 scales to 2^31, one more than an int32_t holds, so it has to saturate.
  EXPECT_EQ(s32[0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s32[1], std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s32[2], 1 << 30);  // and back: 0.5 round-trips
  EXPECT_EQ(s32[3], -(1 << 30));
  // 24-bit clips can be read but are not written.
  std::vector<uint8_t> s24(3 * in.size(), 0xAB);
  EXPECT_FALSE(ConvertFromFloat(in.data(), 3, s24.data(), in.size()));
  EXPECT_EQ(s24, std::vector<uint8_t>(3 * in.size(), 0xAB));
  std::vector<float> f(in.size());
  ASSERT_TRUE(ConvertFromFloat(in.data(), 5, f.data(), in.size()));
  // Format 5 is float itself, so 2.0 and -3.0 come through unclamped.
  EXPECT_EQ(f, in);
  // Truncation toward zero, and NaN as silence.
  const float odd[] = {0.7f / 128, -0.7f / 128, std::numeric_limits<float>::quiet_NaN()};
  int8_t small[3];
  ConvertFromFloat(odd, 1, small, 3);
  EXPECT_EQ(small[0], 0);
  // -0.7 becomes 0; rounding down would give -1.
  EXPECT_EQ(small[1], 0);
  EXPECT_EQ(small[2], 0);
}

}  // namespace
