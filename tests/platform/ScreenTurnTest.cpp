// The quarter turns a device's glass shows a view with: places of the glass and the view, the
// glass's size and a picture turned onto it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/ScreenTurn.h"

namespace {

TEST(ScreenTurn, TheViewsCornersLieWhereTheTurnPutsThemAndComeBack) {
  // A view of 1024 x 768 points on a glass of 768 x 1024, both from the top left.
  struct Case {
    int quarters;
    float x, y, gx, gy;
  };
  const Case cases[] = {
      // A quarter clockwise: the view's top runs down the glass's right edge.
      {1, 0, 0, 768, 0},
      {1, 1024, 0, 768, 1024},
      {1, 0, 768, 0, 0},
      {1, 100, 20, 748, 100},
      // The other way: the view's top runs up the left edge.
      {-1, 0, 0, 0, 1024},
      {-1, 1024, 768, 768, 0},
      {-1, 100, 20, 20, 924},
      {0, 100, 20, 100, 20},
  };
  for (const Case& c : cases) {
    ScreenTurn turn;
    turn.quarters = c.quarters;
    const float width = c.quarters == 0 ? 768.0f : 1024.0f;
    const float height = c.quarters == 0 ? 1024.0f : 768.0f;
    float gx = 0, gy = 0, x = 0, y = 0;
    turn.GlassPointOf(width, height, c.x, c.y, &gx, &gy);
    EXPECT_EQ(gx, c.gx) << c.quarters << " at " << c.x << ", " << c.y;
    EXPECT_EQ(gy, c.gy) << c.quarters << " at " << c.x << ", " << c.y;
    turn.ViewPointOf(width, height, gx, gy, &x, &y);
    EXPECT_EQ(x, c.x) << c.quarters;
    EXPECT_EQ(y, c.y) << c.quarters;
  }
  EXPECT_EQ(ScreenTurn::ForViewAngle(1.5707964f, true).quarters, 1);
  EXPECT_EQ(ScreenTurn::ForViewAngle(-1.5707964f, true).quarters, -1);
  EXPECT_EQ(ScreenTurn::ForViewAngle(1.5707964f, false).quarters, 0)
      << "a view of the glass's shape is shown as it is";
}

TEST(ScreenTurn, APictureIsTurnedOntoTheGlassAsItsPointsAre) {
  // A 3 x 2 picture, bottom row first, each pixel numbered by its place.
  const int width = 3, height = 2;
  std::vector<uint8_t> picture(width * height * 4, 0);
  for (int i = 0; i < width * height; ++i) picture[i * 4] = static_cast<uint8_t>(10 + i);
  auto at = [](const std::vector<uint8_t>& p, int w, int x, int y) { return p[(y * w + x) * 4]; };
  for (int quarters : {1, -1, 0}) {
    ScreenTurn turn;
    turn.quarters = quarters;
    std::vector<uint8_t> glass;
    turn.TurnPicture(width, height, picture.data(), &glass);
    int glassWidth = 0, glassHeight = 0;
    turn.GlassSizeOf(width, height, &glassWidth, &glassHeight);
    ASSERT_EQ(glass.size(), picture.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The pixel's middle from the top left, through the points' turn, back to a pixel from
        // the bottom left of the glass.
        float gx = 0, gy = 0;
        turn.GlassPointOf(width, height, x + 0.5f, height - y - 0.5f, &gx, &gy);
        const int px = static_cast<int>(gx), py = glassHeight - 1 - static_cast<int>(gy);
        EXPECT_EQ(at(glass, glassWidth, px, py), at(picture, width, x, y))
            << quarters << ": pixel " << x << ", " << y;
      }
  }
}

}  // namespace
