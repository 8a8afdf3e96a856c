/*
 * Checks blitting, scaling, mip and block copies, and pixel reads and writes of images, using
 * pixman, a plain integer formula and values worked out by hand as references. Pixels owns a
 * buffer that the image code and pixman can both look at, and Decode turns a texel of either
 * result into RGBA numbers, so the comparisons do not depend on the code under test. Noise comes
 * from fixed seeds, so a failure repeats. Tests that look for an error message create their
 * LogCapture before the call that should log it.
 */
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "LogCapture.h"
#include "image/Image.h"
#include "image/ImagePixels.h"
#include "image/PixelConverter.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"

namespace {

// The pixman format with the same memory layout as a texture format.
pixman_format_code_t PixmanFormat(int format) {
  // Pixman names the channels from the highest bits of a native word to the lowest, so on a
  // little-endian machine the names read backwards from the bytes in memory: b8g8r8a8 is stored as
  // A, R, G, B. The 16-bit formats are words on both sides and keep their names.
  switch (format) {
    case kTexFormatAlpha8:
      return PIXMAN_a8;
    case kTexFormatARGB4444:
      return PIXMAN_a4r4g4b4;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      return PIXMAN_b8g8r8;
    case kTexFormatRGBA32:
      return PIXMAN_a8b8g8r8;
    case kTexFormatARGB32:
      return PIXMAN_b8g8r8a8;
    case kTexFormatRGB565:
      return PIXMAN_r5g6b5;
    // A format without a case of its own lands here and is taken for BGRA32, so a new format needs
    // a case both here and in Decode.
    default:
      return PIXMAN_a8r8g8b8;  // BGRA32
  }
}

// Pixels with rows padded to a multiple of 4 bytes, as pixman needs.
struct Pixels {
  int format, width, height, rowBytes;
  std::vector<uint8_t> bytes;
  Pixels(int f, int w, int h) : format(f), width(w), height(h) {
    // Rounds up to the next multiple of 4: 13 RGB24 texels take 39 bytes and get a row of 40. The
    // 16 spare bytes after the last row allow reads slightly past the last texel.
    rowBytes = (ComputeRowBytes(w, f) + 3) & ~3;
    bytes.assign(static_cast<size_t>(rowBytes) * h + 16, 0);
  }
  ImageView View() { return ImageView(width, height, rowBytes, format, bytes.data()); }
  // The pixman image borrows the buffer and does not own it. The caller has to unref it, and the
  // Pixels object must live until then.
  pixman_image_t* Pixman() {
    return pixman_image_create_bits(PixmanFormat(format), width, height,
                                    reinterpret_cast<uint32_t*>(bytes.data()), rowBytes);
  }
  const uint8_t* Texel(int x, int y) const {
    return bytes.data() + static_cast<size_t>(y) * rowBytes + x * GetBytesPerPixel(format);
  }
};

void PixmanBlit(Pixels* destination, Pixels* source, bool scale) {
  pixman_image_t* src = source->Pixman();
  pixman_image_t* dst = destination->Pixman();
  if (scale) {
    // Pixman's transform maps destination coordinates to source coordinates, so the factor is
    // source over destination: 100 to 128 texels gives 0.78125.
    pixman_transform_t t;
    pixman_transform_init_scale(
        &t, pixman_double_to_fixed(static_cast<double>(source->width) / destination->width),
        pixman_double_to_fixed(static_cast<double>(source->height) / destination->height));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Taps beyond the border repeat the edge texel. Without this pixman would blend the edges with
    // transparent black.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, destination->width,
                           destination->height);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// Unpacks one texel to r, g, b, a bytes by the texture format's own layout (test-side decoder).
void Decode(int format, const uint8_t* p, int* rgba) {
  // Two bytes are read for any format, also for Alpha8 where a texel has one. The spare bytes at
  // the end of Pixels keep that read inside the buffer for the last texel.
  const unsigned w16 = p[0] | (p[1] << 8);
  switch (format) {
    case kTexFormatAlpha8:
      // -1 marks a channel the format does not store, and the comparison in the format pair test
      // skips it.
      rgba[0] = rgba[1] = rgba[2] = -1, rgba[3] = p[0];
      break;
    case kTexFormatARGB4444:
      // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255 and
      // 8 becomes 136.
      rgba[0] = ((w16 >> 8) & 15) * 17, rgba[1] = ((w16 >> 4) & 15) * 17, rgba[2] = (w16 & 15) * 17,
      rgba[3] = (w16 >> 12) * 17;
      break;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = 255;
      break;
    case kTexFormatRGBA32:
      rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = p[3];
      break;
    case kTexFormatARGB32:
      rgba[0] = p[1], rgba[1] = p[2], rgba[2] = p[3], rgba[3] = p[0];
      break;
    case kTexFormatRGB565:
      // The top bits of each channel are repeated in its free low bits, so that full scale stays
      // full: 31 becomes 248 | 7 = 255, and 63 becomes 252 | 3 = 255.
      rgba[0] = ((w16 >> 11) << 3) | (w16 >> 13),
      rgba[1] = (((w16 >> 5) & 63) << 2) | ((w16 >> 9) & 3),
      rgba[2] = ((w16 & 31) << 3) | ((w16 & 31) >> 2), rgba[3] = 255;
      break;
    default:
      rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
      break;
  }
}

// These codes go straight to Pixels, PixmanFormat and Decode. A code added here must be known to
// both switches, or its texels are read as BGRA32.
constexpr int kConvertible[] = {1, 2, 3, 4, 5, 7, 8, 37};

void FillRandom(Pixels* p, unsigned seed) {
  std::mt19937 random(seed);
  // Row padding and the spare bytes get noise too, so a blit that reads padding as texels shows up
  // as a mismatch.
  for (auto& b : p->bytes) b = static_cast<uint8_t>(random());
}

}  // namespace

// Every pair of convertible formats against pixman's conversion of the same bytes.
TEST(ImageBlit, ConvertsEveryFormatPairLikePixman) {
  for (int from : kConvertible) {
    for (int to : kConvertible) {
      // A width of 13 is no multiple of 4 or 8, so a loop working on groups of texels also has to
      // handle a remainder. The seed gives each format pair its own noise.
      Pixels source(from, 13, 5);
      FillRandom(&source, static_cast<unsigned>(from * 100 + to));
      Pixels ours(to, 13, 5), reference(to, 13, 5);
      ours.View().BlitImage(source.View(), kImageBlitConvert);
      PixmanBlit(&reference, &source, false);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
          int a[4], b[4];
          Decode(to, ours.Texel(x, y), a);
          Decode(to, reference.Texel(x, y), b);
          for (int k = 0; k < 4; ++k) {
            if (a[k] < 0) continue;  // an alpha-only destination has no colour
            // Pixman reads an alpha-only source as black; ours reads it as white, like the
            // texel reads of the pixel API.
            const int expected = (from == kTexFormatAlpha8 && k < 3) ? 255 : b[k];
            ASSERT_EQ(a[k], expected)
                << from << " -> " << to << " at " << x << "," << y << " channel " << k;
          }
        }
      }
    }
  }
}

