// Geometry and textures of the OpenGL ES 1.1 device: GLESVBO (a mesh's interleaved vertices in a
// buffer object, or client memory in stream mode; indices stay in client memory),
// DynamicGLESVBO (client blocks for transient geometry) and the texture uploads with a fallback
// for formats the GPU lacks.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "gfx/GfxDeviceTypes.h"
#include "gfx/VBO.h"

class GfxDevice;

class GLESVBO : public VBO {
 public:
  explicit GLESVBO(GfxDevice& device);
  ~GLESVBO() override;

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
  int GetRuntimeMemorySize() const override { return static_cast<int>(m_ShadowSize); }
  void ReleaseGLObjects();

  unsigned GetBufferName() const { return m_Buffer; }

 private:
  void ClearVAOCache();
  void DrawIndexed(const void* indices, uint32_t indexCount, bool strip,
                   const ChannelBindings& channels, uint32_t triangleCount, uint32_t vertexCount,
                   uint32_t missing);

  GfxDevice& m_Device;
  VertexBufferData m_Layout;  // offsets into the buffer object, or addresses in the shadow copy
  unsigned m_Buffer = 0;
  uint8_t* m_Shadow = nullptr;
  size_t m_ShadowSize = 0;
  const void* m_Indices = nullptr;
  int m_IndexCount = 0;
  std::map<uint32_t, unsigned> m_VAOCache;
};

class DynamicGLESVBO : public DynamicVBO {
 public:
  explicit DynamicGLESVBO(GfxDevice& device);
  ~DynamicGLESVBO() override;

  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                DynamicVBORenderMode mode, void** outVertices, void** outIndices) override;
  void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) override;
  void DrawChunk(const ChannelBindings& channels, uint32_t triangleCount = 0) override;
  // Forgets any lent chunk (device invalidation); the blocks stay.
  void ResetChunk();

 private:
  GfxDevice& m_Device;
  std::vector<uint16_t> m_QuadIndices;
  std::vector<uint8_t> m_VertexBlock;
  std::vector<uint16_t> m_IndexBlock;
};

// Texture uploads (textureID is the GL texture name).
void UploadTexture2DGLES(GfxDevice& device, int textureID, TextureDimension dim,
                         const uint8_t* data, int width, int height, int format, int mipCount,
                         int masterTextureLimit);
void UploadTextureSubData2DGLES(GfxDevice& device, int textureID, const uint8_t* data, int mipLevel,
                                int x, int y, int width, int height, int format);
// The format an upload of format uses on this device; compressed: uploaded as is; decompress:
// decoded to RGBA32 first.
int ChooseUploadFormatGLES(int format, bool* compressed, bool* decompress);
