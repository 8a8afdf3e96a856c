#include "gfx/VertexStreamTransform.h"

#include <cstring>

#include "math/Matrix4x4f.h"

namespace {

const int kChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};

inline void TransformPoint(const float* m, const float* p, float* out) {
  out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
  out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
  out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
}

inline void TransformDirection(const float* m, const float* v, float* out) {
  out[0] = m[0] * v[0] + m[4] * v[1] + m[8] * v[2];
  out[1] = m[1] * v[0] + m[5] * v[1] + m[9] * v[2];
  out[2] = m[2] * v[0] + m[6] * v[1] + m[10] * v[2];
}

// One loop for both layouts: each channel advances by its own step.
template <bool kNormal, bool kTangent>
int TransformLoop(uint8_t* out, const float* m, const uint8_t* const src[kShaderChannelCount],
                  const int step[kShaderChannelCount], int count) {
  const uint8_t* p = src[kShaderChannelVertex];
  const uint8_t* n = src[kShaderChannelNormal];
  const uint8_t* c = src[kShaderChannelColor];
  const uint8_t* t0 = src[kShaderChannelTexCoord0];
  const uint8_t* t1 = src[kShaderChannelTexCoord1];
  const uint8_t* tg = src[kShaderChannelTangent];
  for (int i = 0; i < count; ++i) {
    float v[3];
    std::memcpy(v, p, 12);
    TransformPoint(m, v, reinterpret_cast<float*>(out));
    out += 12;
    p += step[kShaderChannelVertex];
    if (kNormal) {
      std::memcpy(v, n, 12);
      float r[3];
      TransformDirection(m, v, r);
      std::memcpy(out, r, 12);
      out += 12;
      n += step[kShaderChannelNormal];
    }
    if (c != nullptr) {
      std::memcpy(out, c, 4);
      out += 4;
      c += step[kShaderChannelColor];
    }
    if (t0 != nullptr) {
      std::memcpy(out, t0, 8);
      out += 8;
      t0 += step[kShaderChannelTexCoord0];
    }
    if (t1 != nullptr) {
      std::memcpy(out, t1, 8);
      out += 8;
      t1 += step[kShaderChannelTexCoord1];
    }
    if (kTangent) {
      float tangent[4];
      std::memcpy(tangent, tg, 16);
      float r[4];
      TransformDirection(m, tangent, r);
      r[3] = tangent[3];
      std::memcpy(out, r, 16);
      out += 16;
      tg += step[kShaderChannelTangent];
    }
  }
  return count;
}

}  // namespace

int TransformVertexStreams(void* destination, const Matrix4x4f& m, const VertexStreamSource& source,
                           int firstVertex, int vertexCount) {
  const uint8_t* src[kShaderChannelCount];
  int step[kShaderChannelCount];
  for (int c = 0; c < kShaderChannelCount; ++c) {
    step[c] = source.stride != 0 ? source.stride : kChannelSizes[c];
    src[c] = source.channels[c] != nullptr ? static_cast<const uint8_t*>(source.channels[c]) +
                                                 static_cast<size_t>(firstVertex) * step[c]
                                           : nullptr;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  const bool normal = src[kShaderChannelNormal] != nullptr;
  const bool tangent = src[kShaderChannelTangent] != nullptr;
  if (normal && tangent) return TransformLoop<true, true>(out, m.m_Data, src, step, vertexCount);
  if (normal) return TransformLoop<true, false>(out, m.m_Data, src, step, vertexCount);
  if (tangent) return TransformLoop<false, true>(out, m.m_Data, src, step, vertexCount);
  return TransformLoop<false, false>(out, m.m_Data, src, step, vertexCount);
}

int CopyOffsetIndices16(uint16_t* destination, const void* sourceBase, size_t sourceByteOffset,
                        int count, int oldBase, int newBase, bool strip) {
  const uint16_t* src =
      reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(sourceBase) + sourceByteOffset);
  const uint16_t delta = static_cast<uint16_t>(newBase - oldBase);
  uint16_t* out = destination;
  if (strip && newBase != 0 && count > 0) {
    out[0] = destination[-1];
    out[1] = static_cast<uint16_t>(src[0] + delta);
    out += 2;
  }
  for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(src[i] + delta);
  out += count;
  if (strip && (count & 1) && count > 0) {
    out[0] = out[-1];
    ++out;
  }
  return static_cast<int>(out - destination);
}

void AppendIndices16(uint16_t* destination, int& destinationCount, const uint16_t* source,
                     int count, bool strip) {
  uint16_t* out = destination + destinationCount;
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
