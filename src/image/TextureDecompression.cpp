/*
 * Decodes PVRTC, DXT and ETC1 data into RGBA32 texels on the CPU. PVRTC has its own path:
 * DecompressPVRTC builds a PVRTCImage, which unpacks the blocks once, then blends each texel from
 * four neighbouring blocks, so it needs the whole image at hand. The other formats have
 * independent 4x4 blocks, which DecompressBlockFormat walks in row order, decodes into a scratch
 * buffer and copies out as far as they lie inside the image. Both paths size the source with
 * ComputeImageSize and read zeros past that size.
 */
#include "image/TextureDecompression.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/TextureFormat.h"

namespace {

// ---- PVRTC ----

// Colours A and B of a block: red, green, blue in 5 bits, alpha in 4.
struct PVRTCColors {
  int a[4];
  int b[4];
};

// Brings both 16-bit colour layouts to the same ranges by repeating top bits in the low ones, so
// full scale stays full scale: a 4-bit 9 becomes 18 | 1 = 19 and 15 becomes 31. Colour A has one
// blue bit fewer than B because its bit 0 is the block's mode flag, which Weight and
// StoredCode2bpp test.
void UnpackColor(uint32_t bits, bool isColorA, int* rgba) {
  if (bits & 0x8000) {  // opaque
    rgba[0] = (bits >> 10) & 0x1F;
    rgba[1] = (bits >> 5) & 0x1F;
    if (isColorA) {
      const int b4 = (bits >> 1) & 0xF;
      rgba[2] = (b4 << 1) | (b4 >> 3);
    } else {
      rgba[2] = bits & 0x1F;
    }
    rgba[3] = 0xF;
  } else {  // translucent
    const int r4 = (bits >> 8) & 0xF, g4 = (bits >> 4) & 0xF;
    rgba[0] = (r4 << 1) | (r4 >> 3);
    rgba[1] = (g4 << 1) | (g4 >> 3);
    if (isColorA) {
      const int b3 = (bits >> 1) & 0x7;
      rgba[2] = (b3 << 2) | (b3 >> 1);
    } else {
      const int b4 = bits & 0xF;
      rgba[2] = (b4 << 1) | (b4 >> 3);
    }
    rgba[3] = ((bits >> 12) & 0x7) << 1;
  }
}

// The unpacked block grid of one PVRTC image. The source pointer is borrowed and read only while
// the constructor runs; later lookups use the vectors, which are in row order rather than the
// stored order.
class PVRTCImage {
 public:
  // data holds the format's image size for width x height (ComputeImageSize). The block grid
  // covers every texel and is a power of two each way, which the block order needs; sizes that
  // are not powers of two need more blocks than that size holds, and those read as zero.
  PVRTCImage(const uint8_t* data, int width, int height, bool twoBpp)
      : m_Data(data), m_TwoBpp(twoBpp), m_BlockWidth(twoBpp ? 8 : 4) {
    // Must be set before the loop below, since Word checks each read against it. The RGB ids serve
    // RGBA data too, because ComputeImageSize gives both the same size.
    m_Available = static_cast<size_t>(
        ComputeImageSize(width, height, twoBpp ? kTexFormatPVRTC2_RGB : kTexFormatPVRTC4_RGB));
    // Two blocks each way is also the smallest image ComputeImageSize allows for (32 bytes). At 4
    // bpp a width of 12 needs 3 blocks and is raised to 4.
    m_BlocksX = PowerOfTwoAtLeast(std::max((width + m_BlockWidth - 1) / m_BlockWidth, 2));
    m_BlocksY = PowerOfTwoAtLeast(std::max((height + 3) / 4, 2));
    // Blocks in grid order, read once: the texel loop looks them up by coordinates.
    const size_t count = static_cast<size_t>(m_BlocksX) * m_BlocksY;
    m_Modulation.resize(count);
    m_ColorWords.resize(count);
    m_Colors.resize(count);
    for (int by = 0; by < m_BlocksY; ++by)
      for (int bx = 0; bx < m_BlocksX; ++bx) {
        const size_t i = static_cast<size_t>(by) * m_BlocksX + bx;
        m_Modulation[i] = Word(bx, by, 0);
        m_ColorWords[i] = Word(bx, by, 4);
        UnpackColor(m_ColorWords[i] & 0xFFFF, true, m_Colors[i].a);
        UnpackColor(m_ColorWords[i] >> 16, false, m_Colors[i].b);
      }
  }