TEST(ImageBlit, BilinearScaleMatchesPixman) {
  struct Case {
    int format, sw, sh, dw, dh;
  } cases[] = {{kTexFormatRGBA32, 100, 60, 128, 64},
               {kTexFormatRGB24, 64, 32, 32, 16},
               {kTexFormatARGB32, 17, 9, 40, 3},
               {kTexFormatRGB565, 30, 30, 8, 12}};
  for (const Case& c : cases) {
    Pixels source(c.format, c.sw, c.sh);
    // A smooth picture, so that the two kernels' rounding is all that differs.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) {
        // Each channel ramps over the picture: with a width of 100, x 50 gives 127 and x 99 gives
        // 252. Alpha stays constant at 200.
        uint8_t rgba[4] = {static_cast<uint8_t>(x * 255 / c.sw),
                           static_cast<uint8_t>(y * 255 / c.sh),
                           static_cast<uint8_t>((x + y) * 127 / (c.sw + c.sh)), 200};
        // Each texel is written by blitting a 1 x 1 RGBA32 view into a 1 x 1 view of the target
        // format, so this picture relies on the conversion that the format pair test checks.
        ImageView texel(1, 1, 4, kTexFormatRGBA32, rgba);
        ImageView(1, 1, source.rowBytes, c.format, const_cast<uint8_t*>(source.Texel(x, y)))
            .BlitImage(texel);
      }
    Pixels ours(c.format, c.dw, c.dh), reference(c.format, c.dw, c.dh);
    ours.View().BlitImage(source.View(), kImageBlitBilinearScale);
    PixmanBlit(&reference, &source, true);
    // One step of a 5-bit channel is about 8 in 8 bits, so results that round to neighbouring
    // RGB565 values must still pass.
    const int tolerance = c.format == kTexFormatRGB565 ? 8 : 2;
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x) {
        int a[4], b[4];
        Decode(c.format, ours.Texel(x, y), a);
        Decode(c.format, reference.Texel(x, y), b);
        for (int k = 0; k < 4; ++k)
          ASSERT_NEAR(a[k], b[k], tolerance) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
                                             << " at " << x << "," << y << " ch " << k;
      }
  }
}

