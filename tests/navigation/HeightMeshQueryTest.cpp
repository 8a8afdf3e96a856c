/*
 * Checks the heights HeightMeshQuery returns in three settings: on ground polygons against
 * Detour's own answer, on an off-mesh link against a formula worked out in the test, and with
 * terrains against fixed numbers. Each test builds a small navigation mesh, finds a polygon
 * reference in it and passes that to GetHeight together with a point. Init has to come first, as
 * it supplies the mesh, the terrains and the climb height.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestMesh.h"
#include "NavigationTestSetup.h"
#include "navigation/HeightMeshQuery.h"
#include "recastnavigation/DetourNavMesh.h"
#include "recastnavigation/DetourNavMeshQuery.h"
#include "terrain/TerrainData.h"

namespace {

// Owns the Detour query and frees it, so it is used in place and not copied. The include flags
// accept a polygon with at least one flag set.
struct MeshQuery {
  explicit MeshQuery(const dtNavMesh& mesh) : query(dtAllocNavMeshQuery()) {
    query->init(&mesh, 256);
    filter.setIncludeFlags(0xFFFF);
  }
  ~MeshQuery() { dtFreeNavMeshQuery(query); }
  // The extents are half sizes: the search reaches 0.2 to each side and 4 up and down. The result
  // is 0 when no polygon lies in that box.
  unsigned Nearest(float x, float y, float z, float* nearest) const {
    const float center[3] = {x, y, z}, extents[3] = {0.2f, 4.0f, 0.2f};
    dtPolyRef ref = 0;
    query->findNearestPoly(center, extents, &filter, &ref, nearest);
    return ref;
  }
  dtNavMeshQuery* query;
  dtQueryFilter filter;
};

// A terrain of 3 x 3 samples, 4 units a step, flat at the given height.
TerrainData* FlatTerrain(float height) {
  // The caller destroys the terrain. Its samples are all at the maximum, so the vertical scale
  // alone sets the surface height, and two steps of 4 make it 8 units wide.
  TerrainData* terrain = NewObject<TerrainData>();
  Heightmap& map = terrain->GetHeightmap();
  map.SetResolution(3, 3);
  map.SetScale(Vector3f(4, height, 4));
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z) map.SetHeight(x, z, Heightmap::kMaxHeight);
  return terrain;
}

}  // namespace

TEST_F(NavigationTest, DetailHeightsMatchDetourOnGroundPolygons) {
  NavTestMeshOptions options;
  NavMeshPtr mesh = BuildNavTestMesh(options);
  ASSERT_NE(mesh, nullptr);
  const dtNavMesh& constMesh = *mesh;
  ASSERT_GT(constMesh.getTile(0)->header->detailVertCount, 0);
  MeshQuery query(*mesh);
  HeightMeshQuery heights;
  heights.Init(mesh.get(), {}, 0.4f);
  EXPECT_FLOAT_EQ(heights.GetClimbAllowance(), 0.4f * 1.05f);
  int compared = 0;
  // The uneven steps give 12 values of x and 10 of z, 120 points spread over differing spots of
  // the polygons.
  for (float x = 2.0f; x < 18.0f; x += 1.37f)
    for (float z = 2.0f; z < 18.0f; z += 1.61f) {
      float nearest[3];
      const unsigned polygon = query.Nearest(x, NavTestGroundHeight(options, x, z), z, nearest);
      ASSERT_NE(polygon, 0u);
      float detour = 0.0f, ours = 0.0f;
      // Both sides are asked at the point snapped to the polygon, not at the raw grid point, so
      // they answer for the same place.
      const Vector3f point(nearest[0], nearest[1], nearest[2]);
      ASSERT_TRUE(dtStatusSucceed(query.query->getPolyHeight(polygon, nearest, &detour)));
      ASSERT_EQ(heights.GetHeight(polygon, point, &ours), HeightMeshQuery::kSuccess);
      EXPECT_NEAR(ours, detour, 1e-4f) << x << "," << z;
      ++compared;
    }
  EXPECT_GT(compared, 50);
}

TEST_F(NavigationTest, OffMeshLinksInterpolateBetweenTheirEnds) {
  NavTestMeshOptions options;
  options.offMeshLink = true;
  NavMeshPtr mesh = BuildNavTestMesh(options);
  ASSERT_NE(mesh, nullptr);
  const unsigned link = FindOffMeshPolygon(*mesh);
  ASSERT_NE(link, 0u);
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  mesh->getTileAndPolyByRef(link, &tile, &poly);
  // An off-mesh polygon has two vertices, the ends of the link; each index stands for three
  // floats.
  const float* a = &tile->verts[poly->verts[0] * 3];
  const float* b = &tile->verts[poly->verts[1] * 3];
  HeightMeshQuery heights;
  heights.Init(mesh.get(), {}, 0.0f);
  const Vector3f p(a[0] + 0.25f * (b[0] - a[0]), 0.0f, a[2]);
  // Distances are taken from p at height 0 and leave z out, which fits a link whose ends share one
  // z. With both ends at height 0, the quarter point gives d0 / (d0 + d1) = 0.25.
  const float d0 = std::sqrt((p.x - a[0]) * (p.x - a[0]) + a[1] * a[1]);
  const float d1 = std::sqrt((p.x - b[0]) * (p.x - b[0]) + b[1] * b[1]);
  float h = 0.0f;
  ASSERT_EQ(heights.GetHeight(link, p, &h), HeightMeshQuery::kSuccess);
  EXPECT_NEAR(h, a[1] + (b[1] - a[1]) * d0 / (d0 + d1), 1e-5f);
}

TEST_F(NavigationTest, TerrainsMeshAndMissesChooseTheRightHeight) {
  TerrainData* low = FlatTerrain(1.0f);
  TerrainData* high = FlatTerrain(3.0f);
  NavTestMeshOptions options;
  options.waveHeight = 0.0f;  // the mesh lies at 0
  NavMeshPtr mesh = BuildNavTestMesh(options);
  ASSERT_NE(mesh, nullptr);
  MeshQuery query(*mesh);
  float nearest[3];
  const unsigned ground = query.Nearest(4, 0, 4, nearest);
  ASSERT_NE(ground, 0u);
  const std::vector<NavMeshTerrainRecord> both = {{Vector3f(0, 0, 0), low},
                                                  {Vector3f(0, 0, 0), high}};
  struct Case {
    const char* what;
    unsigned polygon;
    std::vector<NavMeshTerrainRecord> terrains;
    Vector3f point;
    unsigned status;
    float height;
  } cases[] = {
      {"the higher terrain still below the raised point", 0, both, Vector3f(4, 3.5f, 4),
       HeightMeshQuery::kSuccess, 3.0f},
      {"a terrain above the raised point is skipped", 0, both, Vector3f(4, 2.0f, 4),
       HeightMeshQuery::kSuccess, 1.0f},
      {"outside every terrain and no polygon: the input height", 0, both, Vector3f(9, 5, 4),
       HeightMeshQuery::kFailure, 5.0f},
      {"the mesh, strictly closer than the terrain",
       ground,
       {{Vector3f(0, -2, 0), low}},
       Vector3f(4, 0.4f, 4),
       HeightMeshQuery::kSuccess,
       nearest[1]},
      {"the terrain when it is closer", ground, both, Vector3f(4, 2.9f, 4),
       HeightMeshQuery::kSuccess, 1.0f},
  };
  // The climb height is 0, so the raised point is the point itself. In the mesh case the terrain
  // lies at -2 + 1 = -1, which is 1.4 below the point, against 0.4 for the mesh. In the last case
  // the terrain at 3 is above 2.9 and drops out, and the one at 1 is 1.9 away against 2.9 for the
  // mesh.
  for (const Case& c : cases) {
    HeightMeshQuery heights;
    heights.Init(mesh.get(), c.terrains, 0.0f);
    // A start value no case expects, so a height that was never written fails, including in the
    // failure case, where the input height must come back.
    float h = -100.0f;
    EXPECT_EQ(heights.GetHeight(c.polygon, c.point, &h), c.status) << c.what;
    EXPECT_NEAR(h, c.height, 1e-3f) << c.what;
  }
  DestroyObjectNow(low);
  DestroyObjectNow(high);
}