  int BlockWidth() const { return m_BlockWidth; }
  int BlocksX() const { return m_BlocksX; }
  int BlocksY() const { return m_BlocksY; }

  // Morton order: by in the even bits, bx in the odd bits over the smaller dimension, the rest
  // of the larger coordinate above.
  uint32_t BlockIndex(int bx, int by) const {
    // In a grid 4 blocks wide and 2 high, block (3, 1) interleaves one bit of each coordinate to 1
    // | 2 = 3, then places the remaining 3 >> 1 = 1 above them as 4, giving index 7. In a square
    // grid the rest is 0.
    const int minDim = std::min(m_BlocksX, m_BlocksY);
    uint32_t index = 0;
    int shift = 0;
    for (int bit = 1; bit < minDim; bit <<= 1, ++shift) {
      if (by & bit) index |= 1u << (2 * shift);
      if (bx & bit) index |= 1u << (2 * shift + 1);
    }
    const uint32_t rest = (m_BlocksY > m_BlocksX ? by : bx) >> shift;
    return index | (rest << (2 * shift));
  }

  uint32_t Modulation(int bx, int by) const {
    return m_Modulation[static_cast<size_t>(by) * m_BlocksX + bx];
  }
  uint32_t ColorWord(int bx, int by) const {
    return m_ColorWords[static_cast<size_t>(by) * m_BlocksX + bx];
  }
  void Colors(int bx, int by, PVRTCColors* out) const {
    *out = m_Colors[static_cast<size_t>(by) * m_BlocksX + bx];
  }

  // The stored 2-bit modulation code of a 2 bpp interpolated-mode texel (x + y even), or the
  // one-bit code widened to 0 / 3, of any texel of the image (coordinates wrap).
  int StoredCode2bpp(int x, int y) const {
    const int w = m_BlocksX * 8, h = m_BlocksY * 4;
    // The remainder of a negative number is negative in C++, so w is added: Weight asks for x = -1
    // at the left edge and gets the last column.
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    const int bx = x / 8, by = y / 4, lx = x % 8, ly = y % 4;
    uint32_t mod = Modulation(bx, by);
    const bool interpolated = (ColorWord(bx, by) & 1) != 0;
    if (!interpolated) return ((mod >> (ly * 8 + lx)) & 1) ? 3 : 0;
    // Bit 0 is a flag here, so it must be tested before the step below overwrites it with bit 1,
    // the high bit of texel 0. Bits 20 and 21 are stored texel 10, at lx 4, ly 2; bit 20 is a flag
    // as well whenever bit 0 is set.
    if (mod & 1) {  // H-only / V-only: the centre texel's low bit becomes a copy of its high bit
      if (mod & (1u << 21))
        mod |= 1u << 20;
      else
        mod &= ~(1u << 20);
    }
    if (mod & 2)
      mod |= 1;
    else
      mod &= ~1u;
    const int stored = ly * 4 + lx / 2;  // the stored texels in row order
    return (mod >> (2 * stored)) & 3;
  }

