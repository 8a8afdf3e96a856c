// korva-mkdata's battlefield floor pictures: the ground picture that tiles, a map's marks, rock
// patches and pools, the road and pond pictures laid over the floor; and the cross a pickup's
// faces show.
#include <gtest/gtest.h>

#include <cmath>

#include "PictureAuthoring.h"

namespace {

Picture Paint(const std::vector<std::string>& tokens) {
  Picture picture;
  std::string error;
  EXPECT_TRUE(PaintPicture(tokens, &picture, &error)) << error;
  return picture;
}

const uint8_t* Texel(const Picture& p, int x, int y) {
  return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
}

// The largest colour step between neighbouring texels along a row pair (x0, x1) over all rows.
int Step(const Picture& p, int x0, int x1) {
  int most = 0;
  for (int y = 0; y < p.height; ++y)
    for (int c = 0; c < 3; ++c)
      most = std::max(most, std::abs(Texel(p, x0, y)[c] - Texel(p, x1, y)[c]));
  return most;
}

TEST(GroundAuthoringTest, ATilingFloorJoinsItsOwnEdgesAsSmoothlyAsItsInside) {
  const Picture tiled = Paint({"picture", "Floor", "ground", "size=64", "seed=4", "tile=1"});
  const Picture plain = Paint({"picture", "Floor", "ground", "size=64", "seed=4"});
  // Across the seam (last column to the first) no worse than a step inside the picture.
  int inside = 0;
  for (int x = 1; x < 64; ++x) inside = std::max(inside, Step(tiled, x - 1, x));
  EXPECT_LE(Step(tiled, 63, 0), inside);
  EXPECT_GT(Step(plain, 63, 0), Step(tiled, 63, 0));
}

TEST(GroundAuthoringTest, RoadsRiversAndPondsAreClearBeyondTheirEdges) {
  const Picture road = Paint({"picture", "Dirt", "road", "0.45,0.38,0.28,1", "size=64", "seed=3"});
  for (int y = 0; y < 64; y += 9) {
    EXPECT_EQ(Texel(road, 0, y)[3], 0) << "the side, row " << y;
    EXPECT_EQ(Texel(road, 32, y)[3], 255) << "the middle, row " << y;
  }
  // A river: water in the middle, a sandy bank between it and the clear sides.
  const Picture river =
      Paint({"picture", "Stream", "river", "0.16,0.3,0.42,1", "size=64", "seed=9"});
  for (int y = 0; y < 64; y += 9) {
    EXPECT_EQ(Texel(river, 0, y)[3], 0) << "the side, row " << y;
    const uint8_t* water = Texel(river, 32, y);
    EXPECT_EQ(water[3], 255) << "the middle, row " << y;
    EXPECT_GT(water[2], water[0]) << "blue water in the middle, row " << y;
    const uint8_t* bank = Texel(river, 58, y);
    EXPECT_GT(bank[0], bank[2]) << "a sandy bank, row " << y;
  }
  const Picture pond = Paint({"picture", "Pool", "pond", "0.16,0.3,0.42,1", "size=64", "seed=2"});
  EXPECT_EQ(Texel(pond, 0, 0)[3], 0);
  EXPECT_EQ(Texel(pond, 32, 32)[3], 255);
  EXPECT_GT(Texel(pond, 32, 32)[2], Texel(pond, 32, 32)[0]);  // water is blue in the middle
}

TEST(GroundAuthoringTest, AMapsMarksAndRocksLieWhereTheyAreGiven) {
  const Picture map = Paint({"picture", "Map", "ground", "size=64", "seed=1",
                             "marks=0.25,0.75,0.06,1,0,0", "rocks=0.75,0.25,0.1"});
  const uint8_t* mark = Texel(map, 16, 48);  // u 0.25, v 0.75 (row 0 at the bottom)
  EXPECT_EQ(mark[0], 255);
  EXPECT_EQ(mark[1], 0);
  const uint8_t* turned = Texel(map, 48, 16);
  EXPECT_LT(turned[0], 200);
  // A pool in the water's own colour or the pale one given for ice, where it is given.
  for (const bool frozen : {false, true}) {
    std::vector<std::string> tokens = {"picture", "Map",    "ground",
                                       "size=64", "seed=1", "water=0.75,0.75,0.15"};
    if (frozen) tokens.push_back("pool=0.78,0.88,0.95");
    const Picture painted = Paint(tokens);  // kept: the texel points into it
    const uint8_t* pool = Texel(painted, 48, 48);
    EXPECT_GT(pool[2], pool[0] + 20) << frozen;  // blue either way
    if (frozen)
      EXPECT_GT(pool[0], 120);  // pale ice
    else
      EXPECT_LT(pool[0], 80);  // dark water
  }
}

TEST(GroundAuthoringTest, ACrossLiesInTheMiddleOfItsBackWithinItsSpan) {
  const Picture kit = Paint(
      {"picture", "Kit", "cross", "1,0,0,1", "back=1,1,1,1", "size=32", "arm=0.25", "span=0.75"});
  ASSERT_EQ(kit.width, 32);
  // Arms 8 texels wide (12..19) and 24 long (4..27), in both directions.
  const struct {
    int x, y;
    bool red;
  } texels[] = {{16, 16, true}, {4, 15, true},   {27, 16, true},  {16, 4, true},   {15, 27, true},
                {3, 16, false}, {28, 16, false}, {16, 3, false},  {16, 28, false}, {11, 4, false},
                {12, 4, true},  {19, 27, true},  {20, 27, false}, {0, 0, false},   {31, 31, false}};
  for (const auto& t : texels) {
    const uint8_t* texel = Texel(kit, t.x, t.y);
    EXPECT_EQ(texel[1], t.red ? 0 : 255) << t.x << "," << t.y;
    EXPECT_EQ(texel[0], 255) << t.x << "," << t.y;
  }
}

TEST(GroundAuthoringTest, BadSettingsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"picture", "A", "ground", "tile=2"},
      {"picture", "A", "ground", "marks=0.5,0.5,0.1,1,0"},
      {"picture", "A", "ground", "marks=0.5,0.5,0.1,2,0,0"},
      {"picture", "A", "ground", "rocks=0.5,0.5"},
      {"picture", "A", "ground", "pool=0.5,0.5"},
      {"picture", "A", "road", "size=64"},
      {"picture", "A", "pond", "0.1,0.2,0.3,1", "size=3"},
      {"picture", "A", "cross", "back=1,1,1,1"},
      {"picture", "A", "cross", "1,0,0,1", "arm=0.8", "span=0.5"},
      {"picture", "A", "cross", "1,0,0,1", "arm=0"},
      {"picture", "A", "cross", "1,0,0,1", "back=1,1"},
  };
  for (const auto& tokens : cases) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(PaintPicture(tokens, &picture, &error)) << tokens.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
