/*
 * Checks string helpers, version packing, GUID text and tick conversion mostly against literal
 * expected values. The table tests loop over a local Case array and stream the input text, so a
 * failure names its row. The tests share no state and can run in any order. Two of them depend on
 * the run itself: one draws random GUIDs, the other sleeps and compares two clocks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/Ticks.h"
#include "strings/GUID.h"
#include "strings/StringUtilities.h"
#include "strings/Version.h"

TEST(FormatString, LongResultsAreNotCut) {
  // A result beyond the 10239 characters of the formatting buffer comes back whole.
  const std::string piece(6000, 'x');
  // 6000 + 1 + 6000 + 1 + 2 characters make 12004, well past the buffer.
  const std::string result = FormatString("%s/%s/%d", piece.c_str(), piece.c_str(), 42);
  EXPECT_EQ(result.size(), 12004u);
  EXPECT_EQ(result, piece + "/" + piece + "/42");
  // 10239 and 10240 sit on either side of the buffer limit, where an off-by-one would drop the
  // last character.
  EXPECT_EQ(FormatString("%s", std::string(10239, 'y').c_str()).size(), 10239u);
  EXPECT_EQ(FormatString("%s", std::string(10240, 'y').c_str()).size(), 10240u);
  EXPECT_EQ(FormatString("%i-%s", -7, "a"), "-7-a");
  EXPECT_EQ(FormatString("%s", ""), "");
}

TEST(StringToFloat, ReadsSignDigitsAndFractionOnly) {
  struct Case {
    const char* text;
    float value;
    int consumed;
  };
  // The count covers sign, digits and point: "-12.5e3" stops at the e after 5 characters, so the
  // exponent is not applied, and "7." counts its point. The "-" row cannot check the sign of zero,
  // since -0.0f equals 0.0f.
  const Case cases[] = {
      {"-12.5e3", -12.5f, 5}, {"+3", 3.0f, 2}, {"0.125x", 0.125f, 5}, {"7.", 7.0f, 2},
      {"abc", 0.0f, 0},       {"-", -0.0f, 1}, {".5", 0.5f, 2},       {"1.1", 1.1f, 3},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a call that leaves the count unwritten fails.
    int consumed = -1;
    EXPECT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  EXPECT_EQ(StringToFloat("2.25"), 2.25f);
}

TEST(StringHelpers, NumbersAndCase) {
  // The lowest int is spelled as a subtraction because 2147483648 does not fit in an int literal.
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(StringToInt("  -42abc"), -42);
  EXPECT_EQ(StringToInt("x"), 0);
  EXPECT_EQ(ToLower('A'), 'a');
  EXPECT_EQ(ToLower('['), '[');
  EXPECT_EQ(ToUpper(static_cast<char>(0xE4)), static_cast<char>(0xE4));  // not ASCII
  EXPECT_EQ(ToUpper(std::string("MixEd 1")), "MIXED 1");
  EXPECT_LT(StrICmp("ABC", "abd"), 0);
  // The exact value matters here, not just its sign: the difference of the first letters that
  // differ, -1.
  EXPECT_EQ(StrICmp("ABC", "abd"), 'c' - 'd');
  EXPECT_EQ(StrICmp("Hello", "hELLO"), 0);
  EXPECT_GT(StrICmp("abc", "ab"), 0);
  EXPECT_GT(StrICmp("\xe4", "a"), 0);  // bytes compare unsigned
  EXPECT_TRUE(BeginsWith("Assets/x", "Assets"));
  EXPECT_TRUE(BeginsWith("x", ""));
  EXPECT_FALSE(BeginsWith("As", "Assets"));
  EXPECT_TRUE(BeginsWith(std::string("library/a"), "library/"));
  EXPECT_FALSE(BeginsWith(std::string("lib"), "library/"));
  EXPECT_EQ(ConcatenateStrings("ab", "cd"), "abcd");
}

TEST(ReplaceString, ReplacesOnceAfterStartWithoutRescanning) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    size_t start;
    const char* expected;
  };
  // Start 2 in the "x-x-x" row leaves the x at index 0 alone. An empty search text matches
  // nothing, so the call ends with the text unchanged.
  const Case cases[] = {
      {"a.b.c", ".", "::", 0, "a::b::c"},
      {"aaa", "a", "aa", 0, "aaaaaa"},  // inserted text is not scanned again
      {"x-x-x", "x", "y", 2, "x-y-y"},
      {"abc", "", "z", 0, "abc"},
      {"abc", "d", "z", 0, "abc"},
      {"gl_FragColor = gl_FragColor * 2.0;", "gl_FragColor", "c", 0, "c = c * 2.0;"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceString(text, c.find, c.replacement, c.start);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(GetNumericVersion, PacksVersionTexts) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // Decimal digits are stored as hex nibbles: two for the major number, one each for minor and
  // patch, one for the letter, three for the build. "4.0.0a12" gives 04, 0, 0, 4, 012. A missing
  // letter counts as f (8), and "f1234" keeps just 123.
  const Case cases[] = {
      {"3.5.1f2", 0x03518002u},
      {"2.6.1b3", 0x02616003u},
      {"3.5", 0x03508000u},
      {"1.6.0", 0x01608000u},
      {"", 0u},
      {"4.0.0a12", 0x04004012u},
      {"3.1.0d5", 0x03102005u},
      {"3.5.7R123", 0x03578123u},
      {"12.3.4p1", 0x12340001u},
      {"3.5.1f", 0x03518000u},
      {"3.5.1f1234", 0x03518123u},
      {"3.5.1F2", 0x03518002u},
  };
  for (const Case& c : cases) EXPECT_EQ(GetNumericVersion(c.text), c.value) << c.text;
  // 0x03506003 is below 0x03508001: the letter nibble outranks the build number.
  EXPECT_LT(GetNumericVersion("3.5.0b3"), GetNumericVersion("3.5.0f1"));
}

TEST(GUID, TextFormIsLowNibbleFirstPerWord) {
  GUID guid;
  guid.data[0] = 1;
  EXPECT_EQ(GUIDToString(guid), "10000000000000000000000000000000");
  // Word 0 fills characters 0 to 7, starting with its lowest nibble, 8; word 3 fills characters 24
  // to 31.
  guid.data[0] = 0x12345678u;
  guid.data[3] = 0xABCDEF01u;
  EXPECT_EQ(GUIDToString(guid), "87654321000000000000000010fedcba");
}

TEST(GUID, CreatesRandomVersion4Uuids) {
  const GUID a = CreateGUID();
  const GUID b = CreateGUID();
  EXPECT_NE(a, b);
  // Byte 6 of a random UUID holds version 4 in its high nibble, byte 8 the variant bits 10;
  // they are the third byte of word 1 and the first byte of word 2.
  EXPECT_EQ((a.data[1] >> 16) & 0xF0u, 0x40u);
  EXPECT_EQ(a.data[2] & 0xC0u, 0x80u);
  const std::string text = GUIDToString(a);
  EXPECT_EQ(text.size(), 32u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Ticks, NanosecondTimebaseWrapsModulo64Bits) {
  EXPECT_EQ(TicksToNanoseconds(0), 0u);
  EXPECT_EQ(TicksToNanoseconds(1234567890123ull), 1234567890123ull);
  EXPECT_EQ(TicksToNanoseconds(~0ull), ~0ull);
  const uint64_t before = GetTicks();
  EXPECT_GE(GetTicks(), before);
}

// The span counter times draw calls: a span it measures converts to what the monotonic clock
// measured around it, whichever counter it reads.
TEST(Ticks, SpanCounterConvertsToMonotonicTicks) {
  EXPECT_EQ(SpanCounterToTicks(0), 0);
  // The outer clock is read before the first span read and after the last, so its interval
  // encloses the span and can serve as an upper bound.
  const uint64_t outerStart = GetTicks();
  const uint64_t start = ReadSpanCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint64_t end = ReadSpanCounter();
  const uint64_t outer = GetTicks() - outerStart;
  const int64_t span = SpanCounterToTicks(end - start);
  // In nanoseconds, 1 ms below the requested sleep.
  EXPECT_GE(span, 19000000);
  // Allows 1% for the conversion: an outer time of 20100000 permits up to 20301000.
  EXPECT_LE(span, static_cast<int64_t>(outer) + static_cast<int64_t>(outer) / 100);
  // The unsigned subtraction wraps to a huge number, which must be read as a small negative span.
  EXPECT_LT(SpanCounterToTicks(start - end), 0);
}
