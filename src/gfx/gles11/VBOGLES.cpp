/*
 * Draws meshes and transient geometry through OpenGL ES 1.1 client arrays, and uploads textures in
 * a format the GPU accepts. Mesh vertices are interleaved into a shadow copy, sent to a buffer
 * object unless the stream mode is 1, and drawn by DrawIndexed with a cached vertex array object
 * or with arrays it points itself. Transient geometry passes through GetChunk, ReleaseChunk and
 * DrawChunk in that order and is read from client memory. Both paths share SetupClientArraysGLES
 * and the mask gEnabledArrays, which must match the client state of the bound vertex array object.
 * Texture uploads ask ChooseUploadFormatGLES first, then decode or convert into temporary memory
 * if needed.
 */
#include "gfx/gles11/VBOGLES.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/Logging.h"
#include "core/Ticks.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VBO.h"
#include "gfx/gles11/GfxDeviceGLES.h"
#include "image/PixelConverter.h"
#include "image/TextureFormat.h"

namespace {

// Both tables are indexed by the source channel, not by the target it feeds: coordinates fed from
// channel 0 are pointed at as 3 floats, from channel 3 as 2.
const int kGLESChannelComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kGLESChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                       GL_FLOAT, GL_FLOAT, GL_FLOAT};

// Lets a setup toggle just the arrays that change. Code that disables arrays or switches vertex
// array objects has to reset or restore it.
uint32_t gEnabledArrays = 0;  // client arrays enabled, in target-mask bits

int Units() { return gGraphicsCaps.maxTexUnits < 8 ? gGraphicsCaps.maxTexUnits : 8; }

