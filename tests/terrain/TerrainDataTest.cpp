/*
 * Checks a terrain object's stored form, its height queries and the messages it sends to its
 * users. The layout test turns a generated type tree into flat "path type" lines, compares them
 * with a fixed list, then writes, reads and rewrites the object and compares the bytes. Other
 * tests query rectangles of samples, alter one stored byte to see how loading copes, and follow
 * the change flags that listener components receive. Each test destroys its terrain by hand, while
 * listeners are left to the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TerrainTestKit.h"
#include "TransferTestSupport.h"
#include "serialize/TypeTreeTransfer.h"
#include "terrain/TerrainData.h"

namespace {

// Walks the tree depth first and appends one line per field, parents before children. Types named
// in the first condition are written as leaves or, for vectors, handled separately below. A
// vector's element fields are listed under the vector's own path, with no segment for the array or
// element node: minWidth inside m_DetailPrototypes becomes
// "m_DetailDatabase.m_DetailPrototypes.minWidth float".
void Flatten(const TypeTree& node, const std::string& prefix, std::vector<std::string>* out) {
  for (const TypeTree& child : node.m_Children) {
    const std::string path = prefix.empty() ? child.m_Name : prefix + "." + child.m_Name;
    out->push_back(path + " " + child.m_Type);
    if (child.m_Type != "vector" && child.m_Type != "string" &&
        child.m_Type.rfind("PPtr<", 0) != 0 && child.m_Type != "Vector3f" &&
        child.m_Type != "Vector2f" && child.m_Type != "AABB")
      Flatten(child, path, out);
    if (child.m_Type == "vector") {
      // A vector's first child is its array node, whose last child describes the element. front()
      // and back() need non-empty child lists, so a vector node without this shape must not reach
      // here.
      const TypeTree& element = child.m_Children.front().m_Children.back();
      // Elements of these types add no lines, so a vector of UInt8 appears as its own line alone.
      if (element.m_Type.rfind("PPtr<", 0) != 0 && element.m_Type != "Vector3f" &&
          element.m_Type != "UInt8" && element.m_Type != "SInt16" && element.m_Type != "float")
        Flatten(element, path, out);
    }
  }
}

// The fixture does not track the terrain, so the caller must pass it to DestroyObjectNow. Width
// and height count samples, not the cells between them.
TerrainData* MakeTerrain(int width, int height, const Vector3f& scale) {
  TerrainData* terrain = NewObject<TerrainData>();
  terrain->GetHeightmap().SetResolution(width, height);
  terrain->GetHeightmap().SetScale(scale);
  return terrain;
}

}  // namespace

TEST_F(TerrainTest, StoredLayoutNestsTheTreesInTheDetailDatabaseAndRoundTrips) {
  TerrainData* terrain = MakeTerrain(3, 2, Vector3f(2, 600, 2));
  // (2, 1) is the far corner of the 3 x 2 grid, and the unequal sides let the sample index checked
  // below tell x from y.
  terrain->GetHeightmap().SetHeight(2, 1, 1234);
  TreeInstance tree;
  tree.position = Vector3f(0.25f, 0, 0.5f);
  tree.color = ColorRGBA32(1, 2, 3, 4);
  tree.index = 1;
  terrain->GetTreeDatabase().GetInstances().push_back(tree);
  // Two prototypes, so that the instance's index 1 has an entry to refer to.
  terrain->GetTreeDatabase().GetTreePrototypes().resize(2);
  terrain->GetDetailDatabase().GetPrototypes().resize(1);
  terrain->GetDetailDatabase().GetPatches().resize(1);
  terrain->GetDetailDatabase().GetPatches()[0].layerIndices = {7, 8, 9};
  terrain->GetSplatDatabase().GetSplatPrototypes().resize(1);

  TypeTree root;
  GenerateTypeTree(*terrain, &root);
  EXPECT_EQ(root.m_Type, "TerrainData");
  std::vector<std::string> paths;
  Flatten(root, "", &paths);
  // Lines are compared by position, so field order counts. The trees were added through
  // GetTreeDatabase() but are expected under m_DetailDatabase. ColorRGBA covers two layouts: the
  // detail colours expand to four floats, while a tree instance's colours hold one UInt32 named
  // rgba.
  const std::vector<std::string> expected = {
      "m_Name string",
      "m_SplatDatabase SplatDatabase",
      "m_SplatDatabase.m_Splats vector",
      "m_SplatDatabase.m_Splats.texture PPtr<Texture2D>",
      "m_SplatDatabase.m_Splats.tileSize Vector2f",
      "m_SplatDatabase.m_Splats.tileOffset Vector2f",
      "m_SplatDatabase.m_AlphaTextures vector",
      "m_SplatDatabase.m_AlphamapResolution int",
      "m_SplatDatabase.m_BaseMapResolution int",
      "m_DetailDatabase DetailDatabase",
      "m_DetailDatabase.m_Patches vector",
      "m_DetailDatabase.m_Patches.bounds AABB",
      "m_DetailDatabase.m_Patches.layerIndices vector",
      "m_DetailDatabase.m_Patches.numberOfObjects vector",
      "m_DetailDatabase.m_DetailPrototypes vector",
      "m_DetailDatabase.m_DetailPrototypes.prototype PPtr<GameObject>",
      "m_DetailDatabase.m_DetailPrototypes.prototypeTexture PPtr<Texture2D>",
      "m_DetailDatabase.m_DetailPrototypes.minWidth float",
      "m_DetailDatabase.m_DetailPrototypes.maxWidth float",
      "m_DetailDatabase.m_DetailPrototypes.minHeight float",
      "m_DetailDatabase.m_DetailPrototypes.maxHeight float",
      "m_DetailDatabase.m_DetailPrototypes.noiseSpread float",
      "m_DetailDatabase.m_DetailPrototypes.bendFactor float",
      "m_DetailDatabase.m_DetailPrototypes.healthyColor ColorRGBA",
      "m_DetailDatabase.m_DetailPrototypes.healthyColor.r float",
      "m_DetailDatabase.m_DetailPrototypes.healthyColor.g float",
      "m_DetailDatabase.m_DetailPrototypes.healthyColor.b float",
      "m_DetailDatabase.m_DetailPrototypes.healthyColor.a float",
      "m_DetailDatabase.m_DetailPrototypes.dryColor ColorRGBA",
      "m_DetailDatabase.m_DetailPrototypes.dryColor.r float",
      "m_DetailDatabase.m_DetailPrototypes.dryColor.g float",
      "m_DetailDatabase.m_DetailPrototypes.dryColor.b float",
      "m_DetailDatabase.m_DetailPrototypes.dryColor.a float",
      "m_DetailDatabase.m_DetailPrototypes.lightmapFactor float",
      "m_DetailDatabase.m_DetailPrototypes.renderMode int",
      "m_DetailDatabase.m_DetailPrototypes.usePrototypeMesh int",
      "m_DetailDatabase.m_PatchCount int",
      "m_DetailDatabase.m_PatchSamples int",
      "m_DetailDatabase.m_RandomRotations vector",
      "m_DetailDatabase.WavingGrassTint ColorRGBA",
      "m_DetailDatabase.WavingGrassTint.r float",
      "m_DetailDatabase.WavingGrassTint.g float",
      "m_DetailDatabase.WavingGrassTint.b float",
      "m_DetailDatabase.WavingGrassTint.a float",
      "m_DetailDatabase.m_WavingGrassStrength float",
      "m_DetailDatabase.m_WavingGrassAmount float",
      "m_DetailDatabase.m_WavingGrassSpeed float",
      "m_DetailDatabase.m_TreeInstances vector",
      "m_DetailDatabase.m_TreeInstances.position Vector3f",
      "m_DetailDatabase.m_TreeInstances.widthScale float",
      "m_DetailDatabase.m_TreeInstances.heightScale float",
      "m_DetailDatabase.m_TreeInstances.color ColorRGBA",
      "m_DetailDatabase.m_TreeInstances.color.rgba UInt32",
      "m_DetailDatabase.m_TreeInstances.lightmapColor ColorRGBA",
      "m_DetailDatabase.m_TreeInstances.lightmapColor.rgba UInt32",
      "m_DetailDatabase.m_TreeInstances.index int",
      "m_DetailDatabase.m_TreePrototypes vector",
      "m_DetailDatabase.m_TreePrototypes.prefab PPtr<GameObject>",
      "m_DetailDatabase.m_TreePrototypes.bendFactor float",
      "m_DetailDatabase.m_PreloadTextureAtlasData vector",
      "m_Heightmap Heightmap",
      "m_Heightmap.m_Heights vector",
      "m_Heightmap.m_PrecomputedError vector",
      "m_Heightmap.m_MinMaxPatchHeights vector",
      "m_Heightmap.m_DefaultPhysicMaterial PPtr<PhysicMaterial>",
      "m_Heightmap.m_Width int",
      "m_Heightmap.m_Height int",
      "m_Heightmap.m_Levels int",
      "m_Heightmap.m_Scale Vector3f",
  };
  // Running to the longer length, with "" standing in past either end, makes a missing or extra
  // field fail too. ASSERT stops at the first difference, since one inserted field would shift all
  // the lines after it.
  for (size_t i = 0; i < std::max(paths.size(), expected.size()); ++i)
    ASSERT_EQ(i < paths.size() ? paths[i] : "", i < expected.size() ? expected[i] : "") << i;
  EXPECT_EQ(root.FindChild("m_SplatDatabase")->m_MetaFlag & 1, 1u);
  EXPECT_EQ(root.FindChild("m_DetailDatabase")->m_MetaFlag & 1, 1u);
  EXPECT_EQ(root.FindChild("m_Heightmap")->m_MetaFlag & 1, 1u);
  const TypeTree* prototypes = root.FindChild("m_DetailDatabase")->FindChild("m_DetailPrototypes");
  ASSERT_NE(prototypes, nullptr);
  // Same route as in Flatten: the array node, then its last child. The version is that of the
  // element type, not of the vector.
  EXPECT_EQ(prototypes->m_Children.front().m_Children.back().m_Version, 2);

  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*terrain);
  TerrainData* read = NewObject<TerrainData>();
  // Reading must use up exactly the bytes written; a field skipped or read at the wrong size would
  // change the count.
  EXPECT_EQ(transfer_test::ReadBytes(bytes, *read), bytes.size());
  EXPECT_EQ(read->GetHeightmap().GetWidth(), 3);
  // Samples run along y first: index = x * height + y, here 2 * 2 + 1 = 5, the last of six.
  EXPECT_EQ(read->GetHeightmap().GetSamples()[2 * 2 + 1], 1234);
  ASSERT_EQ(read->GetTreeDatabase().GetInstances().size(), 1u);
  EXPECT_EQ(read->GetTreeDatabase().GetInstances()[0].color, tree.color);
  EXPECT_EQ(read->GetTreeDatabase().GetInstances()[0].index, 1);
  EXPECT_EQ(read->GetTreeDatabase().GetTreePrototypes().size(), 2u);
  EXPECT_EQ(read->GetDetailDatabase().GetPatches()[0].layerIndices, (std::vector<UInt8>{7, 8, 9}));
  // Writing the copy again and comparing bytes covers the stored fields that are not checked one
  // by one above.
  EXPECT_EQ(transfer_test::WriteBytes(*read), bytes);
  DestroyObjectNow(read);
  DestroyObjectNow(terrain);
}

TEST_F(TerrainTest, HeightQueriesCheckTheirRectangle) {
  TerrainData* terrain = MakeTerrain(513, 513, Vector3f(2, 600, 2));
  const Vector3f size = terrain->GetHeightmap().GetSize();
  // 513 samples span 512 cells, so a spacing of 2 gives 512 * 2 = 1024 along x and z. The y size
  // is the y scale itself.
  EXPECT_EQ(size.x, 1024);
  EXPECT_EQ(size.y, 600);
  EXPECT_EQ(size.z, 1024);
  terrain->GetHeightmap().SetHeight(512, 1, Heightmap::kMaxHeight);
  // A rectangle may end at 513 on each axis but no further: x 512 with width 1 ends at 513 and
  // passes, x 1 with width 513 ends at 514 and fails. In the INT_MAX rows start plus size does not
  // fit an int, so a plain sum could not be relied on to refuse them. Negative sizes fail, yet the
  // empty rectangle at the origin is accepted.
  struct Case {
    int x, y, width, height;
    bool inside;
  } cases[] = {
      {0, 0, 513, 513, true}, {1, 0, 513, 1, false},     {512, 1, 1, 1, true},
      {-1, 0, 1, 1, false},   {0, -1, 1, 1, false},      {0, 0, -1, 1, false},
      {0, 0, 1, -5, false},   {INT_MAX, 0, 2, 1, false}, {1, 1, INT_MAX, 1, false},
      {0, 0, 0, 0, true},
  };
  // Room for the largest accepted rectangle, the whole grid, because GetHeights is given a bare
  // pointer and no length.
  std::vector<float> out(513 * 513, -1.0f);
  for (const Case& c : cases) {
    EXPECT_EQ(terrain->GetHeights(c.x, c.y, c.width, c.height, out.data()), c.inside)
        << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
  // Heights come back as a fraction of kMaxHeight, so the sample set above reads as 1.0 and not as
  // the scaled 600.
  ASSERT_TRUE(terrain->GetHeights(512, 1, 1, 1, out.data()));
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  DestroyObjectNow(terrain);
}

TEST_F(TerrainTest, StoredHeightsThatDoNotFitTheirSizeAreDropped) {
  TerrainData* terrain = MakeTerrain(4, 4, Vector3f(1, 1, 1));
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*terrain);
  // m_Width sits after the samples, the two float lists and the material reference, as the
  // fifth word from the end before m_Height, m_Levels and m_Scale: make it 100.
  const size_t widthAt = bytes.size() - 4 * 6;
  // Width, height, levels and three scale floats are the last six 4-byte words, hence 24 bytes
  // back from the end. The lowest byte is stored first and the width of 4 fits in it, so this one
  // byte turns 4 into 100.
  bytes[widthAt] = 100;
  TerrainData* read = NewObject<TerrainData>();
  LogCapture log;
  transfer_test::ReadBytes(bytes, *read);
  // 100 x 4 would need 400 samples where 16 are stored; keeping that width would let queries run
  // past the list.
  EXPECT_TRUE(log.Contains("Heightmap of 100 x 4 samples holds 16 samples", true));
  // The heightmap is left empty after the mismatch, so even the 4 x 4 rectangle that fitted the
  // written terrain is refused.
  EXPECT_EQ(read->GetHeightmap().GetWidth(), 0);
  std::vector<float> out(16);
  EXPECT_FALSE(read->GetHeights(0, 0, 4, 4, out.data()));
  DestroyObjectNow(read);
  DestroyObjectNow(terrain);
}

TEST_F(TerrainTest, UsersHearOfTreeChangesTwicePerLoadAndOfDestruction) {
  TerrainData* terrain = MakeTerrain(2, 2, Vector3f(1, 1, 1));
  TerrainListener& listener = MakeListener();
  TerrainListener& gone = MakeListener();
  // Users are registered by their game object's instance ID rather than by pointer, so an entry
  // can outlast its object.
  terrain->AddUser(listener.GetGameObjectPtr()->GetInstanceID());
  const SInt32 goneID = gone.GetGameObjectPtr()->GetInstanceID();
  terrain->AddUser(goneID);
  DestroyGameObject(gone.GetGameObjectPtr());  // a dead user is skipped
  terrain->AwakeFromLoad(kAwakeFromLoad);
  // The list is not cleared between loads, so it grows from two entries to four, and both load
  // modes add the same pair.
  EXPECT_EQ(listener.flags, (std::vector<int>{8, 8}));
  terrain->AwakeFromLoad(kAwakeFromLoadThreaded);
  EXPECT_EQ(listener.flags, (std::vector<int>{8, 8, 8, 8}));
  // The listener must still be alive here, because its last value, 256, arrives while the terrain
  // is being destroyed.
  DestroyObjectNow(terrain);
  EXPECT_EQ(listener.flags.back(), 256);
}
