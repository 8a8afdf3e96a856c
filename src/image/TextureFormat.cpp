/*
 * Answers size and classification questions about texture format ids and hands whole images to the
 * matching decoder. ComputeImageSize is the base: ComputeMipLevelOffset adds up its results over
 * the shrinking levels, and ComputeMipmapSize is that offset taken at the level count. The
 * decoders bound their source reads by the same sizes, so changing a formula here also changes
 * what they read. Apart from constant tables there is no shared state.
 */
#include "image/TextureFormat.h"

#include <algorithm>
#include <cstring>

#include "image/TextureDecompression.h"

namespace {

// Bytes per pixel of ids 0-20.
constexpr int kBytesPerPixel[21] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Block sides must be powers of two, because ComputeImageSize rounds up to them with a bit mask.
// Entries are indexed by the distance from kTexFormatFirstTiled.
struct TiledFormat {
  int blockWidth, blockHeight, bitsPerPixel;
};
constexpr TiledFormat kTiledFormats[8] = {{8, 8, 4},  {8, 4, 8},  {8, 4, 8},  {4, 4, 16},
                                          {4, 4, 16}, {4, 4, 16}, {4, 4, 32}, {8, 8, 4}};

bool IsTiled(int format) { return format >= kTexFormatFirstTiled && format <= kTexFormatLastTiled; }

int HighestBit(unsigned v) {
  int bit = 0;
  while (v >>= 1) ++bit;
  return bit;
}

int64_t BlockCount(int width, int height) {
  return (static_cast<int64_t>(width) + 3) / 4 * ((static_cast<int64_t>(height) + 3) / 4);
}

}  // namespace

int GetBytesPerPixel(int format) {
  // Answered before the range check, so this id needs no table entry; the check then keeps the
  // lookup inside the table.
  if (format == kTexFormatBGRA32) return 4;
  if (format < 0 || format > kTexFormatLastTiled) return 0;
  return kBytesPerPixel[format];
}

int ComputeRowBytes(int width, int format) { return width * GetBytesPerPixel(format); }

int64_t ComputeImageSize(int width, int height, int format) {
  const int64_t w = width, h = height;
  switch (format) {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
      return BlockCount(width, height) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
      return BlockCount(width, height) * 16;
    case kTexFormatPVRTC2_RGB:
    case kTexFormatPVRTC2_RGBA:
      // The minimum of 16x8 here and of 8x8 for 4 bpp both come to 32 bytes, the 2x2 blocks of 8
      // bytes that PVRTCImage uses at least.
      return (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8;
    case kTexFormatPVRTC4_RGB:
    case kTexFormatPVRTC4_RGBA:
      return (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8;
    case kTexFormatETC1_RGB:
      // Sides are raised to 4 but not rounded up to whole blocks: 5x5 gives (100 + 7) / 8 = 13
      // bytes. DecompressBlockFormat relies on this to know where to pad.
      return (std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8;
    default:
      break;
  }
  if (IsTiled(format)) {
    const TiledFormat& t = kTiledFormats[format - kTexFormatFirstTiled];
    // Rounds each side up to whole tiles: 10x5 texels in 8x4 tiles of 8 bits count as 16x8, or 128
    // bytes.
    const int64_t rw = (w + t.blockWidth - 1) & ~static_cast<int64_t>(t.blockWidth - 1);
    const int64_t rh = (h + t.blockHeight - 1) & ~static_cast<int64_t>(t.blockHeight - 1);
    return rw * rh * t.bitsPerPixel / 8;
  }
  if (format >= kTexFormatFirstReserved && format <= kTexFormatLastReserved) return 0;
  return w * GetBytesPerPixel(format) * h;
}

int CalculateMipMapCount(int width, int height, int depth) {
  // Negative sides become 0 first, since the unsigned cast would turn them into huge values. The
  // longest side decides: 256x64x1 gives 1 + 8 = 9 levels, and all zeros still give 1.
  const int bits = std::max({HighestBit(static_cast<unsigned>(std::max(width, 0))),
                             HighestBit(static_cast<unsigned>(std::max(height, 0))),
                             HighestBit(static_cast<unsigned>(std::max(depth, 0)))});
  return 1 + bits;
}

int64_t ComputeMipLevelOffset(int width, int height, int format, int level) {
  // Without this exit the clamp to 1 in the loop would give an empty image a size.
  if (width == 0 || height == 0) return 0;
  int64_t offset = 0;
  for (int i = 0; i < level; ++i) {
    // Shifting an int by 32 or more is undefined, hence the cap. The levels of an 8x8 DXT1 image
    // take 32, 8, 8 and 8 bytes, so level 2 starts at 40 and the whole chain is 56.
    const int shift = std::min(i, 31);
    offset += ComputeImageSize(std::max(width >> shift, 1), std::max(height >> shift, 1), format);
  }
  return offset;
}

int64_t ComputeMipmapSize(int width, int height, int format) {
  return ComputeMipLevelOffset(width, height, format, CalculateMipMapCount(width, height, 1));
}

bool IsAnyCompressedTextureFormat(int format) {
  return (format >= kTexFormatDXT1 && format <= kTexFormatLastTiled) ||
         (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatATC_RGBA) ||
         (format >= kTexFormatFirstReserved && format <= kTexFormatLastReserved);
}

bool IsValidTextureFormat(int format) {
  return (format >= kTexFormatAlpha8 && format <= kTexFormatLastTiled) ||
         (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatLastReserved);
}

bool IsDepthRTFormat(int renderTextureFormat) {
  return renderTextureFormat == 1 || renderTextureFormat == 3;
}

int GetDecompressBlockSize(int format) {
  switch (format) {
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatLastTiled:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatATC_RGBA:
      return 4;
    case kTexFormatPVRTC2_RGB:
    case kTexFormatPVRTC2_RGBA:
      return 16;
    case kTexFormatPVRTC4_RGB:
    case kTexFormatPVRTC4_RGBA:
      return 8;
    default:
      return 1;
  }
}

int GetTiledBlockWidth(int format) {
  return IsTiled(format) ? kTiledFormats[format - kTexFormatFirstTiled].blockWidth : 0;
}
int GetTiledBlockHeight(int format) {
  return IsTiled(format) ? kTiledFormats[format - kTexFormatFirstTiled].blockHeight : 0;
}
int GetTiledBitsPerPixel(int format) {
  return IsTiled(format) ? kTiledFormats[format - kTexFormatFirstTiled].bitsPerPixel : 0;
}

bool CanDecompressTextureFormat(int format) {
  return (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatPVRTC4_RGBA) ||
         (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || format == kTexFormatETC1_RGB;
}

bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source,
                                   uint8_t* destination) {
  // An empty image touches neither buffer but reports the same result as the switch would, so
  // CanDecompressTextureFormat has to list exactly the formats decoded below.
  if (width <= 0 || height <= 0) return CanDecompressTextureFormat(format);
  switch (format) {
    case kTexFormatPVRTC2_RGB:
    case kTexFormatPVRTC2_RGBA:
      DecompressPVRTC(source, width, height, true, destination);
      return true;
    case kTexFormatPVRTC4_RGB:
    case kTexFormatPVRTC4_RGBA:
      DecompressPVRTC(source, width, height, false, destination);
      return true;
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatETC1_RGB:
      DecompressBlockFormat(format, source, width, height, destination);
      return true;
    default:
      // ATC, the tiled and the reserved ids have no decoder: hand back defined (zero) texels
      // rather than whatever the buffer held.
      std::memset(destination, 0, static_cast<size_t>(width) * height * 4);
      return false;
  }
}
