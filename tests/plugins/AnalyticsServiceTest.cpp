// The analytics stand-in's reading of an event's parameter text, against the reader as first
// written (whole copies of every entry and part) on generated texts of separators, keys and
// values, and a few texts whose meaning is fixed.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "plugins/AnalyticsService.h"

namespace {

using analyticsservice::Parameters;

std::vector<std::string> FormerSplit(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

Parameters FormerDecode(const std::string& text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  for (const std::string& entry : FormerSplit(text, "|||")) {
    std::vector<std::string> parts = FormerSplit(entry, "||");
    if (parts.size() != 2) continue;
    bool replaced = false;
    for (auto& [key, value] : parameters) {
      if (key != parts[0]) continue;
      value = parts[1];
      replaced = true;
    }
    if (!replaced) parameters.emplace_back(parts[0], parts[1]);
  }
  return parameters;
}

TEST(AnalyticsServiceTest, ParametersReadAsTheFormerReaderReadThem) {
  // Runs of one to five bars between short keys and values, repeated keys among them.
  std::mt19937 random(11);
  const char* const words[] = {"", "a", "b", "level", "|", "ab|", "|b", "x y"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 9);
    for (int i = 0; i < pieces; ++i) {
      text += words[random() % 8];
      text.append(1 + random() % 5, '|');
    }
    if (random() % 2 == 0) text += words[random() % 8];
    ASSERT_EQ(FormerDecode(text), analyticsservice::DecodeParameters(text)) << text;
  }
  const Parameters fixed = {{"level", "9"}, {"result", "won"}};
  EXPECT_EQ(fixed, analyticsservice::DecodeParameters("level||7|||result||won|||level||9"));
  EXPECT_EQ(Parameters{}, analyticsservice::DecodeParameters(""));
  EXPECT_EQ(Parameters{}, analyticsservice::DecodeParameters("a||b||c|||plain"));
  EXPECT_EQ((Parameters{{"", ""}}), analyticsservice::DecodeParameters("||"));
}

}  // namespace