// On generated noise pictures, scaled up, down and both ways between odd sizes, RGBA32 scaling
// gives exactly the plain separable formula: taps at the texel centres in 16.16 fixed point
// with 8-bit weights, a vertical blend, then a horizontal one rounded by 2^15 and shifted by 16.
TEST(ScalePixelsBilinear, MatchesThePlainIntegerFormula) {
  // The two neighbouring texels of one destination position and the weight of the second, out of
  // 256; the first gets 256 - w1.
  struct Tap {
    int i0, i1, w1;
  };
  const auto taps = [](int dst, int src) {
    std::vector<Tap> t(static_cast<size_t>(dst));
    // Source texels per destination texel in 16.16 fixed point. Starting at half a step less half
    // a texel lines up the centres: 4 texels to 2 gives a step of 2.0 and positions 0.5 and 2.5,
    // so texels 0 and 1, then 2 and 3, each weighted 128.
    const int64_t step = (static_cast<int64_t>(src) << 16) / dst;
    int64_t pos = step / 2 - 0x8000;
    for (int i = 0; i < dst; ++i, pos += step) {
      // Enlarging puts the outer positions beyond the edge centres: 2 texels to 4 starts at -0.25,
      // which becomes 0. At the upper limit i0 is the last texel, the weight is 0 and i1 is held
      // inside the row.
      const int64_t p = std::clamp<int64_t>(pos, 0, static_cast<int64_t>(src - 1) << 16);
      const int i0 = static_cast<int>(p >> 16);
      t[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, src - 1),
                                   static_cast<int>((p >> 8) & 0xFF)};
    }
    return t;
  };
  std::mt19937 random(4);
  for (int round = 0; round < 40; ++round) {
    const int sw = 1 + static_cast<int>(random() % 70), sh = 1 + static_cast<int>(random() % 40);
    const int dw = 1 + static_cast<int>(random() % 70), dh = 1 + static_cast<int>(random() % 40);
    // At equal sizes the positions fall on the texels with weight 0, so there would be nothing to
    // blend.
    if (sw == dw && sh == dh) continue;
    std::vector<uint8_t> source(static_cast<size_t>(sw * sh) * 4),
        ours(static_cast<size_t>(dw * dh) * 4);
    for (uint8_t& b : source) b = static_cast<uint8_t>(random());
    ASSERT_TRUE(ScalePixelsBilinear({kTexFormatRGBA32, dw, dh, dw * 4, ours.data()},
                                    {kTexFormatRGBA32, sw, sh, sw * 4, source.data()}));
    const std::vector<Tap> xs = taps(dw, sw), ys = taps(dh, sh);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        for (int k = 0; k < 4; ++k) {
          const Tap &tx = xs[static_cast<size_t>(x)], &ty = ys[static_cast<size_t>(y)];
          const auto at = [&](int sx, int sy) {
            return static_cast<uint32_t>(source[static_cast<size_t>(sy * sw + sx) * 4 + k]);
          };
          // The column blend keeps its full precision of up to 255 * 256 and is not rounded here:
          // 10 and 20 at weight 128 give 3840, which is 15 * 256. Rounding it at this point would
          // change some results by one.
          const auto vertical = [&](int sx) {
            return at(sx, ty.i0) * static_cast<uint32_t>(256 - ty.w1) +
                   at(sx, ty.i1) * static_cast<uint32_t>(ty.w1);
          };
          // The second blend brings the total scale to 2^16, and 255 * 65536 plus the rounding
          // half still fits 32 bits.
          const uint32_t want = (vertical(tx.i0) * static_cast<uint32_t>(256 - tx.w1) +
                                 vertical(tx.i1) * static_cast<uint32_t>(tx.w1) + 32768) >>
                                16;
          ASSERT_EQ(ours[static_cast<size_t>(y * dw + x) * 4 + k], want)
              << sw << "x" << sh << " -> " << dw << "x" << dh << " at " << x << "," << y;
        }
  }
}

