// korva-mkdata's mesh shapes for the battlefield's floor: a road's strip round its bends and the
// plane with its picture repeated.
#include <gtest/gtest.h>

#include <cmath>

#include "MeshAuthoring.h"
#include "MeshTestSupport.h"
#include "math/Vector2f.h"
#include "mesh/Mesh.h"

namespace {

TEST_F(MeshTest, AStripKeepsItsWidthRoundABendAndItsPictureRunsAlongIt) {
  MeshPtr made = NewMesh();
  Mesh& mesh = *made;
  std::string error;
  ASSERT_TRUE(AuthorMesh({"mesh", "Road", "strip", "width=4", "0,0;10,0;10,10"}, mesh, &error))
      << error;
  ASSERT_EQ(mesh.GetVertexCount(), 6u);
  std::vector<Vector3f> at;
  std::vector<Vector2f> uv;
  auto position = mesh.GetVertexBegin();
  auto texture = mesh.GetChannelBegin<Vector2f>(kVertexChannelUV);
  for (int i = 0; i < 6; ++i, ++position, ++texture) {
    at.push_back(*position);
    uv.push_back(*texture);
  }
  // The ends straight across, the right-angle bend's sides on its bisector, 2 · √2 apart.
  EXPECT_NEAR(Magnitude(at[0] - at[1]), 4, 1e-4);
  EXPECT_NEAR(Magnitude(at[2] - at[3]), 4 * std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(Magnitude(at[4] - at[5]), 4, 1e-4);
  EXPECT_NEAR(at[2].x + at[3].x, 20, 1e-4);
  EXPECT_NEAR(at[2].z + at[3].z, 0, 1e-4);
  // v a width's length a unit: 0 at the start, 2.5 at the bend, 5 at the end; u 0 and 1 across.
  EXPECT_FLOAT_EQ(uv[0].y, 0);
  EXPECT_FLOAT_EQ(uv[3].y, 2.5f);
  EXPECT_FLOAT_EQ(uv[5].y, 5);
  EXPECT_FLOAT_EQ(uv[4].x + uv[5].x, 1);

  ASSERT_TRUE(AuthorMesh({"mesh", "Floor", "plane", "tiles=4"}, mesh, &error)) << error;
  float most = 0;
  texture = mesh.GetChannelBegin<Vector2f>(kVertexChannelUV);
  for (UInt32 i = 0; i < mesh.GetVertexCount(); ++i, ++texture) most = std::max(most, texture->x);
  EXPECT_FLOAT_EQ(most, 4);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"mesh", "R", "strip", "width=4", "0,0"},
        {"mesh", "R", "strip", "width=4", "0,0;0,0"},
        {"mesh", "R", "strip", "width=0", "0,0;1,0"},
        {"mesh", "R", "strip", "width=4", "0,0;1"},
        {"mesh", "F", "plane", "tiles=0"},
        {"mesh", "F", "cube", "tiles=2"}}) {
    EXPECT_FALSE(AuthorMesh(bad, mesh, &error)) << bad.back();
  }
}

}  // namespace
