#include <gtest/gtest.h>
#include <squish.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/TextureDecompression.h"
#include "image/TextureFormat.h"

TEST(TextureFormat, ImageSizesOfEveryFamily) {
  struct Case {
    int format, width, height;
    int64_t bytes;
  } cases[] = {
      {kTexFormatDXT1, 1, 1, 8},
      {kTexFormatDXT5, 5, 5, 64},
      {kTexFormatDXT3, 8, 4, 32},
      {kTexFormatPVRTC4_RGBA, 4, 4, 32},
      {kTexFormatPVRTC2_RGB, 8, 8, 32},
      {kTexFormatPVRTC2_RGBA, 32, 32, 256},
      {kTexFormatETC1_RGB, 2, 2, 8},
      {kTexFormatATC_RGB, 5, 4, 16},
      {kTexFormatATC_RGBA, 4, 4, 16},
      {38, 512, 512, 0},
      {40, 3, 3, 0},
      {13, 9, 9, 16 * 16 * 4 / 8},
      {14, 9, 5, 16 * 8},
      {16, 5, 5, 8 * 8 * 2},
      {19, 4, 4, 64},
      {20, 1, 1, 32},
      {kTexFormatRGB24, 3, 5, 45},
      {kTexFormatRGBAFloat, 2, 2, 64},
      {kTexFormatBGRA32, 2, 3, 24},
      {kTexFormatSingle16, 4, 1, 8},
      // Large sides do not wrap around.
      {kTexFormatRGBAFloat, 40000, 40000, 40000LL * 40000 * 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeImageSize(c.width, c.height, c.format), c.bytes)
        << "format " << c.format << " " << c.width << "x" << c.height;
}

TEST(TextureFormat, MipCountsAndChains) {
  EXPECT_EQ(CalculateMipMapCount(256, 64, 1), 9);
  EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
  EXPECT_EQ(CalculateMipMapCount(0, 0, 1), 1);
  EXPECT_EQ(CalculateMipMapCount(4, 4, 16), 5);
  EXPECT_EQ(ComputeMipmapSize(4, 4, kTexFormatRGBA32), 84);
  EXPECT_EQ(ComputeMipmapSize(8, 2, kTexFormatRGB24), 69);
  EXPECT_EQ(ComputeMipLevelOffset(8, 2, kTexFormatRGB24, 0), 0);
  EXPECT_EQ(ComputeMipLevelOffset(8, 2, kTexFormatRGB24, 2), 60);
  EXPECT_EQ(ComputeMipLevelOffset(0, 8, kTexFormatRGB24, 3), 0);
  // Compressed levels below the block size still take a whole block.
  EXPECT_EQ(ComputeMipmapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
}

TEST(TextureFormat, FormatSetsAndTables) {
  EXPECT_EQ(GetBytesPerPixel(kTexFormatBGRA32), 4);
  EXPECT_EQ(GetBytesPerPixel(kTexFormatDXT1), 0);
  EXPECT_EQ(GetBytesPerPixel(kTexFormatRGBAFloat), 16);
  EXPECT_EQ(ComputeRowBytes(7, kTexFormatRGB565), 14);
  for (int id = -1; id <= 42; ++id) {
    const bool valid = (id >= 1 && id <= 20) || (id >= 30 && id <= 40);
    const bool compressed = (id >= 10 && id <= 20) || (id >= 30 && id <= 36) || id >= 38;
    EXPECT_EQ(IsValidTextureFormat(id), valid) << id;
    EXPECT_EQ(IsAnyCompressedTextureFormat(id), compressed && valid) << id;
  }
  EXPECT_EQ(GetDecompressBlockSize(kTexFormatDXT3), 4);
  EXPECT_EQ(GetDecompressBlockSize(20), 4);
  EXPECT_EQ(GetDecompressBlockSize(19), 1);
  EXPECT_EQ(GetDecompressBlockSize(kTexFormatPVRTC2_RGB), 16);
  EXPECT_EQ(GetDecompressBlockSize(kTexFormatPVRTC4_RGBA), 8);
  EXPECT_EQ(GetDecompressBlockSize(kTexFormatRGBA32), 1);
  EXPECT_TRUE(IsDepthRTFormat(1));
  EXPECT_TRUE(IsDepthRTFormat(3));
  EXPECT_FALSE(IsDepthRTFormat(2));
  EXPECT_EQ(GetTiledBlockWidth(13), 8);
  EXPECT_EQ(GetTiledBlockHeight(14), 4);
  EXPECT_EQ(GetTiledBitsPerPixel(19), 32);
  EXPECT_EQ(GetTiledBitsPerPixel(12), 0);
}

TEST(TextureFormat, FormatsWithoutDecoderClearTheDestination) {
  std::vector<uint8_t> source(64, 0xAB), out(16 * 4, 0xCD);
  for (int format :
       {int(kTexFormatATC_RGB), int(kTexFormatATC_RGBA), 13, 38, int(kTexFormatRGBA32)}) {
    std::fill(out.begin(), out.end(), 0xCD);
    EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, source.data(), out.data())) << format;
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0)) << format;
  }
}

