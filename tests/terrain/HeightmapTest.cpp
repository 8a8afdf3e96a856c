/*
 * Checks a heightmap's own arithmetic and then its hand-over to the physics kit. The first test
 * needs no kit: it covers size, clamping, interpolation and block reads. The second builds a
 * descriptor without the kit, then starts the SDK to create, refresh and release the height field.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/NxMeshes.h"
#include "physics/NxPhysicsSDK.h"
#include "terrain/Heightmap.h"

TEST(Heightmap, ClampedSamplesSizeAndInterpolation) {
  Heightmap map;
  map.SetResolution(3, 3);
  map.SetScale(Vector3f(10, 50, 10));
  // Sample (x, z) holds 1000 * (3x + z), so all values differ and swapped axes would show: (2, 1)
  // is 7000 but (1, 2) is 5000.
  for (int x = 0; x < 3; ++x)
    for (int z = 0; z < 3; ++z) map.SetHeight(x, z, static_cast<int16_t>(1000 * (x * 3 + z)));
  map.SetHeight(2, 2, Heightmap::kMaxHeight);
  const Vector3f size = map.GetSize();
  // Three samples make two cells, so each side is 2 * 10; a full sample reaches the vertical
  // scale, 50.
  EXPECT_EQ(size.x, 20);
  EXPECT_EQ(size.y, 50);
  EXPECT_EQ(size.z, 20);
  EXPECT_FLOAT_EQ(map.GetHeight(2, 2), 50.0f);
  EXPECT_FLOAT_EQ(map.GetHeight(-5, 7), map.GetHeight(0, 2));  // sample (0, 2)
  // (0.5, 0.25): cell (1, 0), tx 0, tz 0.5: the second triangle.
  const float a = map.GetHeight(1, 0), b = map.GetHeight(1, 1), c = map.GetHeight(2, 1);
  EXPECT_FLOAT_EQ(map.InterpolateHeight(0.5f, 0.25f), a + 0.0f * (c - b) + 0.5f * (b - a));
  // (0.9, 0.1): cell (1, 0), tx 0.8 > tz 0.2: the first triangle.
  const float a1 = map.GetHeight(1, 0), b1 = map.GetHeight(2, 0), c1 = map.GetHeight(2, 1);
  EXPECT_NEAR(map.InterpolateHeight(0.9f, 0.1f), a1 + 0.8f * (b1 - a1) + 0.2f * (c1 - b1), 1e-3);
  std::vector<float> heights(4);
  // The block is written with x running fastest.
  map.GetHeights(1, 1, 2, 2, heights.data());
  EXPECT_FLOAT_EQ(heights[0], 4000.0f / Heightmap::kMaxHeight);  // (1, 1)
  EXPECT_FLOAT_EQ(heights[1], 7000.0f / Heightmap::kMaxHeight);  // (2, 1)
  EXPECT_FLOAT_EQ(heights[2], 5000.0f / Heightmap::kMaxHeight);  // (1, 2)
}

TEST(Heightmap, HeightFieldDescriptorAndPhysicsHeightField) {
  Heightmap map;
  map.SetResolution(4, 2);
  map.SetHeight(3, 1, 1234);
  map.SetMaterialIndex(0x85);  // low 7 bits per sample, the rest for the shape
  NxHeightFieldDesc desc;
  std::vector<NxHeightFieldSample> samples;
  map.BuildHeightFieldDesc(&desc, &samples);
  EXPECT_EQ(desc.nbRows, 4u);
  EXPECT_EQ(desc.nbColumns, 2u);
  EXPECT_EQ(desc.sampleStride, 4u);
  EXPECT_EQ(desc.convexEdgeThreshold, 4.0f);
  // Samples lie row by row: row 3, column 1 of a two-column map is index 3 * 2 + 1 = 7.
  EXPECT_EQ(samples[3 * 2 + 1].height, 1234);
  EXPECT_EQ(samples[0].materialIndex0, 5);
  EXPECT_EQ(samples[0].tessFlag, 1);
  EXPECT_EQ(samples[0].materialIndex1, 5);

  EXPECT_EQ(map.GetHeightField(), nullptr);  // no physics kit running
  NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
  ASSERT_NE(sdk, nullptr);
  NxHeightField* field = map.GetHeightField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getNbRows(), 4u);
  EXPECT_EQ(field->getHeight(3, 1), 1234);
  map.SetHeight(0, 0, 77);
  map.CreateHeightField();  // refreshed in place
  EXPECT_EQ(map.GetHeightField(), field);
  EXPECT_EQ(field->getHeight(0, 0), 77);
  // The field belongs to the running SDK, so it is released before the SDK is.
  map.ReleaseHeightField();
  NxReleasePhysicsSDK(sdk);
}