void PointTexCoords(int unit, bool enable, bool wasEnabled, int components, GLenum type, int stride,
                    const void* p) {
  // Selects the unit that both the enable and the pointer call below act on, so it has to come
  // first.
  gGL.ClientActiveTexture(GL_TEXTURE0 + unit);
  if (enable) {
    if (!wasEnabled) gGL.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL.TexCoordPointer(components, type, stride, p);
  } else if (wasEnabled) {
    gGL.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

LogSite TextureSite(int line) { return LogSite{"Runtime/GfxDevice/opengles/TexturesGLES", line}; }

}  // namespace

void DisableClientArraysGLES() {
  // Client array state belongs to the bound vertex array object, so object 0 is bound first;
  // otherwise the disables would alter a cached object.
  if (gGraphicsCaps.gles11.hasVertexArrayObject) gGL.BindVertexArrayOES(0);
  gGL.DisableClientState(GL_VERTEX_ARRAY);
  gGL.DisableClientState(GL_COLOR_ARRAY);
  gGL.DisableClientState(GL_NORMAL_ARRAY);
  for (int unit = 0; unit < Units(); ++unit) {
    gGL.ClientActiveTexture(GL_TEXTURE0 + unit);
    gGL.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  gEnabledArrays = 0;
}

// The pointers are indexed by source channel and are offsets if a buffer is bound to
// GL_ARRAY_BUFFER, addresses if none is. The caller therefore binds the right buffer, or 0, before
// calling.
void SetupClientArraysGLES(GfxDevice& device, const ChannelBindings& channels,
                           void* const pointers[kShaderChannelCount], int stride,
                           uint32_t missing) {
  const uint32_t targets = channels.TargetsWithout(missing);
  auto source = [&](int target) { return channels.sources[target]; };
  // The range check on the source keeps the table and pointer lookups below in bounds; a target
  // without a valid source counts as unwanted.
  auto wants = [&](int target) {
    const int s = source(target);
    return (targets & (1u << target)) != 0 && s >= 0 && s < kShaderChannelCount;
  };
  auto was = [&](int target) { return (gEnabledArrays & (1u << target)) != 0; };
  struct Fixed {
    int target;
    GLenum array;
  } fixed[] = {{kVertexCompVertex, GL_VERTEX_ARRAY},
               {kVertexCompColor, GL_COLOR_ARRAY},
               {kVertexCompNormal, GL_NORMAL_ARRAY}};
  // Collected apart from gEnabledArrays because was() has to see the previous state until both
  // loops are done.
  uint32_t enabled = 0;
  for (const Fixed& f : fixed) {
    if (wants(f.target)) {
      const int s = source(f.target);
      if (!was(f.target)) gGL.EnableClientState(f.array);
      // Colours are given 4 components whatever their source, the one size ES 1.1 accepts, and
      // normals take no size.
      if (f.target == kVertexCompVertex)
        gGL.VertexPointer(kGLESChannelComponents[s], kGLESChannelTypes[s], stride, pointers[s]);
      else if (f.target == kVertexCompColor)
        gGL.ColorPointer(4, kGLESChannelTypes[s], stride, pointers[s]);
      else
        gGL.NormalPointer(kGLESChannelTypes[s], stride, pointers[s]);
      enabled |= 1u << f.target;
    } else if (was(f.target)) {
      gGL.DisableClientState(f.array);
    }
  }
  const int units = gGraphicsCaps.maxTexUnits > 2 ? Units() : (Units() < 2 ? Units() : 2);
  for (int unit = 0; unit < units; ++unit) {
    const int target = kVertexCompTexCoord0 + unit;
    const bool on = wants(target);
    // Index 0 merely keeps the table reads valid when the unit is being turned off; PointTexCoords
    // ignores those arguments then.
    const int s = on ? source(target) : 0;
    if (on || was(target))
      PointTexCoords(unit, on, was(target), kGLESChannelComponents[s], kGLESChannelTypes[s], stride,
                     on ? pointers[s] : nullptr);
    if (on) enabled |= 1u << target;
  }
  // Stored before the feeds below, because was() reads it live: a unit the loop turned off is
  // enabled again, and one left on is not enabled twice.
  gEnabledArrays = enabled;
  // These units read three floats from the given channel, replacing any coordinates the loop above
  // pointed them at.
  ForEachTexGenFeed(device, channels, Units(), [&](int unit, int channel) {
    const int target = kVertexCompTexCoord0 + unit;
    PointTexCoords(unit, true, was(target), 3, GL_FLOAT, stride, pointers[channel]);
    gEnabledArrays |= 1u << target;
  });
}

// ---------------------------------------------------------------------------------------------
// GLESVBO

GLESVBO::GLESVBO(GfxDevice& device) : m_Device(device) {}

GLESVBO::~GLESVBO() { ReleaseGLObjects(); }

// A vertex array object keeps the pointers and buffer it was recorded with, so the cache is
// emptied whenever layout or data are replaced and the next draw records again.
void GLESVBO::ClearVAOCache() {
  if (gGraphicsCaps.gles11.hasVertexArrayObject) {
    for (auto& entry : m_VAOCache) {
      gGL.BindVertexArrayOES(0);
      gGL.DeleteVertexArraysOES(1, &entry.second);
    }
  }
  m_VAOCache.clear();
}

// Zeroes each handle after freeing it, so the destructor can run this again after an explicit
// call.
void GLESVBO::ReleaseGLObjects() {
  if (m_Buffer != 0) gGL.DeleteBuffers(1, &m_Buffer);
  m_Buffer = 0;
  std::free(m_Shadow);
  m_Shadow = nullptr;
  m_ShadowSize = 0;
  ClearVAOCache();
}

// Packs the present channels in ascending order. With channels 0, 1 and 2 present (12, 12 and 4
// bytes) their offsets are 0, 12 and 24.
void GLESVBO::UpdateVertexData(const VertexBufferData& buffer) {
  const uint32_t mask = GetPresentChannels(buffer);
  const int stride = ::GetVertexStride(mask);
  const size_t size = static_cast<size_t>(stride) * buffer.vertexCount;
  if (size != m_ShadowSize || m_Shadow == nullptr) {
    std::free(m_Shadow);
    // Rounds up to a multiple of the alignment, as aligned_alloc asks, and adds 32 spare bytes:
    // 100 becomes 128 + 32 = 160, and 0 still gives a 32-byte block.
    m_Shadow = static_cast<uint8_t*>(std::aligned_alloc(32, (size + 31) / 32 * 32 + 32));
    m_ShadowSize = size;
  }
  InterleaveVertexData(buffer, m_Shadow);
  m_VertexStride = stride;
  // In stream mode the layout holds addresses in the shadow copy; otherwise a null base turns the
  // same sums into offsets in the buffer object.
  uint8_t* base = m_StreamMode == 1 ? m_Shadow : nullptr;
  m_Layout = VertexBufferData();
  size_t offset = 0;
  for (int c = 0; c < kShaderChannelCount; ++c) {
    if (!(mask & (1u << c))) continue;
    m_Layout.channels[c] = base + offset;
    offset += GetVertexChannelSize(c);
  }
  m_Layout.sourceStride = stride;
  m_Layout.vertexCount = buffer.vertexCount;
  if (m_StreamMode == 1) {
    ClearVAOCache();
    return;
  }
  if (m_Buffer == 0) gGL.GenBuffers(1, &m_Buffer);
  gGL.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), m_Shadow, GL_STATIC_DRAW);
  // Unbound again, because later client addresses would otherwise be taken as offsets into this
  // buffer.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  RecordDeviceUploadStats(m_Device, true, static_cast<int>(size));
  ClearVAOCache();
}

