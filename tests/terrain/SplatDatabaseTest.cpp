/*
 * Checks how a terrain blends its texture layers into one base map, weighted by textures that hold
 * four layer weights per pixel. Small cases test single rules: creating missing weight textures,
 * choosing a mip level, reading weights that do not fit, and splitting the work between a threaded
 * load and the main thread. The largest test exports all inputs to files, runs a Python reference
 * on them and compares the maps byte for byte. The tests destroy the terrains, layers and weight
 * textures they use, including weight textures the database created.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TerrainTestKit.h"
#include "math/ColorRGBA.h"
#include "math/Rand.h"
#include "terrain/TerrainData.h"
#include "textures/LoadImageIntoTexture.h"

namespace {

// KORVA_SOURCE_DIR is a function call, not a literal, so it is wrapped in std::string before
// joining. That function only returns a literal, so calling it during static initialization does
// not depend on the order of units.
const std::string kFixtures = std::string(KORVA_SOURCE_DIR) + "/tests/terrain/fixtures/";

// A file that cannot be opened gives an empty vector, which callers notice through a failed decode
// or a size mismatch.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// An RGBA32 texture with a mip chain holding the pixels of an ImageMagick-made PNG.
Texture2D* LayerTexture(const char* file) {
  // The decoded texture is only a stopover. GetPixels32 brings its pixels to RGBA, whatever format
  // the decoder chose, and they then go into a new texture of known format with room for mips.
  Texture2D* decoded = NewObject<Texture2D>();
  const std::vector<uint8_t> png = ReadFile(kFixtures + file);
  EXPECT_TRUE(DecodePNGIntoTexture(*decoded, png.data(), png.size())) << file;
  const int w = decoded->GetDataWidth(), h = decoded->GetDataHeight();
  std::vector<ColorRGBA32> pixels(static_cast<size_t>(w) * h);
  EXPECT_TRUE(decoded->GetPixels32(0, pixels.data()));
  DestroyObjectNow(decoded);
  Texture2D* texture = NewObject<Texture2D>();
  texture->InitTexture(w, h, kTexFormatRGBA32, Texture2D::kInitMipMap);
  // This fills level 0 only; the smaller levels hold nothing useful until RebuildMipMap derives
  // them, so the order of the two calls matters.
  std::memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * 4);
  texture->RebuildMipMap();
  return texture;
}

// A weight texture of side resolution with every pixel's four weights from the generator,
// scaled so that each pixel's weights add up to at most 255.
Texture2D* WeightTexture(int resolution, Rand& random) {
  Texture2D* texture = NewObject<Texture2D>();
  texture->InitTexture(resolution, resolution, kTexFormatRGBA32, 0);
  uint8_t* bytes = texture->GetRawImageData();
  // Each weight is 0 to 95, so the four of one pixel can sum to as much as 380. Bytes are drawn in
  // memory order, which makes the texture depend only on the generator's state.
  for (int p = 0; p < resolution * resolution * 4; ++p)
    bytes[p] = static_cast<uint8_t>(random.Get() % 96);
  return texture;
}

// Copies level 0 at four bytes per pixel. The base map must exist already; the copy stays valid
// when the map is rebuilt or destroyed.
std::vector<uint8_t> BaseMapBytes(const SplatDatabase& splats) {
  const Texture2D* map = splats.GetBaseMap();
  const uint8_t* data = map->GetRawImageData();
  return std::vector<uint8_t>(data, data + 4 * map->GetDataWidth() * map->GetDataHeight());
}

}  // namespace

// Loads a terrain whose only weight reference resolves to nothing. The load must create the
// texture, paint layer 0 fully and blend a registered base map from it.
TEST_F(TerrainTest, MissingWeightTexturesAreCreatedAndTheLayerBlendsAtFullWeight) {
  TerrainData* terrain = NewObject<TerrainData>();
  terrain->GetHeightmap().SetResolution(17, 17);
  SplatDatabase& splats = terrain->GetSplatDatabase();
  splats.SetAlphamapResolution(8);
  splats.SetBaseMapResolution(16);
  Texture2D* layer = LayerTexture("layer_gradient.png");
  SplatPrototype prototype;
  prototype.texture = PPtr<Texture2D>(layer);
  prototype.tileSize = Vector2f(16, 16);  // one texel per base-map pixel
  splats.GetSplatPrototypes().push_back(prototype);
  splats.GetAlphaTextures().push_back(PPtr<Texture2D>(123456));  // resolves to nothing

  terrain->AwakeFromLoad(kAwakeFromLoad);
  // The new texture replaces the dead reference in the list, so it is fetched from there; the test
  // destroys it at the end.
  Texture2D* weights = splats.GetAlphaTextures()[0].Dereference();
  ASSERT_NE(weights, nullptr);
  EXPECT_STREQ(weights->GetName(), "SplatAlpha 1");
  EXPECT_EQ(weights->GetTextureFormat(), kTexFormatARGB32);
  EXPECT_EQ(weights->GetDataWidth(), 8);
  // ARGB32 stores alpha first, so the red weight of layer 0 is byte 1, not byte 0 as in the RGBA32
  // textures elsewhere in these tests.
  const uint8_t* argb = weights->GetRawImageData();
  EXPECT_EQ(argb[0], 0);    // alpha
  EXPECT_EQ(argb[1], 255);  // red: layer 0 fully painted
  ASSERT_NE(splats.GetBaseMap(), nullptr);
  EXPECT_NE(splats.GetBaseMap()->GetInstanceID(), 0);
  EXPECT_EQ(splats.GetBaseMap()->GetHideFlags(), 13);
  EXPECT_FALSE(splats.IsBaseMapDirty());
  const std::vector<uint8_t> base = BaseMapBytes(splats);
  std::vector<ColorRGBA32> texels(16 * 16);
  ASSERT_TRUE(layer->GetPixels32(0, texels.data()));
  // The walker starts half a step in, so base-map pixel (c, r) reads texel (c, r).
  for (int p = 0; p < 16 * 16; p += 17) {
    // Full weight is 255 and the product is shifted by 8, so a layer comes out slightly darker:
    // 255 gives 65025 >> 8 = 254.
    EXPECT_EQ(base[4 * p + 0], (texels[p].r * 255) >> 8) << p;
    EXPECT_EQ(base[4 * p + 1], (texels[p].g * 255) >> 8) << p;
    EXPECT_EQ(base[4 * p + 2], (texels[p].b * 255) >> 8) << p;
    EXPECT_EQ(base[4 * p + 3], 0) << p;
  }
  DestroyObjectNow(weights);
  DestroyObjectNow(terrain);
  DestroyObjectNow(layer);
}

// Five layers need two weight textures at four layers each. Both are created in one pass and get
// the same name, so only their position in the list tells them apart. The second half removes all
// layers and expects a white map.
TEST_F(TerrainTest, WeightTexturesOfOnePassShareTheirNumberAndNoLayersGiveWhite) {
  TerrainData* terrain = NewObject<TerrainData>();
  SplatDatabase& splats = terrain->GetSplatDatabase();
  splats.SetAlphamapResolution(4);
  splats.SetBaseMapResolution(8);
  splats.GetSplatPrototypes().resize(5);  // two weight textures, both missing
  splats.GetAlphaTextures().resize(2);
  {
    LogCapture log;
    splats.AwakeFromLoad(kAwakeFromLoad);
  }
  std::vector<Texture2D*> created;
  for (const PPtr<Texture2D>& reference : splats.GetAlphaTextures()) {
    ASSERT_NE(reference.Dereference(), nullptr);
    created.push_back(reference.Dereference());
    EXPECT_STREQ(reference->GetName(), "SplatAlpha 2");
  }
  // Byte 1 is the red weight, here that of layer 4. Only the first texture starts out painted.
  EXPECT_EQ(created[1]->GetRawImageData()[1], 0);  // the second starts empty

  splats.GetSplatPrototypes().clear();
  // Passing false builds the map without giving it an instance id.
  splats.BuildBaseMap(false);
  EXPECT_EQ(splats.GetBaseMap()->GetInstanceID(), 0);  // built without registering
  // White covers the alpha byte too, unlike a blended map, whose alpha is 0.
  for (uint8_t byte : BaseMapBytes(splats)) ASSERT_EQ(byte, 255);
  for (Texture2D* texture : created) DestroyObjectNow(texture);
  DestroyObjectNow(terrain);
}

TEST_F(TerrainTest, SplatMipLevelPutsAboutOneTexelUnderEachPixel) {
  struct Case {
    // The level is the deepest that still leaves at least one texel per pixel, each level having a
    // quarter of the texels of the one before. 1024 * 1024 / 25 is 41943; level 7 leaves 41943 /
    // 16384, about 2.6, and level 8 would leave less than one.
    int texels, mipCount, level;
  } cases[] = {
      {1024 * 1024 / 25, 11, 7},  // 1024^2 tiled 100 times over a 512 base map
      {0, 11, 0},                 // a texture smaller than a tile's footprint
      {1, 11, 0},
      {16, 11, 2},
      {1 << 30, 4, 3},  // capped at the chain
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseSplatMipLevel(c.texels, c.mipCount), c.level) << c.texels;
}

// Blends six layers in C++ and in a Python script from the same inputs and demands identical
// bytes. The layers cover uneven tiles, negative offsets, a tile wider than the terrain and a
// missing texture.
TEST_F(TerrainTest, BaseMapBlendMatchesTheNumpyReference) {
  const std::string dir = testing::TempDir() + "splat_reference/";
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  TerrainData* terrain = NewObject<TerrainData>();
  terrain->GetHeightmap().SetResolution(33, 33);
  // 33 samples make 32 cells, so the sides are 32 * 3 = 96 and 32 * 2.5 = 80. The config below
  // repeats these numbers.
  terrain->GetHeightmap().SetScale(Vector3f(3, 1, 2.5f));  // 96 x 80 world units
  SplatDatabase& splats = terrain->GetSplatDatabase();
  // The base map has twice the resolution of the weights, so weights have to be interpolated
  // between pixels.
  const int R = 64, A = 32;
  splats.SetAlphamapResolution(A);
  splats.SetBaseMapResolution(R);
  Texture2D* textures[] = {LayerTexture("layer_gradient.png"), LayerTexture("layer_checker.png"),
                           LayerTexture("layer_plasma.png")};
  struct Layer {
    int texture;  // -1: missing
    Vector2f tile, offset;
  } layers[] = {
      {0, Vector2f(15, 15), Vector2f(0, 0)},  {1, Vector2f(7, 31), Vector2f(2.5f, -4)},
      {2, Vector2f(96, 80), Vector2f(0, 0)},  {-1, Vector2f(15, 15), Vector2f(0, 0)},
      {2, Vector2f(3.3f, 2), Vector2f(1, 7)}, {0, Vector2f(200, 9), Vector2f(-30, 11)},
  };
  for (const Layer& layer : layers) {
    SplatPrototype prototype;
    if (layer.texture >= 0) prototype.texture = PPtr<Texture2D>(textures[layer.texture]);
    prototype.tileSize = layer.tile;
    prototype.tileOffset = layer.offset;
    splats.GetSplatPrototypes().push_back(prototype);
  }
  Rand random(42);
  // Entries in braces are evaluated left to right, so both textures draw from the one generator in
  // a fixed order and are the same on every run.
  Texture2D* weights[] = {WeightTexture(A, random), WeightTexture(A, random)};
  for (Texture2D* texture : weights) splats.GetAlphaTextures().push_back(PPtr<Texture2D>(texture));
  {
    LogCapture log;
    splats.BuildBaseMap(true);
    EXPECT_TRUE(log.Contains("Terrain splat 3 is null."));
  }

  // R, A and the world size are written out as text here and do not follow the constants above;
  // changing one side means changing the other.
  std::string config = "{\"R\": 64, \"A\": 32, \"sx\": 96, \"sz\": 80, \"weights\": [";
  for (int t = 0; t < 2; ++t) {
    const std::string path = dir + "weights" + std::to_string(t) + ".raw";
    WriteFile(path, weights[t]->GetRawImageData(), static_cast<size_t>(A) * A * 4);
    config += (t ? ", \"" : "\"") + path + "\"";
  }
  config += "], \"layers\": [";
  for (size_t i = 0; i < std::size(layers); ++i) {
    if (i) config += ", ";
    // The missing layer is written as null and not left out, so that later layers keep their
    // numbers and therefore their weight channels.
    if (layers[i].texture < 0) {
      config += "null";
      continue;
    }
    Texture2D* texture = textures[layers[i].texture];
    char head[256];
    // Nine significant digits are enough to bring any float back exactly, so a tile size such as
    // 3.3f reaches the script unchanged.
    std::snprintf(head, sizeof(head),
                  "{\"w\": %d, \"h\": %d, \"tile\": [%.9g, %.9g], \"offset\": [%.9g, %.9g], "
                  "\"mips\": [",
                  texture->GetDataWidth(), texture->GetDataHeight(), layers[i].tile.x,
                  layers[i].tile.y, layers[i].offset.x, layers[i].offset.y);
    config += head;
    // Every mip level is exported as the texture holds it. The script need not repeat the
    // downsampling, and a difference points to the blend.
    for (int m = 0; m < texture->CountDataMipmaps(); ++m) {
      // Halving stops at 1, which matters for the last levels of a texture that is not square.
      const int w = std::max(texture->GetDataWidth() >> m, 1);
      const int h = std::max(texture->GetDataHeight() >> m, 1);
      std::vector<ColorRGBA32> level(static_cast<size_t>(w) * h);
      ASSERT_TRUE(texture->GetPixels32(m, level.data()));
      const std::string path =
          dir + "layer" + std::to_string(i) + "_mip" + std::to_string(m) + ".raw";
      WriteFile(path, level.data(), level.size() * 4);
      config += (m ? ", \"" : "\"") + path + "\"";
    }
    config += "]}";
  }
  config += "]}";
  WriteFile(dir + "config.json", config.data(), config.size());
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/terrain/splat_reference.py " + dir + "config.json " + dir +
                              "expected.raw";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> expected = ReadFile(dir + "expected.raw");
  const std::vector<uint8_t> actual = BaseMapBytes(splats);
  // Must hold before the loop, which indexes both vectors by one counter; a missing result file
  // has size 0 and stops here.
  ASSERT_EQ(expected.size(), actual.size());
  size_t differing = 0;
  // Counts all differing bytes, so a failure reports how far apart the maps are and not just that
  // they differ.
  for (size_t i = 0; i < actual.size(); ++i) differing += expected[i] != actual[i];
  EXPECT_EQ(differing, 0u);
  // Carries between channels are kept: six layers of up to 95 each add up past 255.
  DestroyObjectNow(terrain);
  for (Texture2D* texture : textures) DestroyObjectNow(texture);
  for (Texture2D* texture : weights) DestroyObjectNow(texture);
}

// Six layers read from a 16 x 16 texture, which does not fit, and a 4 x 4 one, which does. A
// texture that cannot be used must give zeros for its own four layers and leave the other layers
// alone.
TEST_F(TerrainTest, WeightsOfMissingOrMisfitTexturesReadAsZero) {
  TerrainData* terrain = NewObject<TerrainData>();
  SplatDatabase& splats = terrain->GetSplatDatabase();
  splats.SetAlphamapResolution(4);
  splats.GetSplatPrototypes().resize(6);
  Rand random(1);
  Texture2D* wrongSize = WeightTexture(16, random);  // would overrun a 4 x 4 scratch buffer
  Texture2D* good = WeightTexture(4, random);
  splats.GetAlphaTextures() = {PPtr<Texture2D>(wrongSize), PPtr<Texture2D>(good)};
  // Weights come out interleaved, six per pixel for 16 pixels. The 0xEE filling shows that the
  // zeros below were written and were not there before.
  std::vector<uint8_t> out(6 * 16, 0xEE);
  {
    LogCapture log;
    splats.ReadLayerWeights(out.data());
    EXPECT_TRUE(log.Contains("Splat alphamap 0 is 16 x 16 pixels", true));
  }
  const uint8_t* pixels = good->GetRawImageData();
  for (int p = 0; p < 16; ++p) {
    // Layer j of pixel p is at p * 6 + j; layers 0 to 3 belong to the texture of the wrong size.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[p * 6 + j], 0);
    EXPECT_EQ(out[p * 6 + 4], pixels[4 * p + 0]);  // layers 4 and 5: red and green of the second
    EXPECT_EQ(out[p * 6 + 5], pixels[4 * p + 1]);
  }
  splats.GetAlphaTextures()[1] = PPtr<Texture2D>();
  {
    LogCapture log;
    splats.ReadLayerWeights(out.data());
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 1 is null"));
  }
  // Layer 5 of pixel 0, whose weight came from the second texture in the first read, is now
  // overwritten with zero.
  EXPECT_EQ(out[5], 0);
  DestroyObjectNow(wrongSize);
  DestroyObjectNow(good);
  DestroyObjectNow(terrain);
}

// Splits one load into its threaded step, which blends a map without an instance id, and its
// main-thread step, which registers that map.
TEST_F(TerrainTest, ThreadedLoadBlendsOnceAndOnlyRegistersOnTheMainThread) {
  TerrainData* terrain = NewObject<TerrainData>();
  SplatDatabase& splats = terrain->GetSplatDatabase();
  splats.SetAlphamapResolution(4);
  splats.SetBaseMapResolution(8);
  Texture2D* layer = LayerTexture("layer_gradient.png");
  Rand random(3);
  Texture2D* weights = WeightTexture(4, random);
  SplatPrototype prototype;
  prototype.texture = PPtr<Texture2D>(layer);
  splats.GetSplatPrototypes().push_back(prototype);
  splats.GetAlphaTextures().push_back(PPtr<Texture2D>(weights));
  terrain->AwakeFromLoadThreaded(kAwakeFromLoadThreaded);
  ASSERT_NE(splats.GetBaseMap(), nullptr);
  EXPECT_EQ(splats.GetBaseMap()->GetInstanceID(), 0);
  // Taken before the weights are wiped, as the reference for the map after the second step.
  const std::vector<uint8_t> blended = BaseMapBytes(splats);
  std::memset(weights->GetRawImageData(), 0, 4 * 16);  // a second blend would now give black
  // Called with the threaded mode, so the finished blend is kept and only the registration is left
  // to do.
  terrain->AwakeFromLoad(kAwakeFromLoadThreaded);
  EXPECT_NE(splats.GetBaseMap()->GetInstanceID(), 0);
  EXPECT_EQ(splats.GetBaseMap()->GetHideFlags(), 13);
  EXPECT_EQ(BaseMapBytes(splats), blended);
  DestroyObjectNow(terrain);
  DestroyObjectNow(layer);
  DestroyObjectNow(weights);
}