  // Weight out of 8 and the punch-through flag of texel (x, y).
  int Weight(int x, int y, bool* punch) const {
    *punch = false;
    const int bx = x / m_BlockWidth, by = y / 4, lx = x % m_BlockWidth, ly = y % 4;
    const uint32_t mod = Modulation(bx, by);
    const bool modeFlag = (ColorWord(bx, by) & 1) != 0;
    static constexpr int kStandard[4] = {0, 3, 5, 8};
    if (!m_TwoBpp) {
      const int m = (mod >> (2 * (ly * 4 + lx))) & 3;
      if (!modeFlag) return kStandard[m];
      static constexpr int kPunch[4] = {0, 4, 4, 8};
      *punch = m == 2;
      return kPunch[m];
    }
    // In an interpolated block only texels with x + y even have a code. The four neighbours of an
    // odd texel are all even, so each lookup finds a stored code, also across a block border.
    if (!modeFlag || ((lx ^ ly) & 1) == 0) return kStandard[StoredCode2bpp(x, y)];
    int subMode = 1;  // both directions
    // Reads the raw word, where bit 20 is still the direction flag: set averages the texels above
    // and below, clear those left and right.
    if (mod & 1) subMode = (mod & (1u << 20)) ? 3 : 2;
    const int left = kStandard[StoredCode2bpp(x - 1, y)];
    const int right = kStandard[StoredCode2bpp(x + 1, y)];
    const int down = kStandard[StoredCode2bpp(x, y - 1)];
    const int up = kStandard[StoredCode2bpp(x, y + 1)];
    if (subMode == 1) return (left + right + down + up + 2) / 4;
    if (subMode == 2) return (left + right + 1) / 2;
    return (down + up + 1) / 2;
  }

 private:
  static int PowerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
  }

  uint32_t Word(int bx, int by, int offset) const {
    const size_t at = static_cast<size_t>(BlockIndex(bx, by)) * 8 + offset;
    if (at + 4 > m_Available) return 0;
    const uint8_t* p = m_Data + at;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }

  const uint8_t* m_Data;
  size_t m_Available = 0;
  bool m_TwoBpp;
  int m_BlockWidth;
  int m_BlocksX, m_BlocksY;
  std::vector<uint32_t> m_Modulation, m_ColorWords;
  std::vector<PVRTCColors> m_Colors;
};

// ---- S3TC / ETC1 ----

void Unpack565(uint32_t c, int* rgb) {
  const int r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  rgb[0] = (r << 3) | (r >> 2);
  rgb[1] = (g << 2) | (g >> 4);
  rgb[2] = (b << 3) | (b >> 2);
}

// The colour half of a DXT block; fourColor forces the four-colour mode (DXT3/DXT5).
void DecodeColorBlock(const uint8_t* block, bool fourColor, uint8_t* rgba16) {
  const uint32_t c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  int palette[4][4];
  Unpack565(c0, palette[0]);
  Unpack565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 255;
  // The two end colours, compared as raw 16-bit words, select the mode; equal words give three
  // colours plus transparent black as code 3. Channel values 255 and 0 yield 170 and 85 in the
  // first mode, 127 in the second.
  if (fourColor || c0 > c1) {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3;
      palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3;
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) {
      palette[2][i] = (palette[0][i] + palette[1][i]) / 2;
      palette[3][i] = 0;
    }
    palette[2][3] = 255;
    palette[3][3] = 0;
  }
  const uint32_t indices =
      block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
  for (int i = 0; i < 16; ++i) {
    const int* c = palette[(indices >> (2 * i)) & 3];
    for (int k = 0; k < 4; ++k) rgba16[i * 4 + k] = static_cast<uint8_t>(c[k]);
  }
}

constexpr int kETC1Modifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                      {18, 60}, {24, 80}, {33, 106}, {47, 183}};

uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel,
                     uint8_t* rgba) {
  const PVRTCImage image(source, width, height, twoBitsPerPixel);
  const int bw = image.BlockWidth();
  const int half = bw / 2;
  // Bit positions that widen the interpolated colour to 8 bits: 5-bit channels become
  // c * 8 + c / 4, 4-bit alpha a * 16 + a.
  const int colorShiftHi = twoBitsPerPixel ? 2 : 1, colorShiftLo = colorShiftHi + 5;
  // The four corner weights sum to 16 at 4 bpp and 32 at 2 bpp, which the shifts divide out as
  // well. At 4 bpp a full channel is 31 * 16 = 496, giving 248 + 7 = 255, and full alpha is 240 +
  // 15 = 255.
  const int alphaShiftHi = twoBitsPerPixel ? 1 : 0, alphaShiftLo = alphaShiftHi + 4;
  PVRTCColors corners[4];
  int cachedBX = -1, cachedBY = -1;
  for (int y = 0; y < height; ++y) {
    const int py = y - 2;
    // Block colours apply at block centres, hence the offset of half a block. Taking 3 off a
    // negative py makes the division round down: y = 0 gives -5 / 4 = -1, which wraps to the last
    // block row, and fy = 2 puts the texel halfway between that row and row 0.
    const int by0 = ((py < 0 ? py - 3 : py) / 4 + image.BlocksY()) % image.BlocksY();
    const int by1 = (by0 + 1) % image.BlocksY();
    const int fy = (y + 2) % 4;
    for (int x = 0; x < width; ++x) {
      const int px = x - half;
      const int bx0 = ((px < 0 ? px - bw + 1 : px) / bw + image.BlocksX()) % image.BlocksX();
      const int bx1 = (bx0 + 1) % image.BlocksX();
      const int fx = (x + half) % bw;
      // bx1 and by1 follow from bx0 and by0, so these two are enough as a key; the initial -1
      // matches no block and forces the first load.
      if (bx0 != cachedBX || by0 != cachedBY) {  // neighbouring texels share their four blocks
        image.Colors(bx0, by0, &corners[0]);
        image.Colors(bx1, by0, &corners[1]);
        image.Colors(bx0, by1, &corners[2]);
        image.Colors(bx1, by1, &corners[3]);
        cachedBX = bx0;
        cachedBY = by0;
      }
      const int wP = (bw - fx) * (4 - fy), wQ = fx * (4 - fy), wR = (bw - fx) * fy, wS = fx * fy;
      bool punch = false;
      const int w = image.Weight(x, y, &punch);
      uint8_t* out = rgba + (static_cast<size_t>(y) * width + x) * 4;
      for (int k = 0; k < 4; ++k) {
        const int va = wP * corners[0].a[k] + wQ * corners[1].a[k] + wR * corners[2].a[k] +
                       wS * corners[3].a[k];
        const int vb = wP * corners[0].b[k] + wQ * corners[1].b[k] + wR * corners[2].b[k] +
                       wS * corners[3].b[k];
        int a8, b8;
        if (k < 3) {
          a8 = (va >> colorShiftHi) + (va >> colorShiftLo);
          b8 = (vb >> colorShiftHi) + (vb >> colorShiftLo);
        } else {
          a8 = (va >> alphaShiftHi) + (va >> alphaShiftLo);
          b8 = (vb >> alphaShiftHi) + (vb >> alphaShiftLo);
        }
        out[k] = static_cast<uint8_t>((a8 * 8 + w * (b8 - a8)) >> 3);
      }
      if (punch) out[3] = 0;
    }
  }
}

void DecompressDXT1Block(const uint8_t* block, uint8_t* rgba16) {
  DecodeColorBlock(block, false, rgba16);
}

void DecompressDXT3Block(const uint8_t* block, uint8_t* rgba16) {
  // The colour half follows 8 bytes of alpha. It has to be decoded first, because it writes alpha
  // 255 to each texel, which the loop then replaces.
  DecodeColorBlock(block + 8, true, rgba16);
  for (int i = 0; i < 16; ++i) {
    const int a4 = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
    rgba16[i * 4 + 3] = static_cast<uint8_t>(a4 * 17);
  }
}

void DecompressDXT5Block(const uint8_t* block, uint8_t* rgba16) {
  DecodeColorBlock(block + 8, true, rgba16);
  const int a0 = block[0], a1 = block[1];
  int alphas[8] = {a0, a1};
  // The order of the end values selects the mode. 200 and 60 give six steps from 180 down to 80;
  // 50 and 100 give four steps from 60 to 90, plus fixed 0 and 255. Equal values take the second
  // branch.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i)
    rgba16[i * 4 + 3] = static_cast<uint8_t>(alphas[(bits >> (3 * i)) & 7]);
}

