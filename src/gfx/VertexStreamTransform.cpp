/*
 * Repacks vertices while transforming them, and copies 16-bit index runs so that several meshes
 * can share one buffer. TransformVertexStreams turns the source description into a pointer and a
 * step per channel, picks a loop from a table by which optional channels are present, and runs it.
 * CopyOffsetIndices16 shifts indices to a new base vertex, whereas AppendIndices16 copies them
 * unchanged; both can stitch triangle strips with repeated indices. Nothing is kept between calls,
 * and the caller must provide enough room in the destination.
 */
#include "gfx/VertexStreamTransform.h"

#include <array>
#include <cstring>
#include <utility>

#include "gfx/VBO.h"
#include "math/Matrix4x4f.h"

namespace {

// One loop per channel combination, for both layouts: each channel advances by its own step.
template <bool kNormal, bool kColor, bool kUV0, bool kUV1, bool kTangent>
int TransformLoop(uint8_t* __restrict out, const float* m,
                  const uint8_t* const src[kShaderChannelCount],
                  const int step[kShaderChannelCount], int count) {
  // An absent optional channel is null here, but its template flag is false, so the pointer is not
  // read. The restrict qualifiers require that the output does not overlap the sources.
  const uint8_t* __restrict p = src[kShaderChannelVertex];
  const uint8_t* __restrict n = src[kShaderChannelNormal];
  const uint8_t* __restrict c = src[kShaderChannelColor];
  const uint8_t* __restrict t0 = src[kShaderChannelTexCoord0];
  const uint8_t* __restrict t1 = src[kShaderChannelTexCoord1];
  const uint8_t* __restrict tg = src[kShaderChannelTangent];
  const int sp = step[kShaderChannelVertex], sn = step[kShaderChannelNormal],
            sc = step[kShaderChannelColor];
  const int s0 = step[kShaderChannelTexCoord0], s1 = step[kShaderChannelTexCoord1],
            st = step[kShaderChannelTangent];
  const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
  const float m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
  for (int i = 0; i < count; ++i) {
    float v[4], r[4];
    // memcpy lets the floats sit at any byte address, whatever the stride.
    std::memcpy(v, p, 12);
    r[0] = m0 * v[0] + m4 * v[1] + m8 * v[2] + m12;
    r[1] = m1 * v[0] + m5 * v[1] + m9 * v[2] + m13;
    r[2] = m2 * v[0] + m6 * v[1] + m10 * v[2] + m14;
    std::memcpy(out, r, 12);
    out += 12;
    p += sp;
    if (kNormal) {
      std::memcpy(v, n, 12);
      // Directions leave out the translation in m12 to m14.
      r[0] = m0 * v[0] + m4 * v[1] + m8 * v[2];
      r[1] = m1 * v[0] + m5 * v[1] + m9 * v[2];
      r[2] = m2 * v[0] + m6 * v[1] + m10 * v[2];
      std::memcpy(out, r, 12);
      out += 12;
      n += sn;
    }
    if (kColor) {
      std::memcpy(out, c, 4);
      out += 4;
      c += sc;
    }
    if (kUV0) {
      std::memcpy(out, t0, 8);
      out += 8;
      t0 += s0;
    }
    if (kUV1) {
      std::memcpy(out, t1, 8);
      out += 8;
      t1 += s1;
    }
    if (kTangent) {
      std::memcpy(v, tg, 16);
      r[0] = m0 * v[0] + m4 * v[1] + m8 * v[2];
      r[1] = m1 * v[0] + m5 * v[1] + m9 * v[2];
      r[2] = m2 * v[0] + m6 * v[1] + m10 * v[2];
      r[3] = v[3];
      std::memcpy(out, r, 16);
      out += 16;
      tg += st;
    }
  }
  return count;
}

using TransformLoopFunc = int (*)(uint8_t*, const float*, const uint8_t* const*, const int*, int);

template <int kMask>
constexpr TransformLoopFunc LoopFor() {
  return &TransformLoop<(kMask & 1) != 0, (kMask & 2) != 0, (kMask & 4) != 0, (kMask & 8) != 0,
                        (kMask & 16) != 0>;
}

template <int... kMasks>
constexpr auto MakeLoopTable(std::integer_sequence<int, kMasks...>) {
  return std::array<TransformLoopFunc, sizeof...(kMasks)>{LoopFor<kMasks>()...};
}

// Indexed by the presence of normal, colour, uv0, uv1 and tangent (bits 0-4).
constexpr auto kLoops = MakeLoopTable(std::make_integer_sequence<int, 32>());

}  // namespace