// Keeps the caller's pointer without copying, so the index memory has to outlive the draws that
// use it.
void GLESVBO::UpdateIndexData(const IndexBufferData& buffer) {
  m_Indices = buffer.indices;
  m_IndexCount = buffer.count;
}

// Takes one of three routes: a cached vertex array object, a new one recorded during this draw, or
// arrays set directly on object 0. The indices are a client address in each.
void GLESVBO::DrawIndexed(const void* indices, uint32_t indexCount, bool strip,
                          const ChannelBindings& channels, uint32_t triangleCount,
                          uint32_t vertexCount, uint32_t missing) {
  const uint32_t saved = gEnabledArrays;
  bool vaoBound = false, recorded = false;
  if (gGraphicsCaps.gles11.hasVertexArrayObject && m_Buffer != 0) {
    // Generated coordinates and non-standard mappings are not part of the cache key, so such draws
    // must not record or reuse an object.
    if (m_Device.IsPositionRequiredForTexGen() || m_Device.IsNormalRequiredForTexGen() ||
        !channels.standardMapping) {
      gGL.BindVertexArrayOES(0);
    } else {
      // Source mask 1111 with channel 2 missing gives key 1011 in binary. Stride and offsets need
      // no place in it, as new vertex data empties the cache.
      const uint32_t key = channels.sourceMask & ~missing;
      auto it = m_VAOCache.find(key);
      if (it != m_VAOCache.end()) {
        gGL.BindVertexArrayOES(it->second);
        vaoBound = recorded = true;
      } else {
        gGL.BindVertexArrayOES(0);
        unsigned vao = 0;
        gGL.GenVertexArraysOES(1, &vao);
        m_VAOCache.emplace(key, vao);
        // A new object starts with its arrays disabled; without the zero, setup would skip
        // enabling those that were on in object 0.
        gEnabledArrays = 0;
        gGL.BindVertexArrayOES(vao);
        vaoBound = true;
      }
    }
  }
  if (!recorded) {
    // In stream mode the name is normally 0, which makes GL read the layout's pointers as
    // addresses.
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    void* pointers[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c) pointers[c] = m_Layout.channels[c];
    SetupClientArraysGLES(m_Device, channels, pointers, m_VertexStride, missing);
  }
  m_Device.BeforeDrawCall(false);
  const uint64_t start = ReadSpanCounter();
  gGL.DrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, static_cast<GLsizei>(indexCount),
                   GL_UNSIGNED_SHORT, indices);
  RecordDeviceDrawStats(m_Device, static_cast<int>(triangleCount), static_cast<int>(vertexCount),
                        SpanCounterToTicks(ReadSpanCounter() - start),
                        TrianglesFromIndexCount(static_cast<int>(indexCount), strip));
  // Object 0 kept its own arrays while the other was bound, so the mask saved at entry describes
  // it again.
  if (vaoBound) {
    gGL.BindVertexArrayOES(0);
    gEnabledArrays = saved;
  }
}

// The start is in bytes: with 16-bit indices, index 30 is byte 60. Without index data nothing is
// drawn.
void GLESVBO::DrawVBO(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                      bool strip, uint32_t triangleCount, uint32_t, uint32_t vertexCount,
                      uint32_t missing) {
  if (m_Indices == nullptr) return;
  DrawIndexed(static_cast<const uint8_t*>(m_Indices) + firstIndexByte, indexCount, strip, channels,
              triangleCount, vertexCount, missing);
}

void GLESVBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices, uint32_t indexCount,
                                bool strip, uint32_t triangleCount, uint32_t, uint32_t,
                                uint32_t vertexCount, uint32_t missing) {
  DrawIndexed(indices, indexCount, strip, channels, triangleCount, vertexCount, missing);
}

// Rebuilds the buffer from the shadow copy after the context was lost. The old name is not
// deleted, since the new context may use that number for something else.
void GLESVBO::Recreate() {
  if (m_StreamMode != 1 && m_Shadow != nullptr) {
    gGL.GenBuffers(1, &m_Buffer);
    gGL.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ShadowSize), m_Shadow,
                   GL_STATIC_DRAW);
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    RecordDeviceUploadStats(m_Device, true, static_cast<int>(m_ShadowSize));
  }
  m_VAOCache.clear();  // the old names died with the context
}

bool GLESVBO::MapVertexStream(VertexBufferData& out) {
  if (m_Shadow == nullptr) return false;
  // Stays bound for UnmapVertexStream, which uploads to the current binding, so no other buffer
  // may be bound in between.
  gGL.BindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  out = m_Layout;
  size_t offset = 0;
  for (int c = 0; c < kShaderChannelCount; ++c) {
    if (m_Layout.channels[c] == nullptr) continue;
    out.channels[c] = m_Shadow + offset;
    offset += GetVertexChannelSize(c);
  }
  m_IsMapped = true;
  return true;
}

// Sends the whole shadow copy, however little was changed. Cached vertex array objects stay
// usable, as the buffer name, stride and offsets are the same.
void GLESVBO::UnmapVertexStream() {
  m_IsMapped = false;
  if (m_Buffer != 0)
    gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ShadowSize), m_Shadow,
                   GL_STATIC_DRAW);
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLESVBO::IsVertexBufferLost() const { return m_Buffer == 0 && m_StreamMode != 1; }

// ---------------------------------------------------------------------------------------------
// DynamicGLESVBO

DynamicGLESVBO::DynamicGLESVBO(GfxDevice& device) : m_Device(device) {
  // Reserves capacity only, 32768 bytes and 4048 indices; GetChunk sets the sizes and grows past
  // this when asked.
  m_VertexBlock.reserve(0x8000);
  m_IndexBlock.reserve(8096 / 2);
}

DynamicGLESVBO::~DynamicGLESVBO() = default;

void DynamicGLESVBO::ResetChunk() {
  m_LendedChunk = false;
  m_LastChunkShaderChannelMask = 0;
}

// The lent pointers hold until the next GetChunk, whose resize may move the blocks. outIndices is
// written just for the indexed modes with a non-zero maxIndices.
bool DynamicGLESVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                              DynamicVBORenderMode mode, void** outVertices, void** outIndices) {
  BeginChunk(channelMask, mode);
  // Rounded up to 8 bytes: 5 vertices of 28 bytes take 140, so 144. A request for 0 vertices is
  // sized as 8.
  const size_t bytes =
      (static_cast<size_t>(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride + 7) / 8 * 8;
  if (m_VertexBlock.size() < bytes) m_VertexBlock.resize(bytes);
  *outVertices = m_VertexBlock.data();
  if (maxIndices != 0 && (mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip)) {
    if (m_IndexBlock.size() < maxIndices) m_IndexBlock.resize(maxIndices);
    *outIndices = m_IndexBlock.data();
  }
  return true;
}

void DynamicGLESVBO::ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) {
  if (EndChunk(verticesWritten, indicesWritten)) LayOutChunkChannels(m_VertexBlock.data());
}

