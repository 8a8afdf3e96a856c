// Texture format ids and the size arithmetic every pixel buffer of the engine is sized with:
// bytes per pixel, image, mip-level and mip-chain sizes, compressed block sizes, and the
// software decoder for compressed formats (PVRTC, S3TC and ETC1).
#pragma once

#include <cstdint>

// Stored in serialized files as m_TextureFormat: the numbers are fixed.
enum TextureFormat : int {
  kTexFormatNone = 0,
  kTexFormatAlpha8 = 1,
  kTexFormatARGB4444 = 2,
  kTexFormatRGB24 = 3,
  kTexFormatRGBA32 = 4,
  kTexFormatARGB32 = 5,
  kTexFormatRGBAFloat = 6,  // four 32-bit floats
  kTexFormatRGB565 = 7,
  kTexFormatRGB24Alias = 8,  // 24-bit, handled exactly like RGB24
  kTexFormatSingle16 = 9,    // one 16-bit channel
  kTexFormatDXT1 = 10,
  kTexFormatDXT3 = 11,
  kTexFormatDXT5 = 12,
  kTexFormatFirstTiled = 13,  // 13-20: known only to the size arithmetic
  kTexFormatLastTiled = 20,
  kTexFormatPVRTC2_RGB = 30,
  kTexFormatPVRTC2_RGBA = 31,
  kTexFormatPVRTC4_RGB = 32,
  kTexFormatPVRTC4_RGBA = 33,
  kTexFormatETC1_RGB = 34,
  kTexFormatATC_RGB = 35,
  kTexFormatATC_RGBA = 36,
  kTexFormatBGRA32 = 37,
  kTexFormatFirstReserved = 38,  // 38-40: reserved compressed ids without size or layout
  kTexFormatLastReserved = 40,
};

// Bytes per pixel: 4 for BGRA32, the table value for ids 0-20 (0 for compressed ids).
int GetBytesPerPixel(int format);
int ComputeRowBytes(int width, int format);
// Sizes are 64-bit so that large or hostile dimensions cannot wrap around.
int64_t ComputeImageSize(int width, int height, int format);
// 1 + the largest floor(log2) of the three sides.
int CalculateMipMapCount(int width, int height, int depth);
// Byte offset of a mip level in a chain (0 when width or height is 0).
int64_t ComputeMipLevelOffset(int width, int height, int format, int level);
// The whole chain.
int64_t ComputeMipmapSize(int width, int height, int format);

bool IsAnyCompressedTextureFormat(int format);
bool IsValidTextureFormat(int format);
// Of a render-texture format: formats 1 and 3 are depth formats.
bool IsDepthRTFormat(int renderTextureFormat);
// The edge to which compressed levels are raised before software decoding (1 when none).
int GetDecompressBlockSize(int format);

// The tiled formats 13-20: block width, block height and bits per pixel (0 for other ids).
int GetTiledBlockWidth(int format);
int GetTiledBlockHeight(int format);
int GetTiledBitsPerPixel(int format);

// Whether DecompressNativeTextureFormat decodes the format.
bool CanDecompressTextureFormat(int format);
// Decodes one compressed image of width x height texels into width x height RGBA32 texels
// (rows of width x 4 bytes). True for PVRTC (30-33), DXT1/3/5 and ETC1. Any other format
// returns false and clears the destination, so that no caller ever uses undefined bytes.
// PVRTC needs power-of-two sizes; smaller images decode over the minimum 2x2 block grid.
bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source,
                                   uint8_t* destination);
