/*
 * Tests the packing of textures into one atlas: placement, atlas size and format, copied pixels,
 * and the flags and calls that finish the atlas. FakeTexture plays both roles: as a source it
 * supplies patterned bytes or a constant colour, and as the atlas it allocates its memory in
 * InitTexture and records what PackTextures asks of it. The tests turn the returned rectangles,
 * which are fractions of the atlas size, back into texel or block positions and compare the bytes
 * there with the source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "LogCapture.h"
#include "geometry/TextureAtlas.h"
#include "gfx/GraphicsCaps.h"

namespace {

// Block formats store 4x4 texel blocks, so sizes round up to whole blocks: 10x10 in DXT1 takes 3 *
// 3 * 8 = 72 bytes, and a 1x1 level still takes a full block. Other formats are counted at 4 bytes
// per texel.
size_t LevelBytes(int width, int height, int format) {
  if (format == kAtlasFormatDXT1) return size_t((width + 3) / 4) * ((height + 3) / 4) * 8;
  if (format == kAtlasFormatDXT5) return size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
  return size_t(width) * height * 4;
}

// Counts levels down to 1x1, holding the shorter side at 1 once it gets there: 16x8, 8x4, 4x2,
// 2x1, 1x1 makes 5.
int FullChain(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(width / 2, 1);
    height = std::max(height / 2, 1);
    ++levels;
  }
  return levels;
}

// A texture in memory: pixel data filled with a per-texture byte pattern, extraction draws a
// constant colour, and the atlas-side calls are recorded.
class FakeTexture : public AtlasTexture {
 public:
  FakeTexture(std::string name, int width, int height, int format, bool mipMap = false,
              bool withData = true)
      : m_Name(std::move(name)),
        m_Width(width),
        m_Height(height),
        m_Format(format),
        m_MipMap(mipMap) {
    if (withData) {
      m_Data.resize(ChainBytes());
      // The pattern is shifted by the length of the name, not by its letters, so textures that
      // must be told apart by their bytes need names of different lengths.
      for (size_t i = 0; i < m_Data.size(); ++i) m_Data[i] = uint8_t(i * 7 + m_Name.size() * 31);
    }
  }

  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetTextureFormat() const override { return m_Format; }
  bool HasMipMap() const override { return m_MipMap; }
  int CountMipmaps() const override { return m_MipMap ? FullChain(m_Width, m_Height) : 1; }
  const char* GetName() const override { return m_Name.c_str(); }
  // Null stands for a texture whose pixels cannot be read, as built with withData false.
  uint8_t* GetRawImageData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
  // The colour is written in R, G, B, A order and the requested size is recorded, so a test can
  // tell a drawn source from a copied one and see the scale it was drawn at.
  bool ExtractImage(int width, int height, uint8_t* rgba32) override {
    extracted.emplace_back(width, height);
    for (int i = 0; i < width * height; ++i) {
      const uint8_t rgba[4] = {10, 20, 30, 40};
      std::memcpy(rgba32 + i * 4, rgba, 4);
    }
    return true;
  }
  // The new size, format and mip map flag must be stored before the buffer is sized, because
  // ChainBytes reads them. Bit 0 of flags asks for mip maps.
  bool InitTexture(int width, int height, int format, int flags, int imageCount) override {
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_MipMap = (flags & 1) != 0;
    initFlags = flags;
    initImages = imageCount;
    m_Data.assign(ChainBytes(), 0xEE);  // uninitialised memory: the packer must clear it
    return true;
  }
  void RebuildMipMap() override { ++rebuilds; }
  void SetIsReadable(bool value) override { readable = value; }
  void SetIsUnreloadable(bool value) override { unreloadable = value; }
  void AwakeFromLoad(int mode) override { awakeModes.push_back(mode); }

  const uint8_t* Level0() const { return m_Data.data(); }
  // Levels lie one after another, largest first, so the offset of a level is the sum of the sizes
  // before it.
  size_t ChainBytes() const {
    size_t bytes = 0;
    int w = m_Width, h = m_Height;
    for (int level = 0; level < CountMipmaps(); ++level) {
      bytes += LevelBytes(w, h, m_Format);
      w = std::max(w / 2, 1);
      h = std::max(h / 2, 1);
    }
    return bytes;
  }

  std::vector<std::pair<int, int>> extracted;
  // The -1 values remain until InitTexture runs, which lets a test show that the atlas was never
  // allocated.
  int initFlags = -1, initImages = -1, rebuilds = 0;
  bool readable = true, unreloadable = false;
  std::vector<int> awakeModes;

 private:
  std::string m_Name;
  int m_Width, m_Height, m_Format;
  bool m_MipMap;
  std::vector<uint8_t> m_Data;
};

// Tuples bring equality and ordering, so rectangles can be compared and kept in a std::set.
std::tuple<float, float, float, float> Tie(const Rectf& r) { return {r.x, r.y, r.width, r.height}; }

class TextureAtlasTest : public testing::Test {
 protected:
  // The size limit is a global that one test changes, so it is set before and restored after each
  // test.
  void SetUp() override { gGraphicsCaps.maxTextureSize = 4096; }
  void TearDown() override { gGraphicsCaps.maxTextureSize = 4096; }
};

}  // namespace

TEST(NextPowerOfTwo, Table) {
  // Zero stays zero and exact powers are kept. The last row reaches the highest power that fits in
  // 32 bits.
  const uint32_t cases[][2] = {{0, 0}, {1, 1},   {2, 2},    {3, 4},
                               {5, 8}, {64, 64}, {65, 128}, {0x40000001u, 0x80000000u}};
  for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(AtlasNode, CellsStartOnBlocksInBlockMode) {
  // Both cells go on the same row. In block mode the 6 texel width is rounded up to 8, so the
  // second cell starts on a block border instead of at 6.
  for (bool blockMode : {false, true}) {
    AtlasNode root;
    root.width = root.height = 32;
    AtlasNode* first = root.Insert(6, 6, 0, blockMode);
    AtlasNode* second = root.Insert(6, 6, 0, blockMode);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 0);
    EXPECT_EQ(second->x, blockMode ? 8 : 6) << blockMode;
    EXPECT_EQ(second->y, 0);
  }
  // With padding a cell is texture plus padding, and a texture must leave room for it.
  AtlasNode root;
  root.width = root.height = 10;
  // 9 + 2 exceeds 10, so this is refused, while 8 + 2 below fits exactly.
  EXPECT_EQ(root.Insert(9, 9, 2, false), nullptr);
  AtlasNode* node = root.Insert(8, 8, 2, false);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, &root);  // 2 spare texels each way are within twice the padding
  EXPECT_EQ(root.Insert(1, 1, 0, false), nullptr);  // a used leaf takes nothing more
}

TEST_F(TextureAtlasTest, FourBlockTexturesFillTheQuartersByBlockCopy) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  // The name lengths differ on purpose, so each texture has its own bytes and a swapped placement
  // would show.
  FakeTexture a("a", 64, 64, kAtlasFormatDXT1), b("bb", 64, 64, kAtlasFormatDXT1),
      c("ccc", 64, 64, kAtlasFormatDXT1), d("dddd", 64, 64, kAtlasFormatDXT1);
  AtlasTexture* textures[] = {&a, &b, &c, &d};
  Rectf rects[4];
  ASSERT_TRUE(PackTextures(&atlas, 2048, 4, textures, rects, 0, false, false));
  // Four 64x64 textures cover 16384 texels, exactly 128 * 128, so no space is left over.
  EXPECT_EQ(atlas.GetDataWidth(), 128);
  EXPECT_EQ(atlas.GetDataHeight(), 128);
  EXPECT_EQ(atlas.GetTextureFormat(), kAtlasFormatDXT1);
  EXPECT_EQ(atlas.initFlags, 4);  // no upload: keep the device textures; no mip maps
  EXPECT_EQ(atlas.initImages, 1);
  // A set is used because the test does not fix which texture gets which quarter; four distinct
  // entries also show that no two share one.
  std::set<std::tuple<float, float, float, float>> quarters;
  for (int i = 0; i < 4; ++i) {
    quarters.insert(Tie(rects[i]));
    // Every 8-byte block of the source sits at its rectangle in the atlas.
    const int bx = int(rects[i].x * 128) / 4, by = int(rects[i].y * 128) / 4;
    auto* source = static_cast<FakeTexture*>(textures[i]);
    for (int row = 0; row < 16; ++row) {
      ASSERT_EQ(std::memcmp(atlas.Level0() + ((by + row) * 32 + bx) * 8,
                            source->Level0() + row * 16 * 8, 16 * 8),
                0)
          << "texture " << i << " block row " << row;
    }
  }
  EXPECT_EQ(quarters, (std::set<std::tuple<float, float, float, float>>{{0, 0, 0.5f, 0.5f},
                                                                        {0.5f, 0, 0.5f, 0.5f},
                                                                        {0, 0.5f, 0.5f, 0.5f},
                                                                        {0.5f, 0.5f, 0.5f, 0.5f}}));
  EXPECT_TRUE(atlas.awakeModes.empty());
}

TEST_F(TextureAtlasTest, LongTextureGrowsTheAtlasOneSideAtATime) {
  // 64x64 -> 64x128 -> 128x128 -> 128x256 -> 256x256 -> 256x512 -> 512x512 fits 300 wide.
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture wide("wide", 300, 10, kAtlasFormatARGB32);
  AtlasTexture* textures[] = {&wide};
  Rectf rect;
  ASSERT_TRUE(PackTextures(&atlas, 2048, 1, textures, &rect, 0, false, false));
  // A width of 300 needs 512. The height ends at 512 too, although the texture is only 10 high,
  // because the sides double in turn.
  EXPECT_EQ(atlas.GetDataWidth(), 512);
  EXPECT_EQ(atlas.GetDataHeight(), 512);
  EXPECT_EQ(atlas.GetTextureFormat(), kAtlasFormatARGB32);
  // The rectangle covers the texture itself and not the space reserved in the atlas.
  EXPECT_EQ(Tie(rect), Tie(Rectf(0, 0, 300 / 512.0f, 10 / 512.0f)));
  // Same size and layout: copied as it is, the rest of the atlas is transparent black.
  EXPECT_TRUE(wide.extracted.empty());
  for (int row = 0; row < 10; ++row)
    ASSERT_EQ(std::memcmp(atlas.Level0() + row * 512 * 4, wide.Level0() + row * 300 * 4, 300 * 4),
              0);
  // These check the first texel right of the texture, the first one in the row after it and the
  // very last byte. InitTexture filled the memory with 0xEE, so a zero means it was cleared.
  EXPECT_EQ(atlas.Level0()[300 * 4], 0);
  EXPECT_EQ(atlas.Level0()[10 * 512 * 4], 0);
  EXPECT_EQ(atlas.Level0()[512 * 512 * 4 - 1], 0);
}

TEST_F(TextureAtlasTest, RepeatsShareARectangleAndNullsGetNone) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture a("a", 32, 32, kAtlasFormatRGBA32), b("b", 16, 16, kAtlasFormatRGBA32);
  AtlasTexture* textures[] = {&a, nullptr, &b, &a};
  // The preset values show that each entry is written, including the one for the null texture.
  Rectf rects[4] = {Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9)};
  ASSERT_TRUE(PackTextures(&atlas, 2048, 4, textures, rects, 2, false, false));
  EXPECT_EQ(Tie(rects[0]), Tie(rects[3]));
  EXPECT_EQ(Tie(rects[1]), Tie(Rectf(0, 0, 0, 0)));
  EXPECT_NE(Tie(rects[0]), Tie(rects[2]));
  // The texture listed twice was extracted just once, so its second entry reuses the first
  // placement.
  EXPECT_EQ(a.extracted.size(), 1u);  // packed once; RGBA32 sources are drawn into the atlas
  EXPECT_EQ(rects[2].width * atlas.GetDataWidth(), 16.0f);  // padding is not in the rectangle
}

TEST_F(TextureAtlasTest, OversizedTextureIsScaledIntoAnARGB32Atlas) {
  // The smaller of two limits applies, and each round lets a different one bind: first the 2048
  // passed in under a device limit of 4096, then a device limit of 2048 under the 8192 passed in.
  // Either way 4096 is halved once.
  for (int format : {int(kAtlasFormatDXT1), int(kAtlasFormatARGB32)}) {
    gGraphicsCaps.maxTextureSize = format == kAtlasFormatDXT1 ? 4096 : 2048;
    FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
    FakeTexture big("big", 4096, 4096, format);
    AtlasTexture* textures[] = {&big};
    Rectf rect;
    ASSERT_TRUE(PackTextures(&atlas, format == kAtlasFormatDXT1 ? 2048 : 8192, 1, textures, &rect,
                             0, false, false));
    EXPECT_EQ(atlas.GetDataWidth(), 2048);
    EXPECT_EQ(atlas.GetDataHeight(), 2048);
    // Compressed blocks cannot be resized by copying, so a scaled DXT1 source also ends up in an
    // uncompressed atlas.
    EXPECT_EQ(atlas.GetTextureFormat(), kAtlasFormatARGB32);
    EXPECT_EQ(Tie(rect), Tie(Rectf(0, 0, 1, 1)));
    // Drawn scaled, never cut to its lower-left quarter.
    ASSERT_EQ(big.extracted.size(), 1u);
    EXPECT_EQ(big.extracted[0], std::make_pair(2048, 2048));
    // The same colour that ExtractImage wrote as R, G, B, A, now with alpha first. The texel
    // checked is the last one, so the drawing must have covered the full area.
    const uint8_t argb[4] = {40, 10, 20, 30};
    EXPECT_EQ(std::memcmp(atlas.Level0() + (2047 * 2048 + 2047) * 4, argb, 4), 0);
  }
}

TEST_F(TextureAtlasTest, DXT1InADXT5AtlasGetsOpaqueAlpha) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture five("five", 8, 8, kAtlasFormatDXT5), one("one", 8, 8, kAtlasFormatDXT1);
  AtlasTexture* textures[] = {&five, &one};
  Rectf rects[2];
  ASSERT_TRUE(PackTextures(&atlas, 2048, 2, textures, rects, 0, false, false));
  // One DXT5 source is enough to choose DXT5, whose blocks are 16 bytes: 8 for alpha, then 8 for
  // colour laid out as in DXT1.
  ASSERT_EQ(atlas.GetTextureFormat(), kAtlasFormatDXT5);
  const int atlasBlocksWide = atlas.GetDataWidth() / 4;
  const int bx = int(rects[1].x * atlas.GetDataWidth()) / 4;
  const int by = int(rects[1].y * atlas.GetDataHeight()) / 4;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const uint8_t* block = atlas.Level0() + ((by + row) * atlasBlocksWide + bx + column) * 16;
      // The first two bytes are the alpha endpoints and the other six hold the 3-bit indices.
      // Index 0 selects the first endpoint, 0xFF, so all 16 texels are opaque.
      const uint8_t alpha[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
      EXPECT_EQ(std::memcmp(block, alpha, 8), 0);
      EXPECT_EQ(std::memcmp(block + 8, one.Level0() + (row * 2 + column) * 8, 8), 0);
    }
  }
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheSources) {
  struct Case {
    int formatA;
    bool mipA;
    int formatB;
    bool mipB;
    int expected;
  };
  const Case cases[] = {
      {kAtlasFormatDXT1, true, kAtlasFormatDXT1, true, kAtlasFormatDXT1},
      {kAtlasFormatDXT1, false, kAtlasFormatDXT5, false, kAtlasFormatDXT5},
      {kAtlasFormatDXT1, true, kAtlasFormatDXT1, false, kAtlasFormatARGB32},  // mixed mip maps
      {kAtlasFormatDXT5, false, kAtlasFormatRGBA32, false, kAtlasFormatARGB32},
  };
  for (const Case& c : cases) {
    FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
    FakeTexture a("a", 32, 32, c.formatA, c.mipA), b("b", 16, 16, c.formatB, c.mipB);
    AtlasTexture* textures[] = {&a, &b};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(&atlas, 2048, 2, textures, rects, 0, true, false));
    EXPECT_EQ(atlas.GetTextureFormat(), c.expected) << c.formatA << " " << c.formatB;
    // One source with mip maps is enough to request them for the atlas. With uploading on, the
    // value 4 seen in the tests without it is absent.
    EXPECT_EQ(atlas.initFlags, (c.mipA || c.mipB) ? 1 : 0);
    // Levels are rebuilt for the uncompressed atlas, even in the case without mip maps, but not
    // for block atlases.
    EXPECT_EQ(atlas.rebuilds, c.expected == kAtlasFormatARGB32 ? 1 : 0);
    EXPECT_EQ(atlas.awakeModes, std::vector<int>{0});
  }
}

TEST_F(TextureAtlasTest, MipLevelsOfBlockSourcesAreCopiedToo) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture a("a", 16, 16, kAtlasFormatDXT1, true), b("b", 16, 16, kAtlasFormatDXT1, true);
  AtlasTexture* textures[] = {&a, &b};
  Rectf rects[2];
  ASSERT_TRUE(PackTextures(&atlas, 2048, 2, textures, rects, 0, false, false));
  ASSERT_EQ(atlas.GetTextureFormat(), kAtlasFormatDXT1);
  // Two 16x16 textures without padding sit side by side and fill 32x16 exactly.
  ASSERT_EQ(atlas.GetDataWidth(), 32);
  ASSERT_EQ(atlas.GetDataHeight(), 16);
  // Level 1 of the atlas (16x8, 4x2 blocks) holds level 1 of each source (8x8, 2x2 blocks).
  const uint8_t* atlasLevel1 = atlas.Level0() + LevelBytes(32, 16, kAtlasFormatDXT1);
  for (int i = 0; i < 2; ++i) {
    auto* source = static_cast<FakeTexture*>(textures[i]);
    const uint8_t* sourceLevel1 = source->Level0() + LevelBytes(16, 16, kAtlasFormatDXT1);
    // Level 1 halves the texel position before it is turned into blocks: a rectangle at 0.5 is
    // texel 16, then 8, then block 2.
    const int bx = int(rects[i].x * 32) / 2 / 4;
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(std::memcmp(atlasLevel1 + (row * 4 + bx) * 8, sourceLevel1 + row * 2 * 8, 16), 0)
          << "texture " << i << " row " << row;
  }
}

TEST_F(TextureAtlasTest, BlockSourceWithoutPixelsIsReportedAndLeftEmpty) {
  LogCapture log;
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture present("present", 8, 8, kAtlasFormatDXT1),
      missing("Rock", 8, 8, kAtlasFormatDXT1, false, false);
  AtlasTexture* textures[] = {&present, &missing};
  Rectf rects[2];
  // A source that cannot be read does not fail the packing; it keeps its rectangle and the others
  // are still copied.
  ASSERT_TRUE(PackTextures(&atlas, 2048, 2, textures, rects, 0, false, false));
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message,
            "Could not read texture data for texture 'Rock'. Make sure that Read/Write access is "
            "enabled in the texture importer advanced settings\n");
  // Only the error bit is checked, so other mode bits may be set as well.
  EXPECT_EQ(log.Records()[0].mode & kLogModeError, kLogModeError);
  const int bx = int(rects[1].x * atlas.GetDataWidth()) / 4;
  const int by = int(rects[1].y * atlas.GetDataHeight()) / 4;
  const uint8_t zero[16] = {};
  // Sixteen bytes are two DXT1 blocks, the first block row of the 8x8 area. They must be zero and
  // not the 0xEE fill.
  EXPECT_EQ(std::memcmp(atlas.Level0() + (by * (atlas.GetDataWidth() / 4) + bx) * 8, zero, 16), 0);
}

TEST_F(TextureAtlasTest, GivesUpAfterAHundredScalingRounds) {
  // Nine 4x4 textures can never shrink further and never fit into the 8x8 maximum.
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  std::vector<FakeTexture> sources;
  for (int i = 0; i < 9; ++i)
    sources.emplace_back(std::string(i + 1, 't'), 4, 4, kAtlasFormatARGB32);
  std::vector<AtlasTexture*> textures;
  // The pointers are collected once the vector is complete, because growing it would move the
  // elements and leave earlier pointers dangling.
  for (FakeTexture& source : sources) textures.push_back(&source);
  std::vector<Rectf> rects(9, Rectf(7, 7, 7, 7));
  EXPECT_FALSE(PackTextures(&atlas, 4, 9, textures.data(), rects.data(), 0, true, true));
  // On failure the rectangles keep the caller's values, so a caller must check the result before
  // using them.
  for (const Rectf& rect : rects) EXPECT_EQ(Tie(rect), Tie(Rectf(7, 7, 7, 7)));
  EXPECT_EQ(atlas.initFlags, -1);  // the atlas is left as it was
  EXPECT_TRUE(atlas.awakeModes.empty());
}

TEST_F(TextureAtlasTest, EmptyListStillFinishesTheAtlasWhenUploading) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  AtlasTexture* textures[] = {nullptr};
  Rectf rect(5, 5, 5, 5);
  // With nothing to pack the call still succeeds. The atlas is not allocated again, but the
  // closing steps run on it as it stands.
  EXPECT_TRUE(PackTextures(&atlas, 2048, 1, textures, &rect, 0, true, true));
  EXPECT_EQ(Tie(rect), Tie(Rectf(0, 0, 0, 0)));
  EXPECT_EQ(atlas.initFlags, -1);
  EXPECT_EQ(atlas.rebuilds, 1);
  EXPECT_FALSE(atlas.readable);
  EXPECT_TRUE(atlas.unreloadable);
  EXPECT_EQ(atlas.awakeModes, std::vector<int>{0});
  // With a count of 0 both array pointers may be null.
  EXPECT_TRUE(PackTextures(&atlas, 2048, 0, nullptr, nullptr, 0, false, false));
}

TEST_F(TextureAtlasTest, TexturesWithoutAreaDoNotStallTheGrowth) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  // A 0x0 texture gives the growth no area to work with; packing must still end, succeed and
  // return an empty rectangle.
  FakeTexture empty("empty", 0, 0, kAtlasFormatARGB32);
  AtlasTexture* textures[] = {&empty};
  Rectf rect;
  EXPECT_TRUE(PackTextures(&atlas, 2048, 1, textures, &rect, 0, false, false));
  EXPECT_EQ(Tie(rect), Tie(Rectf(0, 0, 0, 0)));
}

TEST_F(TextureAtlasTest, MaximumThatIsNotAPowerOfTwoIsNeverExceeded) {
  FakeTexture atlas("atlas", 4, 4, kAtlasFormatARGB32);
  FakeTexture a("a", 90, 90, kAtlasFormatARGB32), b("b", 90, 90, kAtlasFormatARGB32);
  AtlasTexture* textures[] = {&a, &b};
  Rectf rects[2];
  // Two 90 texel squares do not fit into 100x100 at full size, so they have to shrink. Rounding 90
  // up to a power of two would give 128, which is over the limit.
  ASSERT_TRUE(PackTextures(&atlas, 100, 2, textures, rects, 0, false, false));
  EXPECT_LE(atlas.GetDataWidth(), 100);
  EXPECT_LE(atlas.GetDataHeight(), 100);
}