void DynamicGLESVBO::DrawChunk(const ChannelBindings& channels, uint32_t triangleCount) {
  if (m_LastChunkShaderChannelMask == 0) return;
  // A mesh draw leaves its buffer bound, which would turn the chunk's addresses into offsets.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  // Channels the bindings ask for but the chunk lacks are passed as missing: sources 1011 with
  // chunk 0011 give 1000.
  SetupClientArraysGLES(m_Device, channels, m_ChannelPointers, static_cast<int>(m_LastChunkStride),
                        channels.sourceMask & ~m_LastChunkShaderChannelMask);
  m_Device.BeforeDrawCall(false);
  const uint64_t start = ReadSpanCounter();
  const GLsizei vertices = static_cast<GLsizei>(m_LastChunkVertices);
  const GLsizei indices = static_cast<GLsizei>(m_LastChunkIndices);
  switch (m_RenderMode) {
    case kDrawIndexedTriangles:
      gGL.DrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, m_IndexBlock.data());
      break;
    case kDrawTriangleStrip:
      gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
      break;
    case kDrawQuads:
      // Built at the first quad draw and then kept. 16380 quads use 65520 vertices, just within
      // the reach of 16-bit indices.
      if (m_QuadIndices.empty()) {
        m_QuadIndices.resize(16380 * 6);
        FillQuadIndices(m_QuadIndices.data(), 16380);
      }
      // Four vertices become six indices, so 8 vertices draw 12.
      gGL.DrawElements(GL_TRIANGLES, vertices / 2 * 3, GL_UNSIGNED_SHORT, m_QuadIndices.data());
      break;
    case kDrawIndexedTriangleStrip:
      gGL.DrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, m_IndexBlock.data());
      break;
  }
  RecordDeviceDrawStats(m_Device, static_cast<int>(triangleCount), vertices,
                        SpanCounterToTicks(ReadSpanCounter() - start), -1);
}

// ---------------------------------------------------------------------------------------------
// Textures

namespace {

// An internal value below 1 marks a format that cannot be uploaded; fallback then names the one to
// convert to, with 0 for none. Compressed rows leave format and type at -1, as the compressed
// upload takes neither.
struct FormatGLES {
  GLint internal;
  GLenum format;
  GLenum type;
  int fallback;
};

FormatGLES GetFormatGLES(int id) {
  switch (id) {
    case kTexFormatAlpha8:
      return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB4444:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case kTexFormatRGB24:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0};
    case kTexFormatRGBA32:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0};
    case kTexFormatARGB32:
      return {-1, GLenum(-1), GLenum(-1), kTexFormatRGBA32};
    case kTexFormatRGB565:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8:
      return {-1, GLenum(-1), GLenum(-1), kTexFormatRGB24};
    case 9:
      return {-1, GLenum(-1), GLenum(-1), kTexFormatAlpha8};
    case kTexFormatDXT1:
      return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GLenum(-1), GLenum(-1), 0};
    case kTexFormatDXT3:
      return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GLenum(-1), GLenum(-1), 0};
    case kTexFormatDXT5:
      return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GLenum(-1), GLenum(-1), 0};
    case 30:
      return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GLenum(-1), GLenum(-1), 0};
    case 31:
      return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GLenum(-1), GLenum(-1), 0};
    case 32:
      return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GLenum(-1), GLenum(-1), 0};
    case 33:
      return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GLenum(-1), GLenum(-1), 0};
    case 34:
      return {GL_ETC1_RGB8_OES, GLenum(-1), GLenum(-1), 0};
    case 35:
    case 36:
      return {-1, GLenum(-1), GLenum(-1), 0};
    // EXT_texture_format_BGRA8888: internal format and format are both GL_BGRA_EXT.
    case kTexFormatBGRA32:
      return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    default:
      return {0, 0, 0, 0};
  }
}

}  // namespace

// Ends in one of three ways: the same format, RGBA32 with decompress set, or another format with
// both flags false, which asks for a pixel conversion.
int ChooseUploadFormatGLES(int format, bool* compressed, bool* decompress) {
  *compressed = IsAnyCompressedTextureFormat(format);
  *decompress = false;
  const FormatGLES f = GetFormatGLES(format);
  if (f.internal > 0 && format >= 0 && format < kTextureFormatCount &&
      gGraphicsCaps.supportedTextureFormats[format])
    return format;
  if (*compressed) {
    *compressed = false;
    *decompress = true;
    if (format >= 30 && format <= 33)
      PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= 10 && format <= 12)
      PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == 34)
      PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == 35 || format == 36)
      PrintConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
  }
  // Compressed formats have no fallback of their own and end at RGBA32, matching the 4 bytes per
  // pixel reserved for decoding.
  return f.fallback >= 1 ? f.fallback : kTexFormatRGBA32;
}