// S3TC against libsquish's own decoder on random blocks, including partial edge blocks.
TEST(TextureFormat, DXTDecodesLikeLibsquish) {
  std::mt19937 random(7);
  const int width = 10, height = 6;
  std::vector<uint8_t> rgba(width * height * 4);
  for (auto& b : rgba) b = static_cast<uint8_t>(random());
  struct Case {
    int format, flags;
  } cases[] = {{kTexFormatDXT1, squish::kDxt1},
               {kTexFormatDXT3, squish::kDxt3},
               {kTexFormatDXT5, squish::kDxt5}};
  for (const Case& c : cases) {
    std::vector<uint8_t> blocks(
        static_cast<size_t>(squish::GetStorageRequirements(width, height, c.flags)));
    squish::CompressImage(rgba.data(), width, height, blocks.data(), c.flags);
    ASSERT_EQ(static_cast<int64_t>(blocks.size()), ComputeImageSize(width, height, c.format));
    std::vector<uint8_t> expected(rgba.size()), ours(rgba.size());
    squish::DecompressImage(expected.data(), width, height, blocks.data(), c.flags);
    ASSERT_TRUE(DecompressNativeTextureFormat(c.format, width, height, blocks.data(), ours.data()));
    EXPECT_EQ(ours, expected) << "format " << c.format;
  }
  // The three-colour DXT1 mode (colour 0 <= colour 1) with its transparent black.
  const uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0xE4, 0xE4, 0xE4};
  uint8_t expected[64], ours[64];
  squish::Decompress(expected, block, squish::kDxt1);
  DecompressDXT1Block(block, ours);
  EXPECT_EQ(std::memcmp(ours, expected, 64), 0);
  EXPECT_EQ(ours[3 * 4 + 3], 0);  // index 3 of the first row
}

namespace {

// A PVRTC block: modulation word then colour word, little-endian.
void PutBlock(std::vector<uint8_t>* data, size_t index, uint32_t modulation, uint32_t color) {
  for (int i = 0; i < 4; ++i) {
    (*data)[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
    (*data)[index * 8 + 4 + i] = static_cast<uint8_t>(color >> (8 * i));
  }
}

// Opaque 5:5:5 colour word halves; colour A loses its lowest blue bit to the mode flag.
constexpr uint32_t kOpaqueRed = 0x8000 | (31 << 10);
constexpr uint32_t kOpaqueBlue = 0x8000 | 31;

}  // namespace

TEST(TextureFormat, PVRTCSolidAndPunchThrough) {
  // 8x8 at 4 bpp is the minimum 2x2 grid; every block the same, so interpolation is flat.
  std::vector<uint8_t> data(32);
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0x00000000, kOpaqueRed | (kOpaqueRed << 16));
  std::vector<uint8_t> out(8 * 8 * 4);
  ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4_RGB, 8, 8, data.data(), out.data()));
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(out[i * 4 + 0], 255) << i;
    EXPECT_EQ(out[i * 4 + 1], 0) << i;
    EXPECT_EQ(out[i * 4 + 2], 0) << i;
    EXPECT_EQ(out[i * 4 + 3], 255) << i;
  }
  // Colour A red, colour B blue; punch-through mode (flag bit 0), every modulation code 2:
  // alpha 0 and the colour halfway between A and B.
  for (size_t i = 0; i < 4; ++i)
    PutBlock(&data, i, 0xAAAAAAAA, kOpaqueRed | 1 | (kOpaqueBlue << 16));
  ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4_RGBA, 8, 8, data.data(), out.data()));
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 127);
  EXPECT_EQ(out[3], 0);
  // Standard mode code 3 is colour B; code 1 is 3/8 of the way.
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0x55555555, kOpaqueRed | (kOpaqueBlue << 16));
  DecompressNativeTextureFormat(kTexFormatPVRTC4_RGB, 8, 8, data.data(), out.data());
  EXPECT_EQ(out[0], (255 * 8 + 3 * (0 - 255)) >> 3);
  EXPECT_EQ(out[2], (0 * 8 + 3 * 255) >> 3);
  EXPECT_EQ(out[3], 255);
}