// Halving a byte-channel format in place gives the texels the converting scaler gives: noise
// halved within its own format and then converted matches the same noise scaled straight into
// another layout, for sizes around the vector width and rows with padding on both sides.
TEST(ScalePixelsBilinear, HalvingInTheOwnFormatMatchesTheConvertingScaler) {
  const int formats[] = {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
                         kTexFormatBGRA32};
  const int sizes[][2] = {{2, 2}, {8, 2}, {10, 6}, {34, 18}, {130, 66}};
  std::mt19937 random(9);
  for (int format : formats)
    for (const auto& size : sizes) {
      // At exactly half the size each of the four taps weighs a quarter, so the formula of the
      // test above comes to (sum + 2) / 4 rounded down: texels 1, 2, 3 and 4 give 3.
      const int sw = size[0], sh = size[1], dw = sw / 2, dh = sh / 2;
      const int bpp = GetBytesPerPixel(format);
      // The second layout must differ from the first, or the direct call would not convert at all.
      const int other = format == kTexFormatRGBA32 ? kTexFormatARGB32 : kTexFormatRGBA32;
      // The odd extra bytes put rows at unaligned addresses and break code that takes the row size
      // to be width times texel size.
      const int sourceRow = sw * bpp + 5, halfRow = dw * bpp + 3;
      std::vector<uint8_t> source(static_cast<size_t>(sourceRow * sh));
      for (uint8_t& b : source) b = static_cast<uint8_t>(random());
      std::vector<uint8_t> half(static_cast<size_t>(halfRow * dh)), fromHalf(size_t(dw * dh) * 4),
          direct(size_t(dw * dh) * 4);
      ASSERT_TRUE(ScalePixelsBilinear({format, dw, dh, halfRow, half.data()},
                                      {format, sw, sh, sourceRow, source.data()}));
      ASSERT_TRUE(ConvertPixels({other, dw, dh, dw * 4, fromHalf.data()},
                                {format, dw, dh, halfRow, half.data()}));
      ASSERT_TRUE(ScalePixelsBilinear({other, dw, dh, dw * 4, direct.data()},
                                      {format, sw, sh, sourceRow, source.data()}));
      // Exact equality can be asked for because rounding happens once on either path; the
      // conversion after halving moves bytes without calculating.
      EXPECT_EQ(fromHalf, direct) << "format " << format << ", " << sw << "x" << sh;
    }
}

