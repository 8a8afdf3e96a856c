/*
 * Converts rectangles of texels between pixel memory and float colours, writes single texels, and
 * applies a gamma curve to one channel. ReadTexel and WriteTexel define the byte layouts; the row
 * functions repeat them with the format fixed at compile time. The block functions check size,
 * rectangle and format before they touch the caller's pixels or colours, then walk row by row
 * through tightly packed memory. DXT images take a separate read path that decodes the 4 × 4
 * blocks under the rectangle.
 */
#include "image/ImagePixels.h"

#include <cmath>
#include <cstdio>

#include "core/Logging.h"
#include "image/Image.h"
#include "image/TextureDecompression.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"

namespace {

// Shared by the block and single-texel writers; BGRA32 is absent because WriteTexel has no case
// for it, although it can be read.
const char* const kSetUnsupported =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// The rectangle tests of both block operations; the message is the last failing test's.
bool CheckRectangle(int x, int y, int blockWidth, int blockHeight, int width, int height,
                    char* message, size_t size) {
  // The message is written only when a test fails, so the caller may use it only after a false
  // result.
  bool ok = true;
  if (x < 0) {
    std::snprintf(message, size, "Texture rectangle is out of bounds (%d < 0)", x);
    ok = false;
  }
  if (y < 0) {
    std::snprintf(message, size, "Texture rectangle is out of bounds (%d < 0)", y);
    ok = false;
  }
  // The sum is formed in 64 bits: x = 2147483647 with a width of 1 would overflow an int and could
  // pass the test.
  if (static_cast<int64_t>(x) + blockWidth > width) {
    std::snprintf(message, size, "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                  width);
    ok = false;
  }
  if (static_cast<int64_t>(y) + blockHeight > height) {
    std::snprintf(message, size, "Texture rectangle is out of bounds (%d + %d > %d)", y,
                  blockHeight, height);
    ok = false;
  }
  return ok;
}

// Returns false and leaves c alone for a format it does not know, which lets GetImagePixelBlock
// use it as a format test. Channels the format lacks read as 1.
inline bool ReadTexel(int format, const uint8_t* p, ColorRGBAf* c) {
  switch (format) {
    case kTexFormatARGB32:
      *c = ColorRGBAf(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, p[0] / 255.0f);
      return true;
    case kTexFormatRGBA32:
      *c = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
      return true;
    case kTexFormatBGRA32:
      *c = ColorRGBAf(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
      return true;
    case kTexFormatRGB24:
      *c = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
      return true;
    case kTexFormatAlpha8:
      *c = ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] / 255.0f);
      return true;
    default:
      return false;
  }
}

// Clamped to [0, 1] (NaN to 0), times 255, plus 0.5, truncated. The selects and the signed
// conversion (the value is never negative) keep a row of these vectorisable.
inline uint8_t ToByte(float v) {
  v = v > 0.0f ? v : 0.0f;
  v = v < 1.0f ? v : 1.0f;
  // 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, truncated to 255.
  return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

// Channels without a place in the format are dropped: alpha for RGB24, the colours for Alpha8.
inline bool WriteTexel(int format, uint8_t* p, const ColorRGBAf& c) {
  switch (format) {
    case kTexFormatARGB32:
      p[0] = ToByte(c.a);
      p[1] = ToByte(c.r);
      p[2] = ToByte(c.g);
      p[3] = ToByte(c.b);
      return true;
    case kTexFormatRGBA32:
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      p[3] = ToByte(c.a);
      return true;
    case kTexFormatRGB24:
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      return true;
    case kTexFormatAlpha8:
      p[0] = ToByte(c.a);
      return true;
    default:
      return false;
  }
}

// Whole rows with the format chosen once, so that the per-texel work is straight-line code the
// compiler can vectorise; each texel is converted exactly as ReadTexel / WriteTexel do.
template <int Format, int Bytes>
void ReadRow(const uint8_t* p, int count, ColorRGBAf* colors) {
  // Bytes must be the texel size of Format; nothing here checks the pair.
  for (int i = 0; i < count; ++i, p += Bytes) ReadTexel(Format, p, colors + i);
}

template <int Format, int Bytes>
void WriteRow(uint8_t* p, int count, const ColorRGBAf* colors) {
  for (int i = 0; i < count; ++i, p += Bytes) WriteTexel(Format, p, colors[i]);
}

// Has to cover the same formats as ReadTexel. One that passes the caller's test but is missing
// here would leave the colours unwritten without an error.
void ReadTexelRow(int format, const uint8_t* p, int count, ColorRGBAf* colors) {
  switch (format) {
    case kTexFormatARGB32:
      return ReadRow<kTexFormatARGB32, 4>(p, count, colors);
    case kTexFormatRGBA32:
      return ReadRow<kTexFormatRGBA32, 4>(p, count, colors);
    case kTexFormatBGRA32:
      return ReadRow<kTexFormatBGRA32, 4>(p, count, colors);
    case kTexFormatRGB24:
      return ReadRow<kTexFormatRGB24, 3>(p, count, colors);
    case kTexFormatAlpha8:
      return ReadRow<kTexFormatAlpha8, 1>(p, count, colors);
    default:
      return;
  }
}

// The same rule ties this switch to WriteTexel, which SetImagePixelBlock uses to test the format.
void WriteTexelRow(int format, uint8_t* p, int count, const ColorRGBAf* colors) {
  switch (format) {
    case kTexFormatARGB32:
      return WriteRow<kTexFormatARGB32, 4>(p, count, colors);
    case kTexFormatRGBA32:
      return WriteRow<kTexFormatRGBA32, 4>(p, count, colors);
    case kTexFormatRGB24:
      return WriteRow<kTexFormatRGB24, 3>(p, count, colors);
    case kTexFormatAlpha8:
      return WriteRow<kTexFormatAlpha8, 1>(p, count, colors);
    default:
      return;
  }
}

}  // namespace

bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors) {
  if (blockWidth <= 0 || blockHeight <= 0) {
    LogError("Width and height must be positive");
    return false;
  }
  char message[160];
  if (!CheckRectangle(x, y, blockWidth, blockHeight, width, height, message, sizeof(message))) {
    LogError(message);
    return false;
  }
  // Relies on the DXT format values being consecutive; what is neither DXT1 nor DXT3 in the range
  // is decoded as DXT5.
  if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) {
    // Partly filled blocks at the right edge are stored whole: a width of 10 takes 3 blocks.
    const int blocksX = (width + 3) / 4;
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    // One decoded block, 16 texels of four bytes.
    uint8_t texels[64];
    // Visits the blocks the rectangle touches: y = 3 with height 2 covers rows 3 and 4, hence
    // block rows 0 and 1.
    for (int by = y / 4; by <= (y + blockHeight - 1) / 4; ++by) {
      for (int bx = x / 4; bx <= (x + blockWidth - 1) / 4; ++bx) {
        // Blocks are stored row after row: with 3 blocks across and 16 bytes each, block (2, 1)
        // starts at (3 + 2) × 16 = 80.
        const uint8_t* block = data + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
        if (format == kTexFormatDXT1)
          DecompressDXT1Block(block, texels);
        else if (format == kTexFormatDXT3)
          DecompressDXT3Block(block, texels);
        else
          DecompressDXT5Block(block, texels);
        for (int ty = 0; ty < 4; ++ty) {
          const int py = by * 4 + ty;
          // A block can reach beyond the rectangle, and also beyond the image, so texels outside
          // the requested range are skipped.
          if (py < y || py >= y + blockHeight) continue;
          for (int tx = 0; tx < 4; ++tx) {
            const int px = bx * 4 + tx;
            if (px < x || px >= x + blockWidth) continue;
            // The output index is relative to the rectangle: for x = 5, y = 3 and width 2, texel
            // (6, 4) goes to 1 × 2 + 1 = 3.
            ReadTexel(kTexFormatRGBA32, texels + (ty * 4 + tx) * 4,
                      &colors[static_cast<size_t>(py - y) * blockWidth + (px - x)]);
          }
        }
      }
    }
    return true;
  }
  const int bpp = GetBytesPerPixel(format);
  ColorRGBAf probe;
  // Four bytes cover the widest texel ReadTexel looks at, so the format can be tested without
  // touching the image.
  const uint8_t zero[4] = {};
  if (IsAnyCompressedTextureFormat(format) || !ReadTexel(format, zero, &probe)) {
    LogError(
        "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT");
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * bpp;
  for (int row = 0; row < blockHeight; ++row) {
    // With width 10 in RGB24, texel (2, 1) is at 30 + 6 = byte 36.
    const uint8_t* p = data + (y + row) * rowBytes + static_cast<size_t>(x) * bpp;
    ReadTexelRow(format, p, blockWidth, colors);
    colors += blockWidth;
  }
  return true;
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors) {
  if (IsAnyCompressedTextureFormat(format)) {
    LogError(kSetUnsupported);
    return false;
  }
  if (blockWidth <= 0 || blockHeight <= 0) {
    LogError("Width and height must be positive");
    return false;
  }
  // In 64 bits, since 65536 × 65536 would wrap to 0 in 32 and pass as a small block.
  const int64_t count = static_cast<int64_t>(blockWidth) * blockHeight;
  // A longer array is accepted; the surplus colours are ignored.
  if (count > 0x7FFFFFFF || count > colorCount) {
    LogError("Array size must be at least width*height");
    return false;
  }
  char message[160];
  if (!CheckRectangle(x, y, blockWidth, blockHeight, width, height, message, sizeof(message))) {
    LogError("Texture rectangle is out of bounds");
    return false;
  }
  // Scratch texel for testing the format, so an unsupported one is refused before any pixel
  // changes.
  uint8_t probe[4];
  if (!WriteTexel(format, probe, ColorRGBAf())) {
    LogError(kSetUnsupported);
    return false;
  }
  const int bpp = GetBytesPerPixel(format);
  const size_t rowBytes = static_cast<size_t>(width) * bpp;
  for (int row = 0; row < blockHeight; ++row) {
    uint8_t* p = data + (y + row) * rowBytes + static_cast<size_t>(x) * bpp;
    WriteTexelRow(format, p, blockWidth, colors);
    // The colours are packed by the block's width, not the image's.
    colors += blockWidth;
  }
  return true;
}