void UploadTexture2DGLES(GfxDevice& device, int textureID, TextureDimension dim,
                         const uint8_t* data, int width, int height, int format, int mipCount,
                         int masterTextureLimit) {
  if (dim != kTexDim2D) {
    LogAt(kLogModeError, "Incorrect texture dimension! (dimension = " + std::to_string(dim) + ")",
          TextureSite(120));
    return;
  }
  bool compressed = false, decompress = false;
  const int upload = ChooseUploadFormatGLES(format, &compressed, &decompress);
  const FormatGLES gl = GetFormatGLES(upload);
  device.SetTexture(0, textureID, kTexDim2D);
  // Rows are handed over without padding; at GL's default of 4, a 9-byte row of three RGB pixels
  // would be read as 12.
  gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Levels above the GPU's limit are skipped too, so GL level 0 is always defined and the
  // texture stays complete.
  int skip = masterTextureLimit < mipCount - 1 ? masterTextureLimit : mipCount - 1;
  {
    // A 4096 by 512 chain of 13 levels under a limit of 1024 is halved twice, so skip is at least
    // 2 and the 1024 by 128 level becomes GL level 0.
    int w = width, h = height, oversized = 0;
    while (oversized < mipCount - 1 &&
           (w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize)) {
      ++oversized;
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    if (oversized > skip) skip = oversized;
  }
  if (gGraphicsCaps.hasMipMaxLevel)
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1 - skip);
  const int maxLevel =
      static_cast<int>(std::log(static_cast<double>(gGraphicsCaps.maxTextureSize)) / std::log(2.0));
  std::vector<uint8_t> temp;
  int w = width, h = height;
  for (int j = 0; j < mipCount; ++j) {
    const int level = j - skip;
    // Measured in the source format and for skipped levels too, since data has to move past each
    // level to reach the next.
    const int64_t sourceSize = ComputeImageSize(w, h, format);
    const bool skipped =
        j < skip || w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize;
    const uint8_t* pixels = data;
    if (!skipped && data != nullptr) {
      if (decompress) {
        // Room for at least one whole 4 by 4 block: a 2 by 1 level still gets 64 bytes.
        const int dw = w > 4 ? w : 4, dh = h > 4 ? h : 4;
        temp.resize(static_cast<size_t>(dw) * dh * 4);
        // Undecodable formats come back cleared rather than as stale memory.
        DecompressNativeTextureFormat(format, w, h, data, temp.data());
        pixels = temp.data();
      } else if (upload != format) {
        temp.resize(static_cast<size_t>(ComputeImageSize(w, h, upload)));
        PixelSurface dst{upload, w, h, ComputeRowBytes(w, upload), temp.data()};
        PixelSurface src{format, w, h, ComputeRowBytes(w, format), const_cast<uint8_t*>(data)};
        ConvertPixels(dst, src);
        pixels = temp.data();
      }
      if (level <= maxLevel) {
        if (compressed) {
          gGL.CompressedTexImage2D(GL_TEXTURE_2D, level, gl.internal, w, h, 0,
                                   static_cast<GLsizei>(ComputeImageSize(w, h, upload)), pixels);
        } else {
          if (gl.internal < 1) {
            LogAt(kLogModeError, "Format not supported: " + std::to_string(upload) + "!",
                  TextureSite(170));
            return;
          }
          gGL.TexImage2D(GL_TEXTURE_2D, level, gl.internal, w, h, 0, gl.format, gl.type, pixels);
        }
      }
    }
    if (data != nullptr) data += sourceSize;
    // Each side stops at 1 on its own: 8 by 2, 4 by 1, 2 by 1, 1 by 1.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
}

void UploadTextureSubData2DGLES(GfxDevice& device, int textureID, const uint8_t* data, int mipLevel,
                                int x, int y, int width, int height, int format) {
  bool compressed = false, decompress = false;
  const int upload = ChooseUploadFormatGLES(format, &compressed, &decompress);
  const FormatGLES gl = GetFormatGLES(upload);
  device.SetTexture(0, textureID, kTexDim2D);
  gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (upload == format) {
    gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, gl.format, gl.type, data);
    return;
  }
  std::vector<uint8_t> temp(static_cast<size_t>(ComputeImageSize(width, height, upload)));
  PixelSurface dst{upload, width, height, ComputeRowBytes(width, upload), temp.data()};
  PixelSurface src{format, width, height, ComputeRowBytes(width, format),
                   const_cast<uint8_t*>(data)};
  ConvertPixels(dst, src);
  gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, gl.format, gl.type, temp.data());
}
