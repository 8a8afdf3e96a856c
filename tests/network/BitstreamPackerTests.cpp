/*
 * Tests BitstreamPacker in its plain mode, which writes values in full, and in its delta mode,
 * which compares them with a previous byte image. In delta mode an unchanged value costs one bit,
 * and each pass also builds the image that the next message is compared with. State runs the same
 * Serialize calls for writing and reading, and DeltaRoundTrip sends one through a stream against a
 * shared previous image. Tables and hand-built images pin down the exact bit costs and the layout,
 * while seeded random states check that reading gives back what was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "network/BitstreamPacker.h"

using NetKit::BitStream;

namespace {

// One state of every value type, in the order a caller serializes it.
struct State {
  bool flag = false;
  uint8_t byte = 0;
  int32_t integer = 0;
  uint32_t unsignedInteger = 0;
  float number = 0;
  Vector3f position{0, 0, 0};
  Quaternionf rotation{0, 0, 0, 0};
  NetworkViewID view;
  std::string bytes;
  // Not carried in the stream, so a reader has to be given the writer's length before it
  // serializes.
  int length = 0;

  // The stream holds no tags, so both directions depend on this order. It also fixes the image
  // offsets: flag 0, byte 1, integer 2, unsignedInteger 6, number 10, position 14, rotation 26,
  // view 42, length 54, bytes 58. Moving a call shifts all that follow it.
  void Serialize(BitstreamPacker& p, float threshold) {
    p.Serialize(flag);
    p.Serialize(byte);
    p.Serialize(integer);
    p.Serialize(unsignedInteger);
    p.Serialize(number, threshold);
    p.Serialize(position, threshold);
    p.Serialize(rotation, threshold);
    p.Serialize(view);
    p.Serialize(bytes, length);
  }
  bool operator==(const State& o) const {
    // Compares bit patterns, so a NaN equals itself and 0.0 differs from -0.0; a round trip has to
    // keep the exact bits.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, 4) == 0; };
    return flag == o.flag && byte == o.byte && integer == o.integer &&
           unsignedInteger == o.unsignedInteger && same(number, o.number) &&
           same(position.x, o.position.x) && same(position.y, o.position.y) &&
           same(position.z, o.position.z) && same(rotation.x, o.rotation.x) &&
           same(rotation.y, o.rotation.y) && same(rotation.z, o.rotation.z) &&
           same(rotation.w, o.rotation.w) && view == o.view &&
           bytes.substr(0, length) == o.bytes.substr(0, o.length) && length == o.length;
  }
};

// Zeroes about two thirds of the numeric fields, because zero is what a delta against an empty
// image treats as unchanged. Both the one-bit and the full path thus occur often.
State RandomState(std::mt19937& random) {
  State s;
  auto pick = [&](int n) { return int(random() % n); };
  s.flag = pick(2);
  s.byte = uint8_t(pick(3) ? 0 : random());
  s.integer = pick(3) ? 0 : int32_t(random());
  s.unsignedInteger = pick(3) ? 0 : uint32_t(random());
  auto f = [&]() {
    return pick(3) ? 0.0f : std::uniform_real_distribution<float>(-1e4f, 1e4f)(random);
  };
  s.number = f();
  s.position = {f(), f(), f()};
  s.rotation = {f(), f(), f(), f()};
  switch (pick(3)) {
    case 0:
      break;
    case 1:
      s.view = NetworkViewID::Scene(random() % 16384, random() % 32768);
      break;
    default:
      // The + 1 lets the highest permitted id be drawn as well.
      s.view = NetworkViewID::Allocated(random() % (NetworkViewID::kMaxAllocatedID + 1));
      break;
  }
  s.length = pick(4) ? pick(20) : 0;
  // Any byte value may occur, zero included, so the string must be handled by its length and not
  // by a terminator.
  for (int i = 0; i < s.length; ++i) s.bytes += char(random());
  return s;
}

// Writes `now` against `previous` (an image, possibly empty) and reads it back against the same
// image; both sides must build the same new image.
void DeltaRoundTrip(State now, const std::vector<uint8_t>& previous, float threshold, State& read,
                    std::vector<uint8_t>& writtenImage, std::vector<uint8_t>& readImage) {
  BitStream stream;
  writtenImage.reserve(previous.size());
  // Writer and reader get the same previous image but build separate new ones, so the caller can
  // compare the two.
  BitstreamPacker writer(stream, &writtenImage, previous.data(), int(previous.size()), false);
  now.Serialize(writer, threshold);
  // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(writer.NoError());
  BitstreamPacker reader(stream, &readImage, previous.data(), int(previous.size()), true);
  read.Serialize(reader, threshold);
  ASSERT_TRUE(reader.NoError());
  // Bits left over would mean that the reader took fewer than the writer produced, even if the
  // values happened to match.
  EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

}  // namespace

TEST(BitstreamPacker, PlainModeSetsChangedAndKeepsAFailedReadFailed) {
  BitStream stream;
  BitstreamPacker writer(stream, false);
  EXPECT_FALSE(writer.HasChanged());
  EXPECT_TRUE(writer.IsWriting());
  uint8_t zero = 0;
  // Without a previous image even a zero counts as changed and costs its full 8 bits.
  writer.Serialize(zero);
  EXPECT_TRUE(writer.HasChanged());
  EXPECT_EQ(stream.GetNumberOfBitsUsed(), 8u);

  BitStream short31;
  // One bit too few for a uint32_t. The failed read must leave value at 77 and the bits in place,
  // or the 8-bit read below would find nothing.
  short31.WriteBitsOf(0x12345678, 31);
  BitstreamPacker reader(short31, true);
  uint32_t value = 77;
  reader.Serialize(value);
  EXPECT_EQ(value, 77u);
  EXPECT_FALSE(reader.NoError());
  uint8_t small = 0;
  reader.Serialize(small);  // a later, smaller read succeeds but does not restore the flag
  EXPECT_NE(small, 0);
  EXPECT_FALSE(reader.NoError());
  EXPECT_TRUE(reader.IsReading());
}

// Each case serializes one value against a hand-made previous image and states the exact bits
// written and whether HasChanged must report a change.
TEST(BitstreamPacker, DeltaWritesAsATable) {
  struct Case {
    const char* what;
    std::function<void(BitstreamPacker&)> serialize;
    std::vector<uint8_t> previous;
    int bits;
    bool changed;
  };
  auto bytesOf = [](auto v) {
    std::vector<uint8_t> image(sizeof v);
    std::memcpy(image.data(), &v, sizeof v);
    return image;
  };
  // Image order of a view id: level prefix, id, type. These numbers match Scene(5, 1).
  uint32_t viewImage[3] = {1, 5, 1};
  std::vector<uint8_t> view(12);
  std::memcpy(view.data(), viewImage, 12);
  // A byte string in the image: its length as four bytes, low byte first, then the two bytes 'a'
  // and 0.
  std::vector<uint8_t> ab = {2, 0, 0, 0, 'a', 0};
  const Case cases[] = {
      {"unchanged flag",
       [](BitstreamPacker& p) {
         bool v = true;
         p.Serialize(v);
       },
       {1},
       1,
       false},
      {"flipped flag",
       [](BitstreamPacker& p) {
         // A flag needs no marker in front of it, so a changed one costs the same single bit as an
         // unchanged one.
         bool v = false;
         p.Serialize(v);
       },
       {1},
       1,
       true},
      {"unchanged byte",
       [](BitstreamPacker& p) {
         uint8_t v = 9;
         p.Serialize(v);
       },
       {9},
       1,
       false},
      {"changed byte",
       [](BitstreamPacker& p) {
         // One bit for "changed" and 8 for the value.
         uint8_t v = 8;
         p.Serialize(v);
       },
       {9},
       9,
       true},
      {"unchanged int",
       [&](BitstreamPacker& p) {
         int32_t v = -3;
         p.Serialize(v);
       },
       bytesOf(int32_t(-3)), 1, false},
      {"changed uint",
       [&](BitstreamPacker& p) {
         uint32_t v = 4;
         p.Serialize(v);
       },
       bytesOf(uint32_t(3)), 33, true},
      {"int beyond the image reads as 0",
       [](BitstreamPacker& p) {
         // Three bytes cannot hold an int32_t, so they are not used in part: the previous value
         // counts as 0 and the 0 here is unchanged.
         int32_t v = 0;
         p.Serialize(v);
       },
       {1, 2, 3},
       1,
       false},
      {"float inside the threshold",
       [&](BitstreamPacker& p) {
         float v = 1.000005f;
         p.Serialize(v, 1e-5f);
       },
       bytesOf(1.0f), 1, false},
      {"float at the threshold",
       [&](BitstreamPacker& p) {
         // The difference is exactly 1.0, equal to the threshold; only a difference below it
         // counts as unchanged.
         float v = 2.0f;
         p.Serialize(v, 1.0f);
       },
       bytesOf(1.0f), 33, true},
      {"NaN counts as changed",
       [&](BitstreamPacker& p) {
         // Comparisons with NaN are false, so its difference is never "below the threshold" and it
         // is sent again although the bits are the same.
         float v = std::numeric_limits<float>::quiet_NaN();
         p.Serialize(v, 1.0f);
       },
       bytesOf(std::numeric_limits<float>::quiet_NaN()), 33, true},
      {"view id unchanged",
       [](BitstreamPacker& p) {
         NetworkViewID v = NetworkViewID::Scene(5, 1);
         p.Serialize(v);
       },
       view, 1, false},
      {"view id, other level prefix",
       [](BitstreamPacker& p) {
         // A different prefix alone is enough to send the whole id: 1 bit and 16 for the id.
         NetworkViewID v = NetworkViewID::Scene(5, 2);
         p.Serialize(v);
       },
       view, 17, true},
      {"view id, other type",
       [](BitstreamPacker& p) {
         NetworkViewID v{1, 5, 0};
         p.Serialize(v);
       },
       view, 17, true},
      {"bytes unchanged",
       [](BitstreamPacker& p) {
         std::string v("a\0", 2);
         int n = 2;
         p.Serialize(v, n);
       },
       ab, 1, false},
      {"bytes differing after a zero byte",
       [](BitstreamPacker& p) {
         // Differs from the image only behind the zero byte, so a comparison that stopped there
         // would miss it. The cost is 1 + 3 * 8 = 25 bits.
         std::string v("a\0x", 3);
         int n = 3;
         p.Serialize(v, n);
       },
       {3, 0, 0, 0, 'a', 0, 'y'},
       25,
       true},
      {"bytes of another length",
       [](BitstreamPacker& p) {
         // The image holds two bytes and this string one, so the length alone makes it changed: 1
         // + 8 bits.
         std::string v("a", 1);
         int n = 1;
         p.Serialize(v, n);
       },
       ab, 9, true},
      {"bytes beyond the image are absent",
       [](BitstreamPacker& p) {
         // The image announces five bytes but holds one, so there is no previous string to match,
         // and even an empty one is sent as a single bit.
         std::string v;
         int n = 0;
         p.Serialize(v, n);
       },
       {5, 0, 0, 0, 'a'},
       1 + 0,
       true},
  };
  for (const Case& c : cases) {
    BitStream stream;
    std::vector<uint8_t> image;
    BitstreamPacker packer(stream, &image, c.previous.data(), int(c.previous.size()), false);
    c.serialize(packer);
    EXPECT_EQ(int(stream.GetNumberOfBitsUsed()), c.bits) << c.what;
    EXPECT_EQ(packer.HasChanged(), c.changed) << c.what;
  }
}

TEST(BitstreamPacker, AFloatDriftingBelowTheThresholdIsSentOnceTheTotalReachesIt) {
  std::vector<uint8_t> previous(4, 0);
  float reference = 0;
  std::vector<bool> sent;
  float value = 0;
  for (int step = 0; step < 5; ++step) {
    // The totals are 4e-6, 8e-6 and 12e-6, so the third step is the first to reach 1e-5. The next
    // two lie only 4e-6 and 8e-6 above the value sent then.
    value += 4e-6f;
    BitStream stream;
    std::vector<uint8_t> image;
    BitstreamPacker packer(stream, &image, previous.data(), int(previous.size()), false);
    float v = value;
    packer.Serialize(v, 1e-5f);
    sent.push_back(packer.HasChanged());
    // An unsent float keeps its old value in the image. If the image took the current value, each
    // step would differ by just 4e-6 and the drift would never be sent.
    previous = image;
    std::memcpy(&reference, image.data(), 4);
    if (step == 2) EXPECT_EQ(reference, value);
    if (step < 2) EXPECT_EQ(reference, 0.0f);
  }
  EXPECT_EQ(sent, (std::vector<bool>{false, false, true, false, false}));
}

// Builds the expected image by hand, field by field without padding, so a change of order or width
// shows up here even when writer and reader still agree.
TEST(BitstreamPacker, TheByteImageLayout) {
  State s;
  s.flag = true;
  s.byte = 7;
  s.integer = -2;
  s.unsignedInteger = 3;
  s.number = 1.5f;
  s.position = {1, 2, 3};
  s.rotation = {4, 5, 6, 7};
  s.view = NetworkViewID::Scene(9, 4);
  s.bytes = "xyz";
  s.length = 3;
  BitStream stream;
  std::vector<uint8_t> image;
  BitstreamPacker packer(stream, &image, nullptr, 0, false);
  s.Serialize(packer, 0);
  std::vector<uint8_t> expected;
  auto put = [&](const void* p, size_t n) {
    expected.insert(expected.end(), static_cast<const uint8_t*>(p),
                    static_cast<const uint8_t*>(p) + n);
  };
  uint8_t one = 1;
  put(&one, 1);
  put(&s.byte, 1);
  put(&s.integer, 4);
  put(&s.unsignedInteger, 4);
  put(&s.number, 4);
  put(&s.position, 12);
  put(&s.rotation, 16);
  // Scene(9, 4) is stored with the prefix 4 first, then the id 9 and the type 1, each as a
  // uint32_t.
  uint32_t fields[3] = {4, 9, 1};
  put(fields, 12);
  int32_t length = 3;
  put(&length, 4);
  put("xyz", 3);
  EXPECT_EQ(image, expected);
  EXPECT_EQ(image.size(), 1u + 1 + 4 + 4 + 4 + 12 + 16 + 12 + 4 + 3);
}

TEST(BitstreamPacker, AgainstAnEmptyPreviousStateZerosCostOneBitAndReadBackExactly) {
  State zeros;
  zeros.length = 0;
  BitStream stream;
  std::vector<uint8_t> image;
  BitstreamPacker writer(stream, &image, nullptr, 0, false);
  zeros.Serialize(writer, 1e-5f);
  // Flag, byte, 2 ints, 1 + 3 + 4 floats, the view id: one bit each; the empty byte string is
  // absent in the empty image, so it is sent (a 1 bit and no bytes).
  EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 1 + 2 + 8 + 1 + 1);

  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    State now = RandomState(random), read;
    read.length = now.length;
    std::vector<uint8_t> written, readImage;
    DeltaRoundTrip(now, {}, 1e-5f, read, written, readImage);
    ASSERT_TRUE(read == now) << i;
    ASSERT_EQ(written, readImage);
  }
}

TEST(BitstreamPacker, RandomStatesRoundTripInBothModes) {
  std::mt19937 random(99);
  for (int i = 0; i < 300; ++i) {
    State now = RandomState(random);
    BitStream stream;
    BitstreamPacker writer(stream, false);
    now.Serialize(writer, 0);
    State read;
    read.length = now.length;
    BitstreamPacker reader(stream, true);
    read.Serialize(reader, 0);
    ASSERT_TRUE(reader.NoError());
    ASSERT_TRUE(read == now) << i;
  }
  // A chain of delta messages: the receiver's image follows the sender's exactly.
  std::vector<uint8_t> senderImage, receiverImage;
  State current = RandomState(random);
  for (int i = 0; i < 300; ++i) {
    // About half the messages repeat the last state, so unchanged values are tested against a
    // filled image; the flag flip below adds small changes.
    State next = random() % 2 ? RandomState(random) : current;
    if (random() % 2) next.flag = !next.flag;
    State read;
    read.length = next.length;
    std::vector<uint8_t> written, readImage;
    // Threshold 0, because a smaller change held back by a positive one would read as the old
    // value and fail the bitwise comparison.
    DeltaRoundTrip(next, senderImage, 0.0f, read, written, readImage);
    ASSERT_EQ(written, readImage) << i;
    ASSERT_TRUE(read == next) << i;
    // Serves as the previous image for both sides of the next message, which is sound only because
    // written and readImage were just found equal.
    senderImage = written;
    receiverImage = readImage;
    current = next;
  }
}

TEST(BitstreamPacker, RefusesWhatCannotBeWrittenOrRead) {
  BitStream stream;
  BitstreamPacker writer(stream, false);
  // One past the highest id that can be written; the refusal must come before any bit reaches the
  // stream.
  NetworkViewID huge = NetworkViewID::Allocated(NetworkViewID::kMaxAllocatedID + 1);
  writer.Serialize(huge);
  EXPECT_FALSE(writer.NoError());
  EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
  std::string two = "ab";
  // Claims five bytes of a string that holds two; the writer has to fail instead of reading past
  // the end.
  int five = 5;
  BitstreamPacker writer2(stream, false);
  writer2.Serialize(two, five);
  EXPECT_FALSE(writer2.NoError());

  // A length the stream cannot hold sizes nothing.
  BitStream small;
  small.Write(uint8_t(1));
  BitstreamPacker reader(small, true);
  std::string bytes = "kept";
  // 2^30 bytes asked of a stream that holds one. The length must be checked before the string is
  // resized, so "kept" survives.
  int length = 1 << 30;
  reader.Serialize(bytes, length);
  EXPECT_FALSE(reader.NoError());
  EXPECT_EQ(bytes, "kept");
}