int TransformVertexStreams(void* destination, const Matrix4x4f& m, const VertexStreamSource& source,
                           int firstVertex, int vertexCount) {
  const uint8_t* src[kShaderChannelCount];
  int step[kShaderChannelCount];
  for (int c = 0; c < kShaderChannelCount; ++c) {
    // With a shared stride all channels step alike; with stride 0 each steps by its own size.
    step[c] = source.stride != 0 ? source.stride : GetVertexChannelSize(c);
    src[c] = source.channels[c] != nullptr ? static_cast<const uint8_t*>(source.channels[c]) +
                                                 static_cast<size_t>(firstVertex) * step[c]
                                           : nullptr;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  int loop = 0;
  // Normal maps to bit 0, so normal plus uv0 gives 1 | 4 = 5 and writes 12 + 12 + 8 = 32 bytes per
  // vertex.
  for (int c = kShaderChannelNormal; c < kShaderChannelCount; ++c)
    if (src[c] != nullptr) loop |= 1 << (c - 1);
  return kLoops[loop](out, m.m_Data, src, step, vertexCount);
}

int CopyOffsetIndices16(uint16_t* destination, const void* sourceBase, size_t sourceByteOffset,
                        int count, int oldBase, int newBase, bool strip) {
  const uint16_t* src =
      reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(sourceBase) + sourceByteOffset);
  // The shift works modulo 65536, so moving down is fine: from base 100 to 40 the delta is 65476,
  // and index 105 becomes 45.
  const uint16_t delta = static_cast<uint16_t>(newBase - oldBase);
  uint16_t* out = destination;
  // destination[-1] is read, so a joined strip must have an index just before it.
  if (strip && newBase != 0 && count > 0) {
    out[0] = destination[-1];
    out[1] = static_cast<uint16_t>(src[0] + delta);
    out += 2;
  }
  {
    // Four indices per 64-bit word: the high bit of each lane is added apart, so no carry
    // crosses from one index into the next.
    const uint64_t kHigh = 0x8000800080008000ull;
    const uint64_t d = delta * 0x0001000100010001ull;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      uint64_t x;
      std::memcpy(&x, src + i, 8);
      // For a lane with 0x8001 and delta 0x7FFF, the low parts add to 0x8000 and the xor clears
      // the high bit, giving 0 as 16-bit wrapping does.
      const uint64_t sum = ((x & ~kHigh) + (d & ~kHigh)) ^ ((x ^ d) & kHigh);
      std::memcpy(out + i, &sum, 8);
    }
    for (; i < count; ++i) out[i] = static_cast<uint16_t>(src[i] + delta);
  }
  out += count;
  // Padding to an even length keeps the winding of the next strip: 2 joining indices + 5 + 1 = 8.
  if (strip && (count & 1) && count > 0) {
    out[0] = out[-1];
    ++out;
  }
  return static_cast<int>(out - destination);
}

void AppendIndices16(uint16_t* destination, int& destinationCount, const uint16_t* source,
                     int count, bool strip) {
  uint16_t* out = destination + destinationCount;
  // The join depends on what the list already holds, not on a base vertex.
  if (strip && destinationCount > 0 && count > 0) {
    out[0] = out[-1];
    out[1] = source[0];
    out += 2;
  }
  std::memcpy(out, source, static_cast<size_t>(count) * 2);
  out += count;
  if (strip && (count & 1)) {
    out[0] = out[-1];
    ++out;
  }
  destinationCount = static_cast<int>(out - destination);
}