void DecompressETC1Block(const uint8_t* block, uint8_t* rgba16) {
  int base[2][3];
  const bool differential = (block[3] & 2) != 0;
  const bool flip = (block[3] & 1) != 0;
  for (int c = 0; c < 3; ++c) {
    if (differential) {
      // Byte 0xA6 holds the 5-bit value 20 and the signed step -2, so the second base is 18; they
      // widen to 165 and 148. The mask wraps a sum that leaves five bits. In the other mode the
      // same byte gives 170 and 102.
      const int v = block[c] >> 3;
      int d = block[c] & 7;
      if (d >= 4) d -= 8;
      const int v2 = (v + d) & 0x1F;
      base[0][c] = (v << 3) | (v >> 2);
      base[1][c] = (v2 << 3) | (v2 >> 2);
    } else {
      base[0][c] = (block[c] >> 4) * 17;
      base[1][c] = (block[c] & 0xF) * 17;
    }
  }
  const int table[2] = {(block[3] >> 5) & 7, (block[3] >> 2) & 7};
  // Unlike the DXT indices these are big-endian, and texels run down the columns: x = 1, y = 2
  // takes its low bit from bit 6 and its sign from bit 22.
  const uint32_t pixels =
      (static_cast<uint32_t>(block[4]) << 24) | (block[5] << 16) | (block[6] << 8) | block[7];
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int sub = flip ? (y >= 2) : (x >= 2);
      const int bit = x * 4 + y;
      const int lsb = (pixels >> bit) & 1, msb = (pixels >> (bit + 16)) & 1;
      int modifier = kETC1Modifiers[table[sub]][lsb];
      if (msb) modifier = -modifier;
      uint8_t* out = rgba16 + (y * 4 + x) * 4;
      for (int c = 0; c < 3; ++c) out[c] = Clamp255(base[sub][c] + modifier);
      out[3] = 255;
    }
  }
}

void DecompressBlockFormat(int format, const uint8_t* source, int width, int height,
                           uint8_t* rgba) {
  const int blockBytes = (format == kTexFormatDXT1 || format == kTexFormatETC1_RGB) ? 8 : 16;
  const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  // The source holds the format's image size, which for ETC1 sides that are not multiples of
  // four is less than the whole blocks: those blocks are decoded from a zero-padded copy.
  const size_t available = static_cast<size_t>(ComputeImageSize(width, height, format));
  uint8_t texels[64];
  uint8_t padded[16];
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      const size_t at = (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
      const uint8_t* block = source + at;
      // A 5x5 ETC1 image has 13 bytes while its four blocks span 32: block 1 gets 5 real bytes and
      // 3 zeros, blocks 2 and 3 only zeros. The test before the copy keeps the unsigned
      // subtraction from wrapping.
      if (at + blockBytes > available) {
        std::memset(padded, 0, sizeof(padded));
        if (at < available) std::memcpy(padded, source + at, available - at);
        block = padded;
      }
      switch (format) {
        case kTexFormatDXT1:
          DecompressDXT1Block(block, texels);
          break;
        case kTexFormatDXT3:
          DecompressDXT3Block(block, texels);
          break;
        case kTexFormatDXT5:
          DecompressDXT5Block(block, texels);
          break;
        // Takes every id not listed above, so callers must pass only the four block formats, as
        // DecompressNativeTextureFormat does.
        default:
          DecompressETC1Block(block, texels);
          break;
      }
      const int w = std::min(4, width - bx * 4), h = std::min(4, height - by * 4);
      for (int y = 0; y < h; ++y)
        std::memcpy(rgba + ((static_cast<size_t>(by) * 4 + y) * width + bx * 4) * 4,
                    texels + y * 16, static_cast<size_t>(w) * 4);
    }
  }
}
