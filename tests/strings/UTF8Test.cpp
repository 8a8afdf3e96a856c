/*
 * Tests UTF-8 to UTF-16 conversion at two levels: the pointer-based function with its result
 * codes, and the array and string forms that return a bool. Convert runs the pointer-based
 * function and gathers what it read and wrote for the table test. Random valid text is encoded by
 * AppendUTF8, converted, and compared with what iconv makes of the same bytes.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "strings/UTF8.h"

namespace {

// Copies into a std::vector so that results compare directly with the expected lists.
std::vector<uint16_t> Units(const dynamic_array<uint16_t>& array) {
  return std::vector<uint16_t>(array.begin(), array.end());
}

struct ConversionRun {
  ConversionResult result;
  size_t consumed;
  std::vector<uint16_t> units;
};

// The target holds one unit more than the converter is told about. That guard must still be 0xBEEF
// afterwards, and it keeps the buffer non-empty when room is 0. Consumed bytes and written units
// are worked out from how far the two pointers moved.
ConversionRun Convert(const std::string& bytes, size_t room, bool lenient) {
  std::vector<uint16_t> target(room + 1, 0xBEEF);
  const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes.data());
  uint16_t* out = target.data();
  ConversionRun run;
  run.result =
      ConvertUTF8toUTF16(&source, source + bytes.size(), &out, target.data() + room, lenient);
  run.consumed = static_cast<size_t>(source - reinterpret_cast<const uint8_t*>(bytes.data()));
  run.units.assign(target.data(), out);
  EXPECT_EQ(target[room], 0xBEEF) << "wrote past the target end";
  return run;
}

// glibc's conversion of valid UTF-8, as an independent oracle.
std::vector<uint16_t> IconvUTF16(const std::string& bytes) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would shift the
  // comparison by one unit.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  // A UTF-8 byte yields at most one 16-bit unit, so twice the input size is enough.
  std::vector<char> out(bytes.size() * 2 + 2);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // iconv reports failure as -1 cast to size_t.
  EXPECT_NE(done, static_cast<size_t>(-1));
  // iconv lowers outLeft by the bytes it wrote, so the difference is the output size. The loop
  // joins bytes low first, 0xAC and 0x20 giving 0x20AC; the unsigned casts stop sign extension
  // from filling the high byte.
  std::vector<uint16_t> units((out.size() - outLeft) / 2);
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<uint16_t>(static_cast<unsigned char>(out[2 * i]) |
                                     static_cast<unsigned char>(out[2 * i + 1]) << 8);
  return units;
}

// For 0x20AC the three-byte branch writes E2 82 AC. Surrogates are not filtered here, so the
// caller must replace them to get valid text.
void AppendUTF8(std::string& text, uint32_t cp) {
  if (cp < 0x80) {
    text += static_cast<char>(cp);
  } else if (cp < 0x800) {
    text += static_cast<char>(0xC0 | cp >> 6);
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    text += static_cast<char>(0xE0 | cp >> 12);
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | cp >> 18);
    text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

TEST(UTF8, ConversionRuns) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t room;
    ConversionResult result;
    size_t consumed;
    std::vector<uint16_t> units;
  };
  // On failure, consumed stops at the start of the sequence that could not be converted. In "no
  // room for a pair", a takes one of two units and the pair needs two, so neither half is written.
  const Case cases[] = {
      {"ascii", "abc", 8, kConversionOK, 3, {0x61, 0x62, 0x63}},
      {"pair", "\xF0\x9F\x98\x80", 8, kConversionOK, 4, {0xD83D, 0xDE00}},
      {"two and three bytes", "\xC3\xA4\xE2\x82\xAC", 8, kConversionOK, 5, {0xE4, 0x20AC}},
      {"largest", "\xF4\x8F\xBF\xBF", 8, kConversionOK, 4, {0xDBFF, 0xDFFF}},
      {"encoded surrogate", "a\xED\xA0\x80", 8, kSourceIllegal, 1, {0x61}},
      {"trailing lead byte", "ab\xE2", 8, kSourceExhausted, 2, {0x61, 0x62}},
      {"truncated pair", "\xF0\x9F\x98", 8, kSourceExhausted, 0, {}},
      {"overlong", "\xC0\xAF", 8, kSourceIllegal, 0, {}},
      {"overlong three", "\xE0\x80\xAF", 8, kSourceIllegal, 0, {}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 8, kSourceIllegal, 0, {}},
      {"lead F5", "\xF5\x80\x80\x80", 8, kSourceIllegal, 0, {}},
      {"five bytes", "\xF8\x88\x80\x80\x80", 8, kSourceIllegal, 0, {}},
      {"lone continuation", "\x80", 8, kSourceIllegal, 0, {}},
      {"bad continuation", "\xC3\x28", 8, kSourceIllegal, 0, {}},
      {"bad continuation after ED", "\xED\x10\x80", 8, kSourceIllegal, 0, {}},
      {"no room for a pair", "a\xF0\x9F\x98\x80", 2, kTargetExhausted, 1, {0x61}},
      {"no room at all", "ab", 1, kTargetExhausted, 1, {0x61}},
      {"empty", "", 0, kConversionOK, 0, {}},
  };
  for (const Case& c : cases) {
    // Each row must give the same outcome with lenient on and off.
    for (bool lenient : {true, false}) {
      const ConversionRun run = Convert(c.bytes, c.room, lenient);
      EXPECT_EQ(run.result, c.result) << c.name;
      EXPECT_EQ(run.consumed, c.consumed) << c.name;
      EXPECT_EQ(run.units, c.units) << c.name;
    }
  }
}

TEST(UTF8, StringAndArrayForms) {
  dynamic_array<uint16_t> array;
  // The array is reused across these calls, so each one must also replace the earlier content.
  EXPECT_TRUE(ConvertUTF8ToUTF16Array("h\xC3\xA9llo", array));
  EXPECT_EQ(Units(array), (std::vector<uint16_t>{0x68, 0xE9, 0x6C, 0x6C, 0x6F}));
  // A trailing incomplete sequence is dropped, and the call still reports success.
  EXPECT_TRUE(ConvertUTF8ToUTF16Array("ok\xE2", array));
  EXPECT_EQ(Units(array), (std::vector<uint16_t>{0x6F, 0x6B}));
  // Illegal input empties the array.
  EXPECT_FALSE(ConvertUTF8ToUTF16Array("x\xED\xA0\x80y", array));
  EXPECT_TRUE(array.empty());
  EXPECT_TRUE(ConvertUTF8ToUTF16Array("", array));
  EXPECT_TRUE(array.empty());

  uint16_t target[4];
  // Starting at -1 shows that the failing call below sets the count to 0 itself.
  int units = -1;
  EXPECT_FALSE(ConvertUTF8ToUTF16String("\xC0\x80", 2, target, &units));
  EXPECT_EQ(units, 0);
  EXPECT_TRUE(ConvertUTF8ToUTF16String("\xF0\x9F\x98\x80", 4, target, &units));
  EXPECT_EQ(units, 2);
}

TEST(UTF8, AgreesWithIconvOnValidText) {
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> plane(0, 3);
  for (int round = 0; round < 50; ++round) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      const uint32_t limits[] = {0x80, 0x800, 0x10000, 0x110000};
      // Picking the upper limit first keeps short sequences frequent; one draw over the whole
      // range would give four-byte sequences about 94% of the time.
      uint32_t cp = std::uniform_int_distribution<uint32_t>(0, limits[plane(random)] - 1)(random);
      // Surrogate code points have no valid UTF-8 form, and iconv would reject them.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
      AppendUTF8(text, cp);
    }
    dynamic_array<uint16_t> array;
    ASSERT_TRUE(ConvertUTF8ToUTF16Array(text, array));
    ASSERT_EQ(Units(array), IconvUTF16(text)) << "round " << round;
  }
}