TEST(ImageView, OnlyConvertibleFormatsOfPositiveSizeCarryData) {
  uint8_t bytes[64] = {};
  struct Case {
    int width, height, format;
    bool hasData;
  } cases[] = {{2, 2, kTexFormatRGBA32, true},  {2, 2, kTexFormatRGBAFloat, true},
               {2, 2, kTexFormatBGRA32, true},  {2, 2, kTexFormatSingle16, false},
               {4, 4, kTexFormatDXT1, false},   {0, 2, kTexFormatRGBA32, false},
               {2, -1, kTexFormatRGB24, false}, {2, 2, 0, false}};
  for (const Case& c : cases) {
    // A view that carries no data still reports the format it was given, so callers have to test
    // IsValid() and not the format.
    ImageView view(c.width, c.height, 8, c.format, bytes);
    EXPECT_EQ(view.IsValid(), c.hasData) << c.format;
    EXPECT_EQ(view.GetFormat(), c.format);
  }
  // Blits from or into a view without data do nothing.
  uint8_t target[16];
  // The value 7 is a marker: if the blit wrote anything to the first byte, it would change.
  std::memset(target, 7, sizeof(target));
  ImageView(2, 2, 8, kTexFormatRGBA32, target).BlitImage(ImageView(4, 4, 8, kTexFormatDXT1, bytes));
  EXPECT_EQ(target[0], 7);

  Image image(3, 2, kTexFormatRGB24);
  EXPECT_TRUE(image.IsValid());
  // Three RGB24 texels take 9 bytes, so Image rows are not padded, while the start of the buffer
  // is aligned to 16.
  EXPECT_EQ(image.GetRowBytes(), 9);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
  Image compressed(4, 4, kTexFormatDXT5);
  EXPECT_FALSE(compressed.IsValid());
  // A smaller size keeps the buffer; exact asks for the same size.
  uint8_t* before = image.GetImageData();
  image.SetDimensions(2, 2, kTexFormatRGB24);
  EXPECT_EQ(image.GetImageData(), before);
  // 8 x 8 x 4 = 256 bytes exceed the 18 of the first size, so the buffer address is not expected
  // to stay the same here.
  image.SetDimensions(8, 8, kTexFormatRGBA32);
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetRowBytes(), 32);
}

TEST(ImageBlit, FloatFormatsAreRefused) {
  LogCapture log;
  float pixels[16] = {};
  uint8_t target[16] = {9};
  // The float view itself is valid, as the test above shows. It is the blit that refuses it,
  // logging an error and leaving the target as it was.
  ImageView(2, 2, 8, kTexFormatRGBA32, target)
      .BlitImage(ImageView(2, 2, 32, kTexFormatRGBAFloat, pixels));
  EXPECT_TRUE(log.Contains("Float blitting is not supported in the standalone player"));
  EXPECT_EQ(target[0], 9);
}

TEST(ImageBlit, SubViewsAndClippedRectangles) {
  Image image(8, 8, kTexFormatAlpha8);
  for (int i = 0; i < 64; ++i) image.GetImageData()[i] = static_cast<uint8_t>(i);
  // The negative x moves to 0 without shortening the width: 10 is then cut to the 8 columns there
  // are, where subtracting the overhang would give 5. In y, 10 rows from row 2 are cut to 6.
  ImageView sub = GetSubImageView(image, -5, 2, 10, 10);
  EXPECT_EQ(sub.GetWidth(), 8);
  EXPECT_EQ(sub.GetHeight(), 6);
  EXPECT_EQ(sub.GetImageData(), image.GetImageData() + 2 * 8);
  EXPECT_EQ(sub.GetRowBytes(), 8);
  // An origin beyond the image gives an empty view instead of one that points past the buffer.
  EXPECT_EQ(GetSubImageView(image, 9, 9, 4, 4).GetWidth(), 0);
  EXPECT_FALSE(GetSubImageView(ImageView(), 0, 0, 2, 2).IsValid());

  // A 4x4 source placed at (-2, 6) lands its texels (2..3, 0..1) at (0..1, 6..7).
  Image source(4, 4, kTexFormatAlpha8);
  for (int i = 0; i < 16; ++i) source.GetImageData()[i] = static_cast<uint8_t>(200 + i);
  // Unlike the sub-view, a negative position here cuts the source: its first two columns fall
  // outside. Row 6 gets 200 + 2 and 200 + 3, and row 7 at x 1 gets 200 + 4 + 3 = 207, while the
  // texels beside and below keep their index values.
  BlitImageRect(image, -2, 6, source);
  EXPECT_EQ(image.GetRowPtr(6)[0], 202);
  EXPECT_EQ(image.GetRowPtr(6)[1], 203);
  EXPECT_EQ(image.GetRowPtr(7)[1], 207);
  EXPECT_EQ(image.GetRowPtr(6)[2], 6 * 8 + 2);
  EXPECT_EQ(image.GetRowPtr(5)[0], 5 * 8);
}

