/*
 * Checks colour conversion, gradient evaluation and rectangle intersection on small hand-worked
 * values. The gradient tests write keys, times and counts straight into the public fields and then
 * evaluate.
 */
#include <gtest/gtest.h>

#include "math/ColorRGBA.h"
#include "math/ColorSpace.h"
#include "math/Gradient.h"
#include "math/Rectf.h"

TEST(ColorTest, NormalizedToByte) {
  struct Case {
    float in;
    int out;
  };
  // Input is clamped to 0..1 and rounded: 0.5 × 255 = 127.5 gives 128, and 0.2 × 255 gives 51.
  for (Case c : {Case{-0.5f, 0}, Case{0.0f, 0}, Case{0.5f, 128}, Case{1.0f, 255}, Case{2.0f, 255},
                 Case{0.2f, 51}})
    EXPECT_EQ(NormalizedToByte(c.in), c.out) << c.in;
  EXPECT_EQ(ColorRGBA32(ColorRGBAf(1, 0.5f, -1, 2)), ColorRGBA32(255, 128, 0, 255));
  EXPECT_EQ(ColorRGBAf(ColorRGBA32(255, 0, 51, 255)), ColorRGBAf(1, 0, 0.2f, 1));
  // Red is the lowest byte and alpha the highest.
  EXPECT_EQ(ColorRGBA32(1, 2, 3, 4).GetUInt32(), 0x04030201u);
}

TEST(ColorTest, ActiveColorSpaceIsUnsetBeforeGraphics) { EXPECT_EQ(GetActiveColorSpace(), -1); }

TEST(GradientTest, DefaultIsWhiteEverywhere) {
  Gradient g;
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 5.0f})
    EXPECT_EQ(g.Evaluate(t), ColorRGBA32(255, 255, 255, 255)) << t;
}

TEST(GradientTest, RedToBlueHalfway) {
  Gradient g;
  g.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
  g.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
  EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(128, 0, 128, 255));
  EXPECT_EQ(g.Evaluate(-2.0f), ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(g.Evaluate(1.0f), ColorRGBA32(0, 0, 255, 255));
}

TEST(GradientTest, NoKeysGiveWhite) {
  Gradient g;
  g.m_Keys[0] = g.m_Keys[1] = ColorRGBA32(10, 20, 30, 40);
  // With both counts at 0 the stored keys must be ignored.
  g.m_NumColorKeys = g.m_NumAlphaKeys = 0;
  EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(255, 255, 255, 255));
}

TEST(GradientTest, KeyTimeComparesStrictly) {
  // Three colour keys; a time that quantises exactly onto the middle key takes the middle key's
  // colour and moves on to the next key, blending from the middle key.
  Gradient g;
  g.m_NumColorKeys = 3;
  g.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
  g.m_Keys[1] = ColorRGBA32(200, 0, 0, 255);
  g.m_Keys[2] = ColorRGBA32(0, 200, 0, 255);
  g.m_ColorTimes[1] = GradientQuantizeTime(0.5f);
  g.m_ColorTimes[2] = 65535;
  EXPECT_EQ(g.m_ColorTimes[1], 32768);
  EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(200, 0, 0, 255));
  // Halfway between the keys at 32768 and 65535, so green is half of 200.
  EXPECT_EQ(g.Evaluate(0.75f).g, 100);
}

TEST(GradientTest, CountsAboveEightStayInsideTheKeys) {
  Gradient g;
  g.m_NumColorKeys = g.m_NumAlphaKeys = 200;
  for (auto& t : g.m_ColorTimes) t = 0;
  for (auto& t : g.m_AlphaTimes) t = 0;
  // A count of 200 acts as eight. All times are 0, so 0.5 lies past the last key and takes key 7.
  g.m_Keys[7] = ColorRGBA32(1, 2, 3, 4);
  EXPECT_EQ(g.Evaluate(0.5f), ColorRGBA32(1, 2, 3, 4));
}

TEST(RectTest, Intersect) {
  Rectf r(0, 0, 10, 10);
  // The overlap runs from 5 to 10 in x and from 0 to 5 in y. Without an overlap the size becomes
  // 0, never negative.
  r.Intersect(Rectf(5, -5, 10, 10));
  EXPECT_EQ(r, Rectf(5, 0, 5, 5));
  Rectf disjoint(0, 0, 1, 1);
  disjoint.Intersect(Rectf(3, 4, 2, 2));
  EXPECT_EQ(disjoint, Rectf(3, 4, 0, 0));
}
