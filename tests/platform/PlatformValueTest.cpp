// Property-list values as outside input: the typed readers' answers for every kind, and
// dictionaries that keep their key order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/linux/PlatformValue.h"

TEST(PlatformValueTest, TypedReadersAnswerAFallbackForOtherKinds) {
  struct Case {
    PlatformValue value;
    int64_t integer;
    bool boolean;
  };
  // A string's integer comes from its leading digits after blanks and a sign, so "  12abc" gives
  // 12 and "YES" gives 0. Values too large for int64_t, from numbers or strings, stop at its
  // maximum. The boolean does not simply follow the integer: "YES" is true although its integer is
  // 0, while "no", "000" and the empty string are false.
  const Case cases[] = {
      {PlatformValue(), 0, false},
      {PlatformValue::Bool(true), 1, true},
      {PlatformValue::Integer(-7), -7, true},
      {PlatformValue::Number(3.9), 3, true},
      {PlatformValue::Number(1e300), std::numeric_limits<int64_t>::max(), true},
      {PlatformValue::String("  12abc"), 12, true},
      {PlatformValue::String("-0042"), -42, true},
      {PlatformValue::String("99999999999999999999"), std::numeric_limits<int64_t>::max(), true},
      {PlatformValue::String("YES"), 0, true},
      {PlatformValue::String("true"), 0, true},
      {PlatformValue::String("no"), 0, false},
      {PlatformValue::String("000"), 0, false},
      {PlatformValue::String(""), 0, false},
      {PlatformValue::Array({PlatformValue::Integer(5)}), 0, false},
      {PlatformValue::Dictionary(), 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.IntegerValue(), c.integer) << static_cast<int>(c.value.GetKind());
    EXPECT_EQ(c.value.BoolValue(), c.boolean) << static_cast<int>(c.value.GetKind());
  }
  // An integer is not turned into text; the fallback is an empty string.
  EXPECT_EQ(PlatformValue::Integer(5).StringValue(), "");
  EXPECT_EQ(PlatformValue::String("x").StringValue(), "x");
}

TEST(PlatformValueTest, DictionariesKeepInsertionOrderAndReplaceInPlace) {
  PlatformValue d = PlatformValue::Dictionary({{"b", PlatformValue::Integer(1)},
                                               {"a", PlatformValue::Integer(2)},
                                               {"b", PlatformValue::Integer(3)}});
  // The second "b" replaces the value 1 with 3 but keeps the key's place, so two entries remain
  // with "b" still first.
  ASSERT_EQ(d.GetEntries().size(), 2u);
  EXPECT_EQ(d.GetEntries()[0].first, "b");
  EXPECT_EQ(d.GetEntries()[0].second.IntegerValue(), 3);
  EXPECT_EQ(d.GetEntries()[1].first, "a");
  EXPECT_EQ(d.Find("missing"), nullptr);
  // Find on a value that is no dictionary gives null, just like a missing key.
  EXPECT_EQ(PlatformValue::Integer(1).Find("a"), nullptr);
}