TEST(ImageBlit, MipChainsAndEdgePadding) {
  // 8x2 RGBA32: levels 4x1, 2x1 and 1x1 follow level 0, each the average of the one above.
  std::vector<uint8_t> chain(static_cast<size_t>(ComputeMipmapSize(8, 2, kTexFormatRGBA32)), 0xEE);
  // Each row is the ramp 0, 32, ... 224, equal in both rows, so averaging over y changes nothing
  // and the expected levels can be worked out from one row.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 4; ++k) chain[i * 4 + k] = static_cast<uint8_t>((i % 8) * 32);
  CreateMipMap(chain.data(), 8, 2, 1, 4, kTexFormatRGBA32);
  const uint8_t* level1 = chain.data() + 64;
  EXPECT_EQ(level1[0], 16);       // (0 + 32) / 2
  EXPECT_EQ(level1[3 * 4], 208);  // (192 + 224) / 2
  // The levels lie one after another without gaps, so level 3 starts at 64 + 16 + 8. Level 1 holds
  // 16, 80, 144, 208, level 2 holds 48 and 176, and their mean is 112.
  const uint8_t* level3 = chain.data() + 64 + 16 + 8;
  EXPECT_EQ(level3[0], 112);
  EXPECT_EQ(chain.size(), 64u + 16 + 8 + 4);

  Image padded(4, 3, kTexFormatRGB24);
  std::memset(padded.GetImageData(), 0, 36);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) padded.GetRowPtr(y)[x * 3] = static_cast<uint8_t>(10 * y + x + 1);
  // The used corner is 2 x 2. Its last column is repeated to the right and its last row, already
  // widened, into the rows after it, so the far corner gets 12, the value of the corner texel.
  PadImageEdges(padded, 2, 2);
  const int expected[3][4] = {{1, 2, 2, 2}, {11, 12, 12, 12}, {11, 12, 12, 12}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(padded.GetRowPtr(y)[x * 3], expected[y][x]) << x << y;
}

TEST(ImageBlit, CompressedBlockCopies) {
  // A 8x4 DXT1 image (two blocks) into a 16x8 surface: one block row copied, the rest zero.
  std::vector<uint8_t> source(16);
  for (int i = 0; i < 16; ++i) source[i] = static_cast<uint8_t>(i + 1);
  std::vector<uint8_t> target(4 * 2 * 8, 0xAA);
  // A DXT1 block covers 4 x 4 texels in 8 bytes, so the target is 4 x 2 blocks. The source fills
  // bytes 0 to 15; byte 16 is the first block to its right and byte 32 the start of the second
  // block row. The last argument decides whether those are cleared or left alone.
  CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 8, 4, target.data(), 16, 8, true);
  EXPECT_EQ(std::memcmp(target.data(), source.data(), 16), 0);
  EXPECT_EQ(target[16], 0);
  EXPECT_EQ(target[32], 0);
  std::fill(target.begin(), target.end(), 0xAA);
  CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 8, 4, target.data(), 16, 8, false);
  EXPECT_EQ(target[16], 0xAA);

  // Each 8-byte block grows to 16: eight bytes of 0xFF for opaque alpha, then the colour block
  // unchanged. The second block's colours therefore start at byte 24.
  std::vector<uint8_t> expanded(32, 0);
  ExpandDXT1Blocks(source.data(), 8, 4, expanded.data(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expanded[i], 0xFF);
  EXPECT_EQ(std::memcmp(expanded.data() + 8, source.data(), 8), 0);
  EXPECT_EQ(std::memcmp(expanded.data() + 24, source.data() + 8, 8), 0);
}

