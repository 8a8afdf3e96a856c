/*
 * Copies pixel rectangles from one format to another and scales them with bilinear filtering. Rows
 * pass through RGBA8 in the middle: UnpackRow brings a source row there and PackRow takes it to
 * the destination format, with direct routes where the layouts allow them. Both entry points
 * refuse float and undescribed formats before converting, because the row functions ignore formats
 * they do not know. Scaling reduces to a conversion at equal sizes, averages bytes for an exact
 * halving, and otherwise filters across and then down, keeping two filtered rows for reuse.
 */
#include "image/PixelConverter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Logging.h"
#include "image/TextureFormat.h"

namespace {

// Reads one row of a format into RGBA8 (bytes r, g, b, a).
// Each little-endian 32-bit texel rotated right by 8 bits (ARGB to RGBA) or left by 8 (RGBA to
// ARGB), four at a time.
void RotateTexels(const uint8_t* src, int count, uint8_t* dst, bool right) {
  // ARGB bytes A, R, G, B load as the number 0xBBGGRRAA; rotated right by 8 it is 0xAABBGGRR,
  // which is stored as R, G, B, A. The left rotation undoes this.
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i r = right ? _mm_or_si128(_mm_srli_epi32(v, 8), _mm_slli_epi32(v, 24))
                            : _mm_or_si128(_mm_slli_epi32(v, 8), _mm_srli_epi32(v, 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), r);
  }
  // The last one to three texels, with memcpy because the pointers need not be aligned for 32-bit
  // access.
  for (; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, src + 4 * i, 4);
    v = right ? (v >> 8) | (v << 24) : (v << 8) | (v >> 24);
    std::memcpy(dst + 4 * i, &v, 4);
  }
}

// An unknown format leaves rgba as it was. The cases match the non-float formats of
// GetPixelDescription; one described there but missing here would pass CheckDescriptions and yield
// stale pixels.
void UnpackRow(int format, const uint8_t* src, int count, uint8_t* rgba) {
  switch (format) {
    case kTexFormatAlpha8:
      for (int i = 0; i < count; ++i, rgba += 4) {
        // A format with alpha alone reads as white, so its colour is neutral when multiplied.
        rgba[0] = rgba[1] = rgba[2] = 255;
        rgba[3] = src[i];
      }
      break;
    case kTexFormatARGB4444:
      for (int i = 0; i < count; ++i, rgba += 4) {
        // Built from single bytes, low byte first, so src needs no alignment.
        const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
        // Times 17 repeats the four bits in both halves of the byte: 8 becomes 136 (0x88) and 15
        // becomes 255, so the full range is reached.
        rgba[0] = static_cast<uint8_t>(((v >> 8) & 0xF) * 17);
        rgba[1] = static_cast<uint8_t>(((v >> 4) & 0xF) * 17);
        rgba[2] = static_cast<uint8_t>((v & 0xF) * 17);
        rgba[3] = static_cast<uint8_t>((v >> 12) * 17);
      }
      break;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      for (int i = 0; i < count; ++i, rgba += 4, src += 3) {
        rgba[0] = src[0];
        rgba[1] = src[1];
        rgba[2] = src[2];
        rgba[3] = 255;
      }
      break;
    case kTexFormatRGBA32:
      std::memcpy(rgba, src, static_cast<size_t>(count) * 4);
      break;
    case kTexFormatARGB32:  // rgba = src[1], src[2], src[3], src[0]
      RotateTexels(src, count, rgba, true);
      break;
    case kTexFormatRGB565:
      for (int i = 0; i < count; ++i, rgba += 4) {
        const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
        const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        // The top bits are repeated below the shifted value so that the maximum reaches 255: 31
        // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        rgba[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        rgba[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        rgba[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        rgba[3] = 255;
      }
      break;
    case kTexFormatBGRA32:
      for (int i = 0; i < count; ++i, rgba += 4, src += 4) {
        rgba[0] = src[2];
        rgba[1] = src[1];
        rgba[2] = src[0];
        rgba[3] = src[3];
      }
      break;
    default:
      break;
  }
}