void SetImagePixel(const ImageView& view, int x, int y, int wrapMode, const ColorRGBAf& color) {
  const int w = view.GetWidth(), h = view.GetHeight();
  if (x < 0 || y < 0 || x >= w || y >= h) {
    auto map = [wrapMode](int v, int size) {
      // Keeps the modulo below from dividing by zero.
      if (size <= 0) return 0;
      // The remainder takes the sign of v, so size is added before the second modulo: for size 4,
      // -1 becomes 3 and 5 becomes 1.
      if (wrapMode == 0) return ((v % size) + size) % size;
      return v < 0 ? 0 : (v >= size ? size - 1 : v);
    };
    x = map(x, w);
    y = map(y, h);
  }
  // Validity is tested first so that no row address is formed for an invalid view.
  if (!view.IsValid() ||
      !WriteTexel(view.GetFormat(),
                  view.GetRowPtr(y) + static_cast<int64_t>(x) * GetBytesPerPixel(view.GetFormat()),
                  color))
    LogError(kSetUnsupported);
}

// The sRGB transfer curve, with 0.41666 for 1 / 2.4. Small values follow the straight segment, and
// 0.5 gives about 0.735.
float LinearToGammaSpace(float value) {
  if (value <= 0.0f) return 0.0f;
  if (value <= 0.0031308f) return value * 12.92f;
  if (value < 1.0f) return 1.055f * std::pow(value, 0.41666f) - 0.055f;
  // Values of 1 and more are not clamped: 1 stays 1, where the previous branch also ends, and 2
  // gives about 1.33. NaN fails the comparisons above and comes out as NaN.
  return std::pow(value, 0.41666f);
}