// An ETC1 image of 6 x 6 holds 18 bytes by its format's size, less than its four blocks: the
// copy reads no further than those bytes and zero-fills the blocks' rest.
TEST(ImageBlit, CompressedBlockCopiesReadOnlyTheFormatsImageSize) {
  // The format takes 4 bits a texel: 6 x 6 / 2 = 18 bytes, whereas the 2 x 2 blocks covering the
  // picture would take 32.
  const int size = ComputeImageSize(6, 6, kTexFormatETC1_RGB);
  ASSERT_LT(size, 4 * 8);
  std::vector<uint8_t> stored(64, 0xEE);  // what lies beyond the image: never read
  for (int i = 0; i < size; ++i) stored[i] = static_cast<uint8_t>(i + 1);
  std::vector<uint8_t> target(4 * 8, 0xAA);
  CopyCompressedImageBlocks(kTexFormatETC1_RGB, stored.data(), 6, 6, target.data(), 8, 8, true);
  for (int i = 0; i < size; ++i) EXPECT_EQ(target[i], i + 1) << i;
  for (size_t i = size; i < target.size(); ++i) EXPECT_EQ(target[i], 0) << i;
}

TEST(ImagePixels, BlockErrorsReportTheLastFailingTest) {
  LogCapture log;
  uint8_t data[8 * 8 * 4] = {};
  ColorRGBAf colors[64];
  // In the third case both x and y are out of range and the message names y, so a later failed
  // check replaces the message of an earlier one. The last case must be refused although x or y
  // plus size would overflow a 32-bit int.
  struct Case {
    int x, y, w, h;
    const char* message;
  } cases[] = {
      {0, 0, 0, 1, "Width and height must be positive"},
      {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
      {-1, 9, 1, 1, "Texture rectangle is out of bounds (9 + 1 > 8)"},
      {7, 0, 2, 1, "Texture rectangle is out of bounds (7 + 2 > 8)"},
      {0, 2147483647, 1, 1, "Texture rectangle is out of bounds (2147483647 + 1 > 8)"},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_FALSE(GetImagePixelBlock(data, 8, 8, kTexFormatRGBA32, c.x, c.y, c.w, c.h, colors));
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
  }
  log.Clear();
  // 4 x 4 texels need 16 colours and 15 are announced, so the call must stop before it reads past
  // the array.
  EXPECT_FALSE(SetImagePixelBlock(data, 4, 4, kTexFormatRGBA32, 0, 0, 4, 4, 15, colors));
  EXPECT_TRUE(log.Contains("Array size must be at least width*height"));
  log.Clear();
  EXPECT_FALSE(SetImagePixelBlock(data, 4, 4, kTexFormatRGBA32, 1, 0, 4, 4, 16, colors));
  EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds"));
  log.Clear();
  // DXT1 can be read but not written, and RGB565 not even read. The message checked next is the
  // one for reads; writes have a shorter list of formats.
  EXPECT_FALSE(SetImagePixelBlock(data, 4, 4, kTexFormatDXT1, 0, 0, 4, 4, 16, colors));
  EXPECT_FALSE(GetImagePixelBlock(data, 4, 4, kTexFormatRGB565, 0, 0, 1, 1, colors));
  EXPECT_TRUE(log.Contains(
      "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImagePixels, WritesClampAndRoundAndReadsEveryLayout) {
  uint8_t data[4 * 4];
  const ColorRGBAf in[1] = {ColorRGBAf(1.2f, -0.3f, 0.5f, 0.25f)};
  // Values are clamped to 0..1 and rounded to the nearest byte: alpha 0.25 is 63.75 and becomes
  // 64, 1.2 becomes 255, -0.3 becomes 0, and 0.5 is 127.5 and becomes 128. Alpha comes first in
  // this layout.
  ASSERT_TRUE(SetImagePixelBlock(data, 1, 1, kTexFormatARGB32, 0, 0, 1, 1, 1, in));
  EXPECT_EQ(data[0], 64);
  EXPECT_EQ(data[1], 255);
  EXPECT_EQ(data[2], 0);
  EXPECT_EQ(data[3], 128);

  // BGRA32 reads but does not write.
  LogCapture log;
  const uint8_t bgra[4] = {10, 20, 30, 40};
  ColorRGBAf out;
  ASSERT_TRUE(GetImagePixelBlock(bgra, 1, 1, kTexFormatBGRA32, 0, 0, 1, 1, &out));
  EXPECT_FLOAT_EQ(out.r, 30 / 255.0f);
  EXPECT_FLOAT_EQ(out.b, 10 / 255.0f);
  EXPECT_FALSE(SetImagePixelBlock(data, 1, 1, kTexFormatBGRA32, 0, 0, 1, 1, 1, in));
  EXPECT_TRUE(
      log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
  const uint8_t alpha = 51;
  // An alpha-only texel reads as white with its alpha, here 51 / 255 = 0.2, the same rule the blit
  // follows.
  ASSERT_TRUE(GetImagePixelBlock(&alpha, 1, 1, kTexFormatAlpha8, 0, 0, 1, 1, &out));
  EXPECT_EQ(out, ColorRGBAf(1, 1, 1, 0.2f));

  // DXT1: a solid block of pure red read back through the decoder, a 2x2 inner rectangle.
  const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  ColorRGBAf texels[4];
  ASSERT_TRUE(GetImagePixelBlock(block, 4, 4, kTexFormatDXT1, 1, 1, 2, 2, texels));
  for (const ColorRGBAf& c : texels) EXPECT_EQ(c, ColorRGBAf(1, 0, 0, 1));
}

TEST(ImagePixels, SinglePixelWrapsOrClamps) {
  Image image(4, 4, kTexFormatAlpha8);
  // Wrap 0 repeats and 1 clamps. On 4 texels, repeating takes -1 to 3, 5 to 1, 9 to 1 and -6 to 2,
  // so negative positions must not follow the sign of C++'s remainder. Clamping takes -1 to 0 and
  // 5 to 3.
  struct Case {
    int wrap, x, y, expectX, expectY;
  } cases[] = {{0, -1, 5, 3, 1}, {1, -1, 5, 0, 3}, {0, 9, -6, 1, 2}, {1, 2, 2, 2, 2}};
  for (const Case& c : cases) {
    std::memset(image.GetImageData(), 0, 16);
    SetImagePixel(image, c.x, c.y, c.wrap, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(image.GetRowPtr(c.expectY)[c.expectX], 255) << c.x << "," << c.y;
  }
  EXPECT_FLOAT_EQ(LinearToGammaSpace(1.0f), 1.0f);
  // This is the sRGB curve: 1.055 * 0.5^(1 / 2.4) - 0.055 is about 0.7354, and small values such
  // as 0.002 use the straight part with slope 12.92. Negative input gives 0, but input above 1 is
  // not clamped.
  EXPECT_NEAR(LinearToGammaSpace(0.5f), 0.7354f, 1e-4);
  EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(LinearToGammaSpace(0.002f), 0.002f * 12.92f);
  EXPECT_GT(LinearToGammaSpace(2.0f), 1.0f);
}