// The inverse of UnpackRow, with the same formats. Narrow channels keep their top bits without
// rounding, so 4-, 5- and 6-bit values that UnpackRow widened come back unchanged. Channels the
// format has no room for are lost.
void PackRow(int format, const uint8_t* rgba, int count, uint8_t* dst) {
  switch (format) {
    case kTexFormatAlpha8:
      for (int i = 0; i < count; ++i) dst[i] = rgba[4 * i + 3];
      break;
    case kTexFormatARGB4444:
      for (int i = 0; i < count; ++i, rgba += 4) {
        // Each channel's upper four bits are kept: 255 gives 15 and 127 gives 7.
        const unsigned v =
            ((rgba[3] >> 4) << 12) | ((rgba[0] >> 4) << 8) | ((rgba[1] >> 4) << 4) | (rgba[2] >> 4);
        dst[2 * i] = static_cast<uint8_t>(v);
        dst[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      for (int i = 0; i < count; ++i, rgba += 4, dst += 3) {
        dst[0] = rgba[0];
        dst[1] = rgba[1];
        dst[2] = rgba[2];
      }
      break;
    case kTexFormatRGBA32:
      std::memcpy(dst, rgba, static_cast<size_t>(count) * 4);
      break;
    case kTexFormatARGB32:  // dst = rgba[3], rgba[0], rgba[1], rgba[2]
      RotateTexels(rgba, count, dst, false);
      break;
    case kTexFormatRGB565:
      for (int i = 0; i < count; ++i, rgba += 4) {
        // Pure red becomes 0xF800, stored low byte first as 00 F8.
        const unsigned v = ((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3);
        dst[2 * i] = static_cast<uint8_t>(v);
        dst[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case kTexFormatBGRA32:
      for (int i = 0; i < count; ++i, rgba += 4, dst += 4) {
        dst[0] = rgba[2];
        dst[1] = rgba[1];
        dst[2] = rgba[0];
        dst[3] = rgba[3];
      }
      break;
    default:
      break;
  }
}

bool CheckDescriptions(int destinationFormat, int sourceFormat) {
  const PixelDescription d = GetPixelDescription(destinationFormat);
  const PixelDescription s = GetPixelDescription(sourceFormat);
  // Float formats do have a description, so they are told apart by this flag and logged; a format
  // without bits fails below with no message.
  if (d.isFloat || s.isFloat) {
    LogError("Float blitting is not supported in the standalone player");
    return false;
  }
  return d.bits != 0 && s.bits != 0;
}

// Formats whose rows can be copied byte for byte into each other.
bool SameLayout(int a, int b) {
  // The alias is packed and unpacked exactly like RGB24, so both count as one layout.
  auto canonical = [](int f) { return f == kTexFormatRGB24Alias ? kTexFormatRGB24 : f; };
  return canonical(a) == canonical(b);
}

// Formats whose every byte is one 8-bit channel, so that filtering them byte by byte is
// filtering their channels.
int ByteChannelTexelBytes(int format) {
  switch (format) {
    case kTexFormatAlpha8:
      return 1;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
      return 4;
    // Zero sends the caller to the general filter. In ARGB4444 and RGB565 a byte holds bits of two
    // channels, so averaging bytes would carry from one channel into another.
    default:
      return 0;
  }
}

// Halving both sides: the bilinear taps of each destination texel then fall midway between two
// source texels in each direction (weights 128 of 256), and the filter's sum
// ((a + b) · 128 · 128 + (c + d) · 128 · 128 + 32768) >> 16 is (a + b + c + d + 2) >> 2 exactly,
// so the four bytes are averaged in place with no unpacking or repacking of the format.
void HalvePixels(const PixelSurface& destination, const PixelSurface& source, int texelBytes) {
  const int dw = destination.width;
  // The bytes of one row's texels, as opposed to the surfaces' own rowBytes, which are the
  // distances between rows.
  const size_t rowBytes = static_cast<size_t>(dw) * static_cast<size_t>(texelBytes);
  for (int y = 0; y < destination.height; ++y) {
    // Destination row y averages source rows 2y and 2y + 1, which exist because the caller has
    // checked that the source is exactly twice as high.
    const uint8_t* r0 = source.data + static_cast<size_t>(2 * y) * source.rowBytes;
    const uint8_t* r1 = r0 + source.rowBytes;
    uint8_t* o = destination.data + static_cast<size_t>(y) * destination.rowBytes;
    size_t i = 0;
    // The additions below combine 64-bit halves as whole texels of four channels, which holds only
    // for four-byte texels.
    if (texelBytes == 4) {
      const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
      // Four destination texels from eight source texels of each row.
      for (; i + 16 <= rowBytes; i += 16) {
        // A destination offset of i bytes is 2i in the source, so a step writes 16 bytes and reads
        // 32 from each of two rows.
        const uint8_t* a = r0 + 2 * i;
        const uint8_t* b = r1 + 2 * i;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
        // Vertical sums, two source texels (eight channels) a register.
        const __m128i s0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
        const __m128i s1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
        const __m128i s2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
        const __m128i s3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
        // Each source pair's two halves added: one destination texel a half register.
        const __m128i d01 = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
        const __m128i d23 = _mm_add_epi16(_mm_unpacklo_epi64(s2, s3), _mm_unpackhi_epi64(s2, s3));
        // Four channels plus the rounding 2 reach at most 1022, well within 16 bits, and the
        // result at most 255, so the packing below does not saturate. Values 10, 20, 30, 41 give
        // 103 >> 2 = 25.
        const __m128i q01 = _mm_srli_epi16(_mm_add_epi16(d01, two), 2);
        const __m128i q23 = _mm_srli_epi16(_mm_add_epi16(d23, two), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(q01, q23));
      }
    }
    // Finishes the rest of a four-byte row and does the whole row for one- and three-byte texels.
    for (; i < rowBytes; ++i) {
      const size_t texel = i / static_cast<size_t>(texelBytes);
      // With three-byte texels, i = 4 is byte 1 of texel 1; at = 4 + 3 = 7 is byte 1 of source
      // texel 2, and its neighbour is 3 bytes on.
      const size_t at = i + texel * static_cast<size_t>(texelBytes);  // byte of texel 2x
      const unsigned sum = r0[at] + r0[at + static_cast<size_t>(texelBytes)] + r1[at] +
                           r1[at + static_cast<size_t>(texelBytes)];
      o[i] = static_cast<uint8_t>((sum + 2) >> 2);
    }
  }
}

}  // namespace

// Gives the texel size in bits, the masks for red, green, blue and alpha, and the float flag. The
// masks apply to the texel's bytes read as a little-endian number: ARGB32 has alpha first in
// memory, hence its alpha mask 0x000000FF. A mask of 0 means the channel is absent.
PixelDescription GetPixelDescription(int format) {
  PixelDescription d;
  switch (format) {
    case kTexFormatAlpha8:
      d = {8, 0, 0, 0, 0xFF, false};
      break;
    case kTexFormatARGB4444:
      d = {16, 0x0F00, 0x00F0, 0x000F, 0xF000, false};
      break;
    case kTexFormatRGB24:
    case kTexFormatRGB24Alias:
      d = {24, 0x0000FF, 0x00FF00, 0xFF0000, 0, false};
      break;
    case kTexFormatRGBA32:
      d = {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, false};
      break;
    case kTexFormatARGB32:
      d = {32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, false};
      break;
    case kTexFormatRGBAFloat:
      d = {128, 2, 4, 8, 1, true};  // channel codes of the float layout
      break;
    case kTexFormatRGB565:
      d = {16, 0xF800, 0x07E0, 0x001F, 0, false};
      break;
    case kTexFormatBGRA32:
      d = {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, false};
      break;
    default:
      break;
  }
  return d;
}

// Converts the area both surfaces have in common, starting at the first texel of the first row;
// destination texels beyond it are not touched. An empty area counts as success.
bool ConvertPixels(const PixelSurface& destination, const PixelSurface& source) {
  if (!CheckDescriptions(destination.format, source.format)) return false;
  const int width = std::min(destination.width, source.width);
  const int height = std::min(destination.height, source.height);
  if (width <= 0 || height <= 0) return true;
  if (SameLayout(destination.format, source.format)) {
    const size_t bytes = static_cast<size_t>(width) * GetBytesPerPixel(source.format);
    // memmove because the rows of both surfaces may share memory, which memcpy does not allow.
    for (int y = 0; y < height; ++y)
      std::memmove(destination.data + static_cast<size_t>(y) * destination.rowBytes,
                   source.data + static_cast<size_t>(y) * source.rowBytes, bytes);
    return true;
  }
  // One RGBA8 row, reused for the whole picture, so the memory needed does not grow with the
  // height.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    UnpackRow(source.format, source.data + static_cast<size_t>(y) * source.rowBytes, width,
              row.data());
    PackRow(destination.format, row.data(), width,
            destination.data + static_cast<size_t>(y) * destination.rowBytes);
  }
  return true;
}

bool ScalePixelsBilinear(const PixelSurface& destination, const PixelSurface& source) {
  // At equal sizes the filter would change nothing, so the plain conversion does the work,
  // including its own format check.
  if (destination.width == source.width && destination.height == source.height)
    return ConvertPixels(destination, source);
  if (!CheckDescriptions(destination.format, source.format)) return false;
  const int dw = destination.width, dh = destination.height;
  const int sw = source.width, sh = source.height;
  // Returning here also keeps a size of zero out of the division in taps.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
  // Exact halving within one layout. Formats whose channels share bytes get 0 from
  // ByteChannelTexelBytes and continue to the general filter.
  if (sw == 2 * dw && sh == 2 * dh && SameLayout(destination.format, source.format)) {
    if (const int texelBytes = ByteChannelTexelBytes(source.format)) {
      HalvePixels(destination, source, texelBytes);
      return true;
    }
  }

  // Source positions of the destination texel centres in 16.16 fixed point, edges clamped;
  // weights in 8 bits.
  struct Tap {
    // The two source indices to blend and the weight of i1 in 256ths, 0 to 255; i0 gets the
    // remaining 256 - w1.
    int i0, i1, w1;
  };
  auto taps = [](int dstSize, int srcSize) {
    std::vector<Tap> t(static_cast<size_t>(dstSize));
    // Source texels per destination texel in 16.16. The shift is done in 64 bits because sizes
    // from 32768 up would overflow an int.
    const int64_t step = (static_cast<int64_t>(srcSize) << 16) / dstSize;
    // Centre of the first destination texel, less half a source texel, so that whole positions
    // fall on source centres. Going from 2 to 4 texels, step is 32768 and the positions are -0.25,
    // 0.25, 0.75 and 1.25.
    int64_t pos = step / 2 - 0x8000;
    for (int i = 0; i < dstSize; ++i, pos += step) {
      // In that example the outer positions clamp to 0 and 1, giving w1 = 0, 64, 192, 0.
      int64_t p = std::clamp<int64_t>(pos, 0, static_cast<int64_t>(srcSize - 1) << 16);
      // The clamp keeps i0 within the source, and i1 is limited to the last texel. The two are
      // equal only there, where w1 is 0.
      const int i0 = static_cast<int>(p >> 16);
      t[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, srcSize - 1),
                                   static_cast<int>((p >> 8) & 0xFF)};
    }
    return t;
  };
  const std::vector<Tap> xs = taps(dw, sw), ys = taps(dh, sh);

  // Separable, horizontally first: each source row a destination row reads is filtered once
  // across into 16-bit sums r0 · wx0 + r1 · wx1 (at most 255 · 256), and each destination row
  // blends two filtered rows: (h0 · wy0 + h1 · wy1 + 32768) >> 16 is the four-tap sum with no
  // rounding between the passes, so the bits are those of the plain integer formula in either
  // order, while a source row upscaled into several destination rows is filtered across only
  // once. The vertical sum, at most 255 · 256 · 256 + 32768, is formed in 32 bits from the 16-bit
  // products' low and high halves.
  const size_t columnCount = static_cast<size_t>(dw) * 4;
  // The weights of destination texels x and x + 1, four lanes each.
  struct PairWeights {
    // The lower four lanes belong to the first texel of the pair and the upper four to the second;
    // w0 goes with i0 and w1 with i1.
    __m128i w0, w1;
  };
  // An odd last column has no pair and is left to the scalar loop in filter.
  std::vector<PairWeights> pairs(static_cast<size_t>(dw / 2));
  for (size_t p = 0; p < pairs.size(); ++p) {
    const Tap& a = xs[2 * p];
    const Tap& b = xs[2 * p + 1];
    const short a1 = static_cast<short>(a.w1), b1 = static_cast<short>(b.w1);
    const short a0 = static_cast<short>(256 - a.w1), b0 = static_cast<short>(256 - b.w1);
    // _mm_set_epi16 takes the highest lane first, which is why b is listed before a.
    pairs[p] = {_mm_set_epi16(b0, b0, b0, b0, a0, a0, a0, a0),
                _mm_set_epi16(b1, b1, b1, b1, a1, a1, a1, a1)};
  }
  // Stays empty for an RGBA32 source, and filter takes that emptiness as the sign to read the
  // source row directly.
  std::vector<uint8_t> unpacked;
  if (source.format != kTexFormatRGBA32) unpacked.resize(static_cast<size_t>(sw) * 4);
  std::vector<uint16_t> filtered[2] = {std::vector<uint16_t>(columnCount),
                                       std::vector<uint16_t>(columnCount)};
  // The source row each slot holds, -1 for none yet.
  int filteredRow[2] = {-1, -1};
  // Makes the slot hold source row y filtered across, reusing either slot if it already has that
  // row.
  auto filter = [&](int slot, int y) {
    if (filteredRow[slot] == y) return;
    // Going down, the lower row of one step often becomes the upper row of a later one: after rows
    // 0 and 1, a request for row 1 in slot 0 swaps the slots, and row 2 then replaces row 0 in
    // slot 1.
    if (filteredRow[slot ^ 1] == y) {
      filtered[slot].swap(filtered[slot ^ 1]);
      std::swap(filteredRow[slot], filteredRow[slot ^ 1]);
      return;
    }
    const uint8_t* row = source.data + static_cast<size_t>(y) * source.rowBytes;
    if (!unpacked.empty()) {
      UnpackRow(source.format, row, sw, unpacked.data());
      row = unpacked.data();
    }
    // Loads one four-byte texel through memcpy, since the row need not be aligned.
    const auto texel = [row](int index) {
      int32_t value;
      std::memcpy(&value, row + static_cast<size_t>(index) * 4, 4);
      return _mm_cvtsi32_si128(value);
    };
    uint16_t* h = filtered[slot].data();
    const __m128i zero = _mm_setzero_si128();
    for (size_t p = 0; p < pairs.size(); ++p) {
      const Tap& a = xs[2 * p];
      const Tap& b = xs[2 * p + 1];
      // Left taps of both destination texels widened to 16 bits, the first texel in the low four
      // lanes, to match the weights' order.
      const __m128i c0 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(texel(a.i0), texel(b.i0)), zero);
      const __m128i c1 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(texel(a.i1), texel(b.i1)), zero);
      // The low 16 bits of each product are enough: the weights add up to 256, so the sum is at
      // most 65280, read as unsigned.
      const __m128i sum =
          _mm_add_epi16(_mm_mullo_epi16(c0, pairs[p].w0), _mm_mullo_epi16(c1, pairs[p].w1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 8 * p), sum);
    }
    // Runs at most once, for the last column of an odd width.
    for (int x = 2 * static_cast<int>(pairs.size()); x < dw; ++x) {
      const Tap& tx = xs[static_cast<size_t>(x)];
      const uint32_t wx1 = static_cast<uint32_t>(tx.w1), wx0 = 256 - wx1;
      const uint8_t* c0 = row + static_cast<size_t>(tx.i0) * 4;
      const uint8_t* c1 = row + static_cast<size_t>(tx.i1) * 4;
      for (int k = 0; k < 4; ++k)
        h[static_cast<size_t>(x) * 4 + static_cast<size_t>(k)] =
            static_cast<uint16_t>(c0[k] * wx0 + c1[k] * wx1);
    }
    // Recorded once the slot is filled, so that later rows can find it.
    filteredRow[slot] = y;
  };
  // An RGBA32 destination is written in place; other formats are blended into out and packed
  // afterwards.
  const bool direct = destination.format == kTexFormatRGBA32;
  std::vector<uint8_t> out(direct ? 0 : columnCount);
  for (int y = 0; y < dh; ++y) {
    const Tap& ty = ys[static_cast<size_t>(y)];
    // Slot 0 is settled first. The second call then cannot swap it away, because slot 0 holds i0
    // and i1 is a different row.
    filter(0, ty.i0);
    if (ty.i1 != ty.i0) filter(1, ty.i1);
    // Taken after both calls, since a swap exchanges the buffers behind the slots.
    const uint16_t* h0 = filtered[0].data();
    // At the last source row both pointers refer to the same data, and the weights still add up to
    // 256.
    const uint16_t* h1 = ty.i1 != ty.i0 ? filtered[1].data() : h0;
    const uint32_t wy1 = static_cast<uint32_t>(ty.w1), wy0 = 256 - wy1;
    uint8_t* o =
        direct ? destination.data + static_cast<size_t>(y) * destination.rowBytes : out.data();
    size_t i = 0;
    {
      const __m128i w0 = _mm_set1_epi16(static_cast<short>(wy0)),
                    w1 = _mm_set1_epi16(static_cast<short>(wy1)), round = _mm_set1_epi32(32768);
      const auto blend = [&](size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + at));
        // The filtered values reach 65280, beyond signed 16 bits, so the high halves need the
        // unsigned multiply; low halves are the same either way.
        const __m128i l0 = _mm_mullo_epi16(a, w0), u0 = _mm_mulhi_epu16(a, w0);
        const __m128i l1 = _mm_mullo_epi16(b, w1), u1 = _mm_mulhi_epu16(b, w1);
        const __m128i low = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(l0, u0), _mm_unpacklo_epi16(l1, u1)),
                          round),
            16);
        const __m128i high = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(l0, u0), _mm_unpackhi_epi16(l1, u1)),
                          round),
            16);
        // The values are at most 255 after the shift, so neither this signed packing nor the one
        // to bytes below clips anything.
        return _mm_packs_epi32(low, high);
      };
      // Sixteen channels, four texels, a step; the loop after it handles the remaining columns
      // with the same formula.
      for (; i + 16 <= columnCount; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                         _mm_packus_epi16(blend(i), blend(i + 8)));
    }
    // Placeholder
    for (; i < columnCount; ++i)
      o[i] = static_cast<uint8_t>((h0[i] * wy0 + h1[i] * wy1 + 32768) >> 16);
    // Packing happens a row at a time, after the blend, so narrow formats lose their low bits only
    // once, at the end.
    if (!direct)
      PackRow(destination.format, out.data(), dw,
              destination.data + static_cast<size_t>(y) * destination.rowBytes);
  }
  return true;
}