TEST(TextureFormat, PVRTCTranslucentColoursAndBlockOrder) {
  // A 16x8 4 bpp image: 4x2 blocks, Morton order over the 2-wide dimension then the rest of x.
  std::vector<uint8_t> data(64);
  // Translucent colour B: alpha 3 bits (6 -> 12 of 15), red 4 bits 15, green 0, blue 0.
  const uint32_t translucentRed = (6 << 12) | (15 << 8);
  for (size_t i = 0; i < 8; ++i) PutBlock(&data, i, 0xFFFFFFFF, kOpaqueBlue | (kOpaqueBlue << 16));
  // Block (2, 1): index = by bit0 -> bit 0, bx bit0 -> bit 1, remaining bx (1) -> bit 2: 0b101.
  PutBlock(&data, 5, 0xFFFFFFFF, kOpaqueBlue | (translucentRed << 16));
  std::vector<uint8_t> out(16 * 8 * 4);
  DecompressNativeTextureFormat(kTexFormatPVRTC4_RGBA, 16, 8, data.data(), out.data());
  // Texel (10, 6) sits on the centre of block (2, 1): colour B is exactly that block's.
  const uint8_t* t = &out[(6 * 16 + 10) * 4];
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[1], 0);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(t[3], 12 * 17);
  // Texel (2, 2) is far from it and stays opaque blue.
  const uint8_t* u = &out[(2 * 16 + 2) * 4];
  EXPECT_EQ(u[0], 0);
  EXPECT_EQ(u[2], 255);
  EXPECT_EQ(u[3], 255);
}

TEST(TextureFormat, PVRTC2bppModulationModes) {
  // 16x8 at 2 bpp: 2x2 blocks of 8x4. Colour A black, colour B white (opaque).
  const uint32_t white = 0x8000 | 0x7FFF;
  const uint32_t black = 0x8000;
  std::vector<uint8_t> data(32);
  std::vector<uint8_t> out(16 * 8 * 4);
  // One bit per texel: alternate columns 0/1.
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0xAAAAAAAA, black | (white << 16));
  DecompressNativeTextureFormat(kTexFormatPVRTC2_RGB, 16, 8, data.data(), out.data());
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 255);
  // Interpolated mode, both directions: stored codes all 3 (white), so the others average 8.
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0xFFFFFFFE, black | 1 | (white << 16));
  DecompressNativeTextureFormat(kTexFormatPVRTC2_RGB, 16, 8, data.data(), out.data());
  for (int i = 0; i < 16 * 8; ++i) EXPECT_EQ(out[i * 4], 255) << i;
  // Stored codes 0 except bit 0 set (H/V-only flag) and bit 20 clear: horizontal only. Then the
  // first stored texel is given bit 1 (0 here) and every stored code is 0: all black.
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0x00000001, black | 1 | (white << 16));
  DecompressNativeTextureFormat(kTexFormatPVRTC2_RGB, 16, 8, data.data(), out.data());
  EXPECT_EQ(out[(1 * 16 + 0) * 4], 0);
  // Stored codes by row: rows 0 and 2 code 3, rows 1 and 3 code 0. A texel between them
  // averages the rows above and below in the vertical-only sub-mode (bit 20 set) and its row
  // neighbours in the horizontal-only one; the centre texel's code keeps bit 21 either way.
  uint32_t rows = 0;
  for (int s = 0; s < 16; ++s)
    if ((s / 4) % 2 == 0) rows |= 3u << (2 * s);
  struct SubMode {
    uint32_t modulation;
    int between;  // texel (2, 1)
  } subModes[] = {{rows | 1u, 255}, {(rows | 1u) & ~(1u << 20), 0}};
  for (const SubMode& m : subModes) {
    for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, m.modulation, black | 1 | (white << 16));
    DecompressNativeTextureFormat(kTexFormatPVRTC2_RGB, 16, 8, data.data(), out.data());
    EXPECT_EQ(out[(1 * 16 + 2) * 4], m.between) << std::hex << m.modulation;
    EXPECT_EQ(out[(1 * 16 + 1) * 4], 0);    // (1, 1): stored 0
    EXPECT_EQ(out[(2 * 16 + 4) * 4], 255);  // the centre texel (4, 2): stored 3
  }
}

