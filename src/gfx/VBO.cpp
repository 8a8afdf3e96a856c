/*
 * Computes vertex layouts, packs vertex and index data, and keeps the bookkeeping of a DynamicVBO
 * chunk. Packing, stride and chunk pointers all walk the channels in ascending order with the same
 * size table, so they agree on where each channel sits. A chunk goes from BeginChunk to EndChunk;
 * LayOutChunkChannels relies on the mask they leave.
 */
#include "gfx/VBO.h"

#include <cstring>

#include "gfx/GLFunctions.h"

namespace {
const int kChannelSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
}

int GetVertexChannelSize(int channel) {
  return channel >= 0 && channel < kShaderChannelCount ? kChannelSizes[channel] : 0;
}

int GetVertexStride(uint32_t mask) {
  int stride = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (mask & (1u << c)) stride += kChannelSizes[c];
  return stride;
}

uint32_t GetPresentChannels(const VertexBufferData& buffer) {
  uint32_t mask = 0;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (buffer.channels[c] != nullptr) mask |= 1u << c;
  return mask;
}

void InterleaveVertexData(const VertexBufferData& buffer, uint8_t* out) {
  const uint8_t* src[kShaderChannelCount];
  for (int c = 0; c < kShaderChannelCount; ++c)
    src[c] = static_cast<const uint8_t*>(buffer.channels[c]);
  // With channels 0 and 2 present, each vertex takes 12 + 4 = 16 bytes, so out needs vertexCount
  // times 16.
  for (int v = 0; v < buffer.vertexCount; ++v) {
    for (int c = 0; c < kShaderChannelCount; ++c) {
      if (src[c] == nullptr) continue;
      std::memcpy(out, src[c], kChannelSizes[c]);
      out += kChannelSizes[c];
      src[c] += buffer.sourceStride != 0 ? buffer.sourceStride : kChannelSizes[c];
    }
  }
}

void FillQuadIndices(uint16_t* out, int quads) {
  for (int q = 0; q < quads; ++q, out += 6) {
    // Indices are 16-bit: quad 16383 uses vertices 65532 to 65535, the last that fit.
    const uint16_t v = static_cast<uint16_t>(q * 4);
    out[0] = v + 1;
    out[1] = v + 2;
    out[2] = v;
    out[3] = v + 2;
    out[4] = v + 3;
    out[5] = v;
  }
}

void DynamicVBO::BeginChunk(uint32_t channelMask, DynamicVBORenderMode mode) {
  m_LendedChunk = true;
  m_RenderMode = mode;
  m_LastChunkShaderChannelMask = channelMask;
  m_LastChunkStride = static_cast<uint32_t>(GetVertexStride(channelMask));
}

bool DynamicVBO::EndChunk(uint32_t verticesWritten, uint32_t indicesWritten) {
  m_LendedChunk = false;
  m_LastChunkVertices = verticesWritten;
  m_LastChunkIndices = indicesWritten;
  // Strips without indices and quads may end with zero indices and still draw.
  const bool indexed =
      m_RenderMode == kDrawIndexedTriangles || m_RenderMode == kDrawIndexedTriangleStrip;
  if (verticesWritten == 0 || (indexed && indicesWritten == 0)) {
    m_LastChunkShaderChannelMask = 0;
    return false;
  }
  return true;
}

void DynamicVBO::LayOutChunkChannels(const uint8_t* base) {
  size_t offset = 0;
  for (int c = 0; c < kShaderChannelCount; ++c) {
    if (m_LastChunkShaderChannelMask & (1u << c)) {
      // For channels 0, 1 and 3 the offsets are 0, 12 and 24.
      m_ChannelPointers[c] = GLVertexPointer(base, offset);
      offset += GetVertexChannelSize(c);
    } else {
      m_ChannelPointers[c] = nullptr;
    }
  }
}
