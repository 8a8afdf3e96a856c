// Vertex buffers on OpenGL ES 2.0: GLES2VBO (one mesh's interleaved vertices and indices, with a
// shadow copy for context loss and a vertex-array-object cache) and DynamicGLES2VBO (the device's
// streaming buffer: rings of buffer objects, or client memory on drivers that need it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "gfx/VBO.h"

class GfxDevice;

// Vertex attribute locations the programs bind by name.
enum {
  kGLES20AttribPosition = 0,
  kGLES20AttribColor = 1,
  kGLES20AttribNormal = 2,
  kGLES20AttribTexCoord0 = 3
};

// N buffer objects for one target, written through a staging block (cycling) or by orphaning.
class StreamingBufferRing {
 public:
  StreamingBufferRing(unsigned target, size_t size, int bufferCount, bool orphan);
  ~StreamingBufferRing();
  void* Lock(size_t bytes);
  // bytes 0: the pending size.
  void Unlock(size_t bytes = 0);
  unsigned CurrentName() const;
  // Storage the next Unlock writes into.
  size_t NextStorageSize() const { return m_Sizes[m_Next]; }
  // Makes the names again after a context loss.
  void Recreate();
  bool IsOrphaning() const { return m_Orphan; }
  int GetBufferCount() const { return static_cast<int>(m_Names.size()); }
  size_t GetStagingCapacity() const { return m_StagingCapacity; }

 private:
  unsigned m_Target;
  std::vector<unsigned> m_Names;
  std::vector<size_t> m_Sizes;
  bool m_Orphan;
  int m_Next = 0;
  int m_Current = -1;
  uint8_t* m_Staging = nullptr;
  size_t m_StagingCapacity = 0;
  size_t m_Pending = 0;
  size_t m_InitialSize;
};

// Picks the small or the large ring for a request of bytes (large may be null).
StreamingBufferRing* ChooseStreamingRing(StreamingBufferRing* small, StreamingBufferRing* large,
                                         size_t bytes);

class GLES2VBO : public VBO {
 public:
  explicit GLES2VBO(GfxDevice& device);
  ~GLES2VBO() override;

  void UpdateVertexData(const VertexBufferData& buffer) override;
  void UpdateIndexData(const IndexBufferData& buffer) override;
  void DrawVBO(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
               bool strip, uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
               uint32_t missingChannels) override;
  void DrawCustomIndexed(const ChannelBindings& channels, void* indices, uint32_t indexCount,
                         bool strip, uint32_t triangleCount, uint32_t vertexRangeBegin,
                         uint32_t vertexRangeEnd, uint32_t vertexCount,
                         uint32_t missingChannels) override;
  void Recreate() override;
  bool MapVertexStream(VertexBufferData& out) override;
  void UnmapVertexStream() override;
  bool IsVertexBufferLost() const override;
  int GetRuntimeMemorySize() const override;
  void ReleaseGLObjects();

  // For tests: the buffer names and the drawing layout.
  unsigned GetVertexBufferName(int i) const { return m_VertexBuffers[i]; }
  int GetCurrentBuffer() const { return m_CurrentBuffer; }
  unsigned GetIndexBufferName() const { return m_IndexBuffer; }
  const VertexBufferData& GetDrawingLayout() const { return m_Layout; }
  const uint8_t* GetShadowCopy() const { return m_Shadow; }
  size_t GetVAOCount(int cache) const { return m_VAOCaches[cache].size(); }

 private:
  int BufferCount() const { return m_VertexBuffers[1] != 0 ? 3 : 1; }
  void UploadVertexBuffer(int i, bool full);
  void ClearVAOCaches();
  void DrawIndexed(unsigned vertexBuffer, unsigned indexBuffer, const void* indices,
                   uint32_t indexCount, bool strip, const ChannelBindings& channels,
                   uint32_t triangleCount, uint32_t vertexCount, uint32_t missingChannels,
                   std::map<uint32_t, unsigned>* vaoCache);

  GfxDevice& m_Device;
  VertexBufferData m_Layout;
  unsigned m_VertexBuffers[3] = {0, 0, 0};
  int m_CurrentBuffer = 0;
  unsigned m_IndexBuffer = 0;
  unsigned m_Usage;
  uint8_t* m_Shadow = nullptr;
  size_t m_VertexSize = 0;
  size_t m_IndexSize = 0;
  uint32_t m_IndexCount = 0;
  const void* m_IndexData = nullptr;
  std::map<uint32_t, unsigned> m_VAOCaches[3];
  bool m_UseVAO = true;
};

class DynamicGLES2VBO : public DynamicVBO {
 public:
  explicit DynamicGLES2VBO(GfxDevice& device);
  ~DynamicGLES2VBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                DynamicVBORenderMode mode, void** outVertices, void** outIndices) override;
  void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override;
  void DrawChunk(const ChannelBindings& channels, uint32_t triangleCount = 0) override;
  void Recreate() override;

  bool IsClientMode() const { return m_ClientMode; }
  // The ring for target (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER) and a request of bytes.
  StreamingBufferRing* ChooseRing(unsigned target, size_t bytes);
  // Client blocks (client mode): grown to at least bytes, old contents not kept.
  void* GrowClientBlock(bool vertices, size_t bytes);
  StreamingBufferRing* GetRing(bool vertices, bool large) const;
  unsigned GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

 private:
  GfxDevice& m_Device;
  bool m_ClientMode;
  StreamingBufferRing* m_VertexRings[2] = {nullptr, nullptr};
  StreamingBufferRing* m_IndexRings[2] = {nullptr, nullptr};
  StreamingBufferRing* m_CurrVertexRing = nullptr;
  StreamingBufferRing* m_CurrIndexRing = nullptr;
  std::vector<uint16_t> m_QuadIndices;
  unsigned m_QuadIndexBuffer = 0;
  uint8_t* m_ClientBlocks[2] = {nullptr, nullptr};
  size_t m_ClientCapacity[2] = {0, 0};
};

// Streaming through the device's dynamic buffer, for one-off uploads (custom indices, immediate
// mode): Lock returns writable memory of bytes; Unlock returns the buffer object to draw from
// (0 in client mode: draw from the locked pointer).
void* LockSharedStreamingBufferGLES20(GfxDevice& device, unsigned target, size_t bytes);
unsigned UnlockSharedStreamingBufferGLES20(GfxDevice& device, size_t bytes = 0);
// Unbinds any vertex array and disables every attribute location the buffers use.
void ResetVertexAttributeStateGLES20();
// Enables and points the attribute locations for channels (pointers are offsets in the bound
// buffer, or addresses), disabling only what changed.
void SetupVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& channels,
                                 void* const channelPointers[kShaderChannelCount], int stride,
                                 uint32_t missingChannels);
