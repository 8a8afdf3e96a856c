// The two buffer interfaces every device implements: VBO, the vertex and index storage of one
// mesh, and DynamicVBO, the device's single streaming buffer that transient geometry is written
// into chunk by chunk; plus the records they exchange.
#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/LinkedList.h"
#include "gfx/ChannelBindings.h"

// Byte size of one vertex channel as the buffers store it: 12, 12, 4, 8, 8, 16.
int GetVertexChannelSize(int channel);
// Sum of the channel sizes of the channels in mask.
int GetVertexStride(uint32_t channelMask);

// Where vertex data lives: per channel a pointer (or, in a device's drawing layout, a byte offset
// stored as a pointer), and how far to advance per vertex.
struct VertexStreamInfo {
  uint32_t channelMask = 0;
  uint32_t offset = 0;
  uint8_t stride = 0;
  uint8_t align = 16;
};

struct VertexBufferData {
  void* channels[kShaderChannelCount] = {};
  // When non-zero every channel advances by it; when zero each channel is tightly packed.
  int sourceStride = 0;
  int channelStrides[kShaderChannelCount] = {};
  VertexStreamInfo streams[4];
  int channelFormats[kShaderChannelCount] = {0, 0, 7, 0, 0, 0};
  int vertexCount = 0;
};

struct IndexBufferData {
  void* indices = nullptr;
  int count = 0;
  int elementSize = 2;
  size_t ByteSize() const {
    return indices != nullptr ? static_cast<size_t>(count) * elementSize : 0;
  }
};

// Channels present in buffer: a bit per non-null channel pointer.
uint32_t GetPresentChannels(const VertexBufferData& buffer);
// Writes buffer's vertices to out interleaved: the present channels in channel order, each read
// with the common source stride, or its own size when that is 0.
void InterleaveVertexData(const VertexBufferData& buffer, uint8_t* out);
// Fills quads × 6 indices: quad q with first vertex v = 4q gives v+1, v+2, v, v+2, v+3, v.
void FillQuadIndices(uint16_t* out, int quads);

// Calls feed(unit, channel) for every texture unit below units whose coordinates the device
// generates from the positions (first) or the normals, where the bound channels read that source:
// the fixed-function texgen inputs both GLES devices wire as three-float texture coordinates.
template <class Device, class Feed>
void ForEachTexGenFeed(const Device& device, const ChannelBindings& channels, int units,
                       Feed feed) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool positions = pass == 0;
    const int channel = positions ? kShaderChannelVertex : kShaderChannelNormal;
    if (!(positions ? device.IsPositionRequiredForTexGen() : device.IsNormalRequiredForTexGen()))
      continue;
    if (!(channels.sourceMask & (1u << channel))) continue;
    for (int unit = 0; unit < units; ++unit) {
      if (!(positions ? device.IsPositionRequiredForTexGenUnit(unit)
                      : device.IsNormalRequiredForTexGenUnit(unit)))
        continue;
      feed(unit, channel);
    }
  }
}

class VBO {
 public:
  VBO() : m_ListNode(this) {}
  virtual ~VBO() { m_ListNode.RemoveFromList(); }
  VBO(const VBO&) = delete;
  VBO& operator=(const VBO&) = delete;

  virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
  virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
  virtual void DrawVBO(const ChannelBindings& channels, uint32_t firstIndexByte,
                       uint32_t indexCount, bool strip, uint32_t triangleCount,
                       uint32_t firstVertex, uint32_t vertexCount, uint32_t missingChannels) = 0;
  virtual void DrawCustomIndexed(const ChannelBindings& channels, void* indices,
                                 uint32_t indexCount, bool strip, uint32_t triangleCount,
                                 uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                 uint32_t vertexCount, uint32_t missingChannels) = 0;
  // Rebuilds the GL objects after the context lost them.
  virtual void Recreate() {}
  // Gives the caller writable vertex memory; false when nothing can be written.
  virtual bool MapVertexStream(VertexBufferData& out) = 0;
  virtual void UnmapVertexStream() = 0;
  virtual bool IsVertexBufferLost() const = 0;
  virtual int GetRuntimeMemorySize() const = 0;

  bool IsMapped() const { return m_IsMapped; }
  void SetStreamMode(int mode) { m_StreamMode = mode; }
  int GetStreamMode() const { return m_StreamMode; }
  void MarkForSkinning() { m_MarkedForSkinning = true; }
  bool IsMarkedForSkinning() const { return m_MarkedForSkinning; }
  int GetVertexStride() const { return m_VertexStride; }

  ListNode<VBO>& GetListNode() { return m_ListNode; }

 protected:
  int m_VertexStride = 0;
  bool m_IsMapped = false;
  bool m_MarkedForSkinning = false;
  int m_StreamMode = 0;  // 0 static, 1 dynamic

 private:
  ListNode<VBO> m_ListNode;
};

// Render modes of a streaming chunk.
enum DynamicVBORenderMode {
  kDrawIndexedTriangles = 0,
  kDrawTriangleStrip = 1,
  kDrawQuads = 2,
  kDrawIndexedTriangleStrip = 3
};

class DynamicVBO {
 public:
  virtual ~DynamicVBO() = default;
  // Lends room for up to maxVertices (8 when 0) and maxIndices; false when nothing can be lent.
  virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                        DynamicVBORenderMode mode, void** outVertices, void** outIndices) = 0;
  virtual void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) = 0;
  virtual void DrawChunk(const ChannelBindings& channels, uint32_t triangleCount = 0) = 0;
  // Rebuilds the GL objects after the context lost them.
  virtual void Recreate() {}

  bool IsChunkLent() const { return m_LendedChunk; }

 protected:
  // The start of every lending: the chunk's mode, channels and stride.
  void BeginChunk(uint32_t channelMask, DynamicVBORenderMode mode);
  // The end of every lending. False when the chunk draws nothing (no vertices, or an indexed
  // chunk without indices); its channels are then cleared, so DrawChunk skips it.
  bool EndChunk(uint32_t verticesWritten, uint32_t indicesWritten);
  // Points each written channel into the chunk's interleaved vertices, which start at base (null
  // for a bound buffer object: the pointers are then offsets into it).
  void LayOutChunkChannels(const uint8_t* base);

  DynamicVBORenderMode m_RenderMode = kDrawIndexedTriangles;
  void* m_ChannelPointers[kShaderChannelCount] = {};
  uint32_t m_LastChunkShaderChannelMask = 0;
  uint32_t m_LastChunkStride = 0;
  uint32_t m_LastChunkVertices = 0;
  uint32_t m_LastChunkIndices = 0;
  bool m_LendedChunk = false;
};