TEST(TextureFormat, SmallPVRTCDecodesOverTheMinimumGrid) {
  std::vector<uint8_t> data(32);
  for (size_t i = 0; i < 4; ++i) PutBlock(&data, i, 0, kOpaqueRed | (kOpaqueRed << 16));
  std::vector<uint8_t> out(2 * 2 * 4, 0xEE);
  ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC4_RGB, 2, 2, data.data(), out.data()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i * 4], 255);
}

TEST(TextureFormat, ETC1IndividualAndDifferentialBlocks) {
  // Individual mode, no flip: left half base 0x88 (8 * 17), right half 0x11; table 0 (+-2, +-8);
  // every pixel index 0 (+2).
  const uint8_t individual[8] = {0x81, 0x81, 0x81, 0x00, 0, 0, 0, 0};
  uint8_t out[64];
  DecompressETC1Block(individual, out);
  EXPECT_EQ(out[0], 0x88 + 2);
  EXPECT_EQ(out[3 * 4], 0x11 + 2);
  EXPECT_EQ(out[3], 255);
  // Differential mode with flip: top two rows base 31 (-> 255), bottom two 31 - 4 (-> 222);
  // table 7; pixel (0, 0) index msb 1 lsb 1 (-183): 255 - 183 = 72; others index 0 (+47 clamps).
  const uint8_t differential[8] = {0xFC, 0xFC, 0xFC, 0xE0 | 0x1C | 0x03, 0x00, 0x01, 0x00, 0x01};
  DecompressETC1Block(differential, out);
  EXPECT_EQ(out[0], 72);
  EXPECT_EQ(out[1 * 4], 255);
  const int bottom = ((27 << 3) | (27 >> 2)) + 47;
  EXPECT_EQ(out[(3 * 4 + 1) * 4], bottom > 255 ? 255 : bottom);
}

namespace {

// Bytes that end right before an inaccessible page: a decoder reading past them faults in any
// build, not only under AddressSanitizer.
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t size, uint8_t fill) : m_Size(size) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    m_Pages = (size + page - 1) / page + 1;
    m_Base = static_cast<uint8_t*>(::mmap(nullptr, m_Pages * page, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(m_Base + (m_Pages - 1) * page, page, PROT_NONE);
    m_Data = m_Base + (m_Pages - 1) * page - size;
    std::memset(m_Data, fill, size);
  }
  ~GuardedBytes() { ::munmap(m_Base, m_Pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE))); }
  const uint8_t* data() const { return m_Data; }

 private:
  size_t m_Size, m_Pages;
  uint8_t* m_Base;
  uint8_t* m_Data;
};

}  // namespace

// Every decoder reads no more than the format's image size for the size it is given, whatever
// that size: sides that are not powers of two (PVRTC) or not multiples of four (ETC1) need more
// whole blocks than that size holds.
TEST(TextureFormat, DecodersStayInsideTheImageSize) {
  struct Case {
    int format, width, height;
  } cases[] = {
      {kTexFormatPVRTC4_RGB, 12, 12}, {kTexFormatPVRTC4_RGBA, 9, 9},
      {kTexFormatPVRTC4_RGB, 24, 8},  {kTexFormatPVRTC2_RGB, 24, 12},
      {kTexFormatPVRTC2_RGBA, 17, 3}, {kTexFormatPVRTC4_RGB, 3, 100},
      {kTexFormatETC1_RGB, 6, 6},     {kTexFormatETC1_RGB, 5, 9},
      {kTexFormatDXT1, 5, 5},         {kTexFormatDXT5, 7, 3},
      {kTexFormatDXT3, 1, 13},
  };
  for (const Case& c : cases) {
    const size_t size = static_cast<size_t>(ComputeImageSize(c.width, c.height, c.format));
    GuardedBytes source(size, 0xA5);
    std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4, 0);
    EXPECT_TRUE(
        DecompressNativeTextureFormat(c.format, c.width, c.height, source.data(), rgba.data()))
        << c.format << " " << c.width << "x" << c.height;
  }
  // Power-of-two PVRTC still reads every stored block (a solid image stays solid).
  GuardedBytes solid(static_cast<size_t>(ComputeImageSize(16, 16, kTexFormatPVRTC4_RGB)), 0xFF);
  std::vector<uint8_t> rgba(16 * 16 * 4);
  DecompressNativeTextureFormat(kTexFormatPVRTC4_RGB, 16, 16, solid.data(), rgba.data());
  for (size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i + 3], 255) << i;
}
