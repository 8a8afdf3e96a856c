/*
 * Feeds vertex and index data to OpenGL ES 2.0 draws. GLES2VBO keeps a mesh interleaved in its own
 * buffers and can replay attribute state from cached vertex array objects; DynamicGLES2VBO serves
 * short-lived chunks, and lends its StreamingBufferRing storage to other callers through the
 * shared lock and unlock functions. Both end in SetupVertexAttributesGLES20, which compares each
 * draw with a process-wide mask of enabled attributes. A chunk goes through GetChunk, ReleaseChunk
 * and DrawChunk in that order, and a ring's Unlock must follow its Lock. After a context loss the
 * Recreate methods make new GL names without deleting the old ones.
 */
#include "gfx/gles20/VBOGLES20.h"

#include <cstdlib>
#include <cstring>

#include "core/Ticks.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VBO.h"

namespace {

// Component count and type per shader channel, indexed alike: a channel of 3 floats takes 12
// bytes, while channel 2 is four unsigned bytes and takes 4.
const int kChannelComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                   GL_FLOAT, GL_FLOAT, GL_FLOAT};
// Zeroed bytes ahead of the first vertex. They keep the first channel's offset at 32 instead of 0,
// so a null entry in m_Layout.channels can mean that the channel is absent.
const size_t kLeadingBytes = 32;

// Rounds the size up to a multiple of 32, as aligned_alloc expects of a 32-byte alignment: 33
// bytes become 64, and 0 becomes 32. The block is released with std::free.
uint8_t* AllocAligned(size_t bytes) {
  const size_t rounded = (bytes + 31) & ~size_t(31);
  return static_cast<uint8_t*>(std::aligned_alloc(32, rounded > 0 ? rounded : 32));
}

// Works for any non-zero step, not just powers of two: RoundUp(1025, 1024) is 2048, and an exact
// multiple stays as it is.
size_t RoundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }

// Attribute locations the buffers enable, in target-mask bits (process-wide; one context).
uint32_t gEnabledTargets = 0;
// The ring held between LockSharedStreamingBufferGLES20 and its unlock. There is one slot, so
// shared locks cannot be nested.
StreamingBufferRing* gLockedRing = nullptr;

// Any target other than position, colour and normal is taken as a texture coordinate and offset
// from the first one, so callers must pass no other kind.
int TargetLocation(int target) {
  switch (target) {
    case kVertexCompVertex:
      return kGLES20AttribPosition;
    case kVertexCompColor:
      return kGLES20AttribColor;
    case kVertexCompNormal:
      return kGLES20AttribNormal;
    default:
      return kGLES20AttribTexCoord0 + (target - kVertexCompTexCoord0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Attribute state

void ResetVertexAttributeStateGLES20() {
  // Vertex array 0 has to be bound first: enable flags belong to the bound vertex array object,
  // and the disables below would otherwise change a cached one.
  if (gGraphicsCaps.hasVertexArrayObject) gGL.BindVertexArrayOES(0);
  gGL.DisableVertexAttribArray(kGLES20AttribPosition);
  gGL.DisableVertexAttribArray(kGLES20AttribNormal);
  gGL.DisableVertexAttribArray(kGLES20AttribColor);
  // A unit is touched only if its location exists on this GPU, because a location at or beyond the
  // attribute limit is a GL error.
  for (int unit = 0; unit < gGraphicsCaps.maxTexCoords && unit < 8; ++unit)
    if (kGLES20AttribTexCoord0 + unit < gGraphicsCaps.maxVertexAttribs)
      gGL.DisableVertexAttribArray(kGLES20AttribTexCoord0 + unit);
  gEnabledTargets = 0;
}

// Points each wanted attribute at its source channel and turns the others off, issuing enable and
// disable calls only where gEnabledTargets differs. The pointers are offsets or client addresses
// depending on the buffer bound to GL_ARRAY_BUFFER, so the caller must bind that buffer first.
void SetupVertexAttributesGLES20(GfxDevice& device, const ChannelBindings& channels,
                                 void* const pointers[kShaderChannelCount], int stride,
                                 uint32_t missing) {
  uint32_t mask = channels.TargetsWithout(missing);
  static const int kTargets[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int target : kTargets) {
    const uint32_t bit = 1u << target;
    const int location = TargetLocation(target);
    const int source = channels.sources[target];
    if ((mask & bit) && source >= 0 && source < kShaderChannelCount) {
      if (!(gEnabledTargets & bit)) gGL.EnableVertexAttribArray(location);
      // The pointer is set even when the attribute was already enabled, since buffer, offset or
      // stride may have changed. Only the colour target is normalised, so a byte of 255 reaches
      // the shader as 1.0.
      gGL.VertexAttribPointer(location, kChannelComponents[source], kChannelTypes[source],
                              target == kVertexCompColor ? GL_TRUE : GL_FALSE, stride,
                              pointers[source]);
    } else {
      // A target without a usable source leaves the mask too, so that gEnabledTargets records just
      // what was really enabled.
      mask &= ~bit;
      if (gEnabledTargets & bit) gGL.DisableVertexAttribArray(location);
    }
  }
  gEnabledTargets = mask;
  const int units = gGraphicsCaps.maxTexCoords < 8 ? gGraphicsCaps.maxTexCoords : 8;
  // Generated texture coordinates come last because they replace the pointer the loop may have set
  // for the same unit. Their bits join the mask, so a later draw without them switches those
  // locations off.
  ForEachTexGenFeed(device, channels, units, [&](int unit, int channel) {
    const uint32_t bit = 1u << (kVertexCompTexCoord0 + unit);
    if (!(gEnabledTargets & bit)) gGL.EnableVertexAttribArray(kGLES20AttribTexCoord0 + unit);
    gGL.VertexAttribPointer(kGLES20AttribTexCoord0 + unit, 3, GL_FLOAT, GL_FALSE, stride,
                            pointers[channel]);
    gEnabledTargets |= bit;
  });
}

// ---------------------------------------------------------------------------------------------
// StreamingBufferRing

StreamingBufferRing::StreamingBufferRing(unsigned target, size_t size, int count, bool orphan)
    : m_Target(target), m_Orphan(orphan) {
  size = RoundUp(size, 8);
  m_InitialSize = size;
  // Only an orphaning ring on a GPU with buffer mapping can do without staging memory; the other
  // kinds upload from it in Unlock.
  if (!gGraphicsCaps.hasMapBuffer || !orphan) {
    m_Staging = AllocAligned(size);
    std::memset(m_Staging, 0, size);
    m_StagingCapacity = size;
  }
  m_Sizes.assign(count, size);
  m_Names.assign(count, 0);
  Recreate();
}

// Also called by the constructor. An orphaning ring needs names only, as Lock gives it storage;
// the others get their initial size back, even if buffers had grown before.
void StreamingBufferRing::Recreate() {
  gGL.GenBuffers(static_cast<GLsizei>(m_Names.size()), m_Names.data());
  if (m_Orphan) return;
  for (size_t i = 0; i < m_Names.size(); ++i) {
    // Never larger than the staging block, because BufferData reads this many bytes from it.
    m_Sizes[i] = m_InitialSize > m_StagingCapacity ? m_StagingCapacity : m_InitialSize;
    gGL.BindBuffer(m_Target, m_Names[i]);
    gGL.BufferData(m_Target, static_cast<GLsizeiptr>(m_Sizes[i]), m_Staging, GL_DYNAMIC_DRAW);
  }
  gGL.BindBuffer(m_Target, 0);
}

StreamingBufferRing::~StreamingBufferRing() {
  gGL.DeleteBuffers(static_cast<GLsizei>(m_Names.size()), m_Names.data());
  std::free(m_Staging);
  // Forgetting a ring that dies while locked lets the shared unlock return 0 instead of following
  // a dangling pointer.
  if (gLockedRing == this) gLockedRing = nullptr;
}

// Returns the memory to write to: staging for a rotating ring, which makes no GL call until
// Unlock, or a mapping or staging for an orphaning one. The result may be null if mapping fails,
// and a later Lock can move the staging block, so the pointer must not be kept.
void* StreamingBufferRing::Lock(size_t bytes) {
  m_Pending = bytes;
  if (m_Staging != nullptr && m_StagingCapacity < bytes) {
    // Growth keeps the old contents and rounds to 8 bytes, so a request for 8100 gives a capacity
    // of 8104.
    const size_t size = RoundUp(bytes, 8);
    uint8_t* grown = AllocAligned(size);
    std::memcpy(grown, m_Staging, m_StagingCapacity);
    std::free(m_Staging);
    m_Staging = grown;
    m_StagingCapacity = size;
  }
  if (!m_Orphan) return m_Staging;
  gGL.BindBuffer(m_Target, m_Names[0]);
  if (gGraphicsCaps.hasMapBuffer) {
    // Passing null data gives the buffer fresh storage, so mapping need not wait for draws that
    // still read the old contents.
    gGL.BufferData(m_Target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    return gGL.MapBufferOES(m_Target, GL_WRITE_ONLY_OES);
  }
  // Drops the old storage now; Unlock allocates again and uploads from staging.
  gGL.BufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
  return m_Staging;
}

// Makes the written bytes available to draws under CurrentName. Zero stands for the size given to
// Lock, so a caller that wrote nothing has to pass something else.
void StreamingBufferRing::Unlock(size_t bytes) {
  if (bytes == 0) bytes = m_Pending;
  if (m_Orphan) {
    gGL.BindBuffer(m_Target, m_Names[0]);
    if (gGraphicsCaps.hasMapBuffer)
      gGL.UnmapBufferOES(m_Target);
    else
      gGL.BufferData(m_Target, static_cast<GLsizeiptr>(bytes), m_Staging, GL_STREAM_DRAW);
    gGL.BindBuffer(m_Target, 0);
    m_Next = m_Current = 0;
  } else {
    // Fills the next buffer in turn, leaving those used by recent draws alone. With 32 buffers,
    // m_Next of 31 makes 31 current and wraps m_Next to 0.
    m_Current = m_Next;
    m_Next = (m_Next + 1) % static_cast<int>(m_Names.size());
    gGL.BindBuffer(m_Target, m_Names[m_Current]);
    // A buffer that is too small is reallocated at the new size; otherwise its storage is reused
    // and only the front is overwritten.
    if (m_Sizes[m_Current] < bytes) {
      gGL.BufferData(m_Target, static_cast<GLsizeiptr>(bytes), m_Staging, GL_DYNAMIC_DRAW);
      m_Sizes[m_Current] = bytes;
    } else {
      gGL.BufferSubData(m_Target, 0, static_cast<GLsizeiptr>(bytes), m_Staging);
    }
    gGL.BindBuffer(m_Target, 0);
  }
  m_Pending = 0;
}

// The buffer filled by the latest Unlock, valid for drawing until the ring comes round to it
// again; 0 if the index lies outside the names.
unsigned StreamingBufferRing::CurrentName() const {
  return m_Current >= 0 && m_Current < static_cast<int>(m_Names.size()) ? m_Names[m_Current] : 0;
}

// The small ring may take up to twice its next buffer's size, since Unlock can enlarge it. With
// next sizes of 8096 and 32768, 16192 is below 16384, so requests up to 16192 bytes stay small and
// larger ones go to the large ring. Once the small buffers have grown to a quarter of the large
// size, the large ring is always chosen.
StreamingBufferRing* ChooseStreamingRing(StreamingBufferRing* small, StreamingBufferRing* large,
                                         size_t bytes) {
  if (large == nullptr) return small;
  const size_t twiceSmall = 2 * small->NextStorageSize();
  if (twiceSmall < bytes || twiceSmall >= large->NextStorageSize() / 2) return large;
  return small;
}

// ---------------------------------------------------------------------------------------------
// GLES2VBO

GLES2VBO::GLES2VBO(GfxDevice& device) : m_Device(device), m_Usage(GL_STATIC_DRAW) {}

GLES2VBO::~GLES2VBO() {
  ReleaseGLObjects();
  std::free(m_Shadow);
}

// Needed whenever buffers or layout change, because a vertex array object remembers buffer names,
// offsets and stride. Each is emptied before deletion, and vertex array 0 is left bound. Empty
// caches cause no GL calls, so this also works without the extension.
void GLES2VBO::ClearVAOCaches() {
  for (auto& cache : m_VAOCaches) {
    for (auto& entry : cache) {
      gGL.BindVertexArrayOES(entry.second);
      gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
      gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
      gGL.BindVertexArrayOES(0);
      gGL.DeleteVertexArraysOES(1, &entry.second);
    }
    cache.clear();
  }
}

// Vertex array objects go before the buffers they refer to. Clearing the names makes a second call
// harmless, as GL ignores deletion of name 0; the shadow copy stays.
void GLES2VBO::ReleaseGLObjects() {
  ClearVAOCaches();
  const int n = BufferCount();
  gGL.DeleteBuffers(n, m_VertexBuffers);
  if (m_IndexBuffer != 0) gGL.DeleteBuffers(1, &m_IndexBuffer);
  m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
  m_IndexBuffer = 0;
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// A partial upload needs storage of at least m_VertexSize bytes already in place; a full one
// creates it. The buffer stays bound for the caller to unbind.
void GLES2VBO::UploadVertexBuffer(int i, bool full) {
  gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
  if (full)
    gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VertexSize), m_Shadow, m_Usage);
  else
    gGL.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_VertexSize), m_Shadow);
  RecordDeviceUploadStats(m_Device, true, static_cast<int>(m_VertexSize));
}

// Rebuilds the interleaved shadow copy and uploads it to every vertex buffer in use. For example,
// 10 vertices with a 12-byte position and a 4-byte colour have stride 16 and need 10 * 16 + 32 =
// 192 bytes, with channel offsets 32 and 44.
void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer) {
  m_Usage = m_StreamMode == 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const uint32_t mask = GetPresentChannels(buffer);
  const int stride = ::GetVertexStride(mask);
  const size_t newSize = static_cast<size_t>(stride) * buffer.vertexCount + kLeadingBytes;
  const bool sizeChanged = newSize != m_VertexSize;
  std::free(m_Shadow);
  m_Shadow = AllocAligned(newSize);
  std::memset(m_Shadow, 0, kLeadingBytes);
  InterleaveVertexData(buffer, m_Shadow + kLeadingBytes);
  m_VertexStride = stride;
  // The layout holds byte offsets cast to pointers, not addresses, so that the same values serve a
  // buffer object, a mapping or the shadow copy.
  m_Layout = VertexBufferData();
  size_t offset = kLeadingBytes;
  for (int c = 0; c < kShaderChannelCount; ++c) {
    if (!(mask & (1u << c))) continue;
    m_Layout.channels[c] = reinterpret_cast<void*>(offset);
    offset += GetVertexChannelSize(c);
  }
  m_Layout.sourceStride = stride;
  m_Layout.vertexCount = buffer.vertexCount;
  const size_t oldSize = m_VertexSize;
  m_VertexSize = newSize;

  bool full[3] = {false, false, false};
  // New names have no storage and need a full upload. Existing ones are overwritten in place if
  // the size is unchanged.
  if (m_VertexBuffers[0] == 0) {
    gGL.GenBuffers(m_StreamMode == 1 ? 3 : 1, m_VertexBuffers);
    full[0] = full[1] = full[2] = true;
  } else {
    const bool whole = sizeChanged || oldSize == 0;
    full[0] = full[1] = full[2] = whole;
    // The stream mode may have changed since the last update: leaving it drops the two extra
    // buffers, and entering it adds them, with full uploads for the new names.
    if (m_StreamMode != 1 && m_VertexBuffers[1] != 0) {
      gGL.DeleteBuffers(2, m_VertexBuffers + 1);
      m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    } else if (m_StreamMode == 1 && m_VertexBuffers[1] == 0) {
      gGL.GenBuffers(2, m_VertexBuffers + 1);
      full[1] = full[2] = true;
    }
  }
  for (int i = 0; i < BufferCount(); ++i) UploadVertexBuffer(i, full[i]);
  m_CurrentBuffer = 0;
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  // Cached vertex array objects still describe the previous offsets and stride.
  ClearVAOCaches();
}

// Keeps the caller's index pointer rather than a copy. Recreate reads through it again, so the
// memory must outlive this object's use of it.
void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer) {
  if (m_IndexBuffer == 0) gGL.GenBuffers(1, &m_IndexBuffer);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
  const size_t bytes = buffer.ByteSize();
  gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), buffer.indices,
                 GL_STATIC_DRAW);
  RecordDeviceUploadStats(m_Device, false, static_cast<int>(bytes));
  m_IndexSize = bytes;
  m_IndexCount = buffer.count;
  m_IndexData = buffer.indices;
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Draws either by replaying a vertex array object that already holds the attribute state, or by
// setting that state up, recording it on the way if a new object was made. A vertex buffer of 0
// means client memory in the shadow copy, which is not cached.
void GLES2VBO::DrawIndexed(unsigned vertexBuffer, unsigned indexBuffer, const void* indices,
                           uint32_t indexCount, bool strip, const ChannelBindings& channels,
                           uint32_t triangleCount, uint32_t vertexCount, uint32_t missing,
                           std::map<uint32_t, unsigned>* vaoCache) {
  // The mask describes vertex array 0. Drawing through another object leaves those flags alone, so
  // the saved value is put back afterwards.
  const uint32_t savedTargets = gEnabledTargets;
  // A mesh without colours leaves the colour location disabled: the draw then takes the
  // constant colour rather than the attribute's stale value.
  const bool colorsPresent = channels.sources[kVertexCompColor] == kShaderChannelColor &&
                             !(missing & kShaderChannelMaskColor);
  bool vaoBound = false;
  bool recorded = false;
  if (gGraphicsCaps.hasVertexArrayObject && vaoCache != nullptr && vertexBuffer != 0) {
    // Generated coordinates depend on device state that the cache key does not contain, so such
    // draws set up their attributes on vertex array 0.
    if (m_Device.IsPositionRequiredForTexGen() || m_Device.IsNormalRequiredForTexGen()) {
      gGL.BindVertexArrayOES(0);
    } else if (channels.standardMapping) {
      // Keyed by the channels actually fed: a draw with a missing channel records other state.
      const uint32_t key = channels.sourceMask & ~missing;
      auto it = vaoCache->find(key);
      if (it != vaoCache->end()) {
        gGL.BindVertexArrayOES(it->second);
        m_Device.SetVertexColorsPresent(colorsPresent);
        // The index buffer is bound again even on a cache hit, because the object may have been
        // recorded with a different one, as with streamed custom indices.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        vaoBound = recorded = true;
      } else {
        unsigned vao = 0;
        gGL.GenVertexArraysOES(1, &vao);
        vaoCache->emplace(key, vao);
        // A new vertex array object starts with all attributes disabled. A zero mask makes the
        // setup issue, and so record, every enable it needs.
        gEnabledTargets = 0;
        gGL.BindVertexArrayOES(vao);
        vaoBound = true;
      }
    } else {
      gGL.BindVertexArrayOES(0);
    }
  }
  if (!recorded) {
    m_Device.SetVertexColorsPresent(colorsPresent);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    void* pointers[kShaderChannelCount];
    // With a buffer bound the pointers are plain offsets from null; without one they are addresses
    // inside the shadow copy.
    const uint8_t* base = vertexBuffer != 0 ? nullptr : m_Shadow;
    for (int c = 0; c < kShaderChannelCount; ++c)
      pointers[c] = m_Layout.channels[c] != nullptr
                        ? GLVertexPointer(base, reinterpret_cast<uintptr_t>(m_Layout.channels[c]))
                        : nullptr;
    SetupVertexAttributesGLES20(m_Device, channels, pointers, m_VertexStride, missing);
  }
  m_Device.BeforeDrawCall(false);
  // The counter spans the GL call on the CPU, not the GPU's work.
  const uint64_t start = ReadSpanCounter();
  gGL.DrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, static_cast<GLsizei>(indexCount),
                   GL_UNSIGNED_SHORT, indices);
  const int64_t elapsed = SpanCounterToTicks(ReadSpanCounter() - start);
  RecordDeviceDrawStats(m_Device, static_cast<int>(triangleCount), static_cast<int>(vertexCount),
                        elapsed, TrianglesFromIndexCount(static_cast<int>(indexCount), strip));
  if (vaoBound) {
    gGL.BindVertexArrayOES(0);
    gEnabledTargets = savedTargets;
  }
}

// With an index buffer, firstIndexByte is an offset into it; otherwise it is added to the client
// index pointer. Indices are 16 bits, so starting at index 30 means passing 60. The two cases use
// separate vertex array caches.
void GLES2VBO::DrawVBO(const ChannelBindings& channels, uint32_t firstIndexByte,
                       uint32_t indexCount, bool strip, uint32_t triangleCount, uint32_t,
                       uint32_t vertexCount, uint32_t missing) {
  std::map<uint32_t, unsigned>* cache =
      m_UseVAO ? &m_VAOCaches[m_IndexBuffer != 0 ? 0 : 1] : nullptr;
  const void* indices = m_IndexBuffer != 0
                            ? reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte))
                            : static_cast<const uint8_t*>(m_IndexData) + firstIndexByte;
  if (m_IndexBuffer == 0 && m_IndexData == nullptr) return;
  DrawIndexed(m_VertexBuffers[m_CurrentBuffer], m_IndexBuffer, indices, indexCount, strip, channels,
              triangleCount, vertexCount, missing, cache);
}

// Copies the indices into shared streaming storage and draws them with this mesh's vertices. A
// returned name of 0 means client memory, so the copy's address is passed; otherwise drawing
// starts at offset 0 of that buffer.
void GLES2VBO::DrawCustomIndexed(const ChannelBindings& channels, void* indices,
                                 uint32_t indexCount, bool strip, uint32_t triangleCount, uint32_t,
                                 uint32_t, uint32_t vertexCount, uint32_t missing) {
  std::map<uint32_t, unsigned>* cache = m_UseVAO ? &m_VAOCaches[2] : nullptr;
  const size_t bytes = static_cast<size_t>(indexCount) * 2;
  void* dst = LockSharedStreamingBufferGLES20(m_Device, GL_ELEMENT_ARRAY_BUFFER, bytes);
  if (dst == nullptr) return;
  std::memcpy(dst, indices, bytes);
  const unsigned indexBuffer = UnlockSharedStreamingBufferGLES20(m_Device, bytes);
  DrawIndexed(m_VertexBuffers[m_CurrentBuffer], indexBuffer, indexBuffer != 0 ? nullptr : dst,
              indexCount, strip, channels, triangleCount, vertexCount, missing, cache);
}

bool GLES2VBO::MapVertexStream(VertexBufferData& out) {
  // A buffer with one vertex buffer object maps that one; only stream mode rotates through three,
  // so a frame writes into a buffer the GPU is not reading.
  if (m_VertexBuffers[1] != 0) m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
  // A cached vertex array object names one fixed vertex buffer and would keep drawing from it
  // after the rotation above.
  m_UseVAO = false;
  const unsigned name = m_VertexBuffers[m_CurrentBuffer];
  if (name == 0) return false;
  gGL.BindBuffer(GL_ARRAY_BUFFER, name);
  uint8_t* base;
  if (gGraphicsCaps.hasMapBuffer) {
    base = static_cast<uint8_t*>(gGL.MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    if (base == nullptr) return false;
  } else {
    if (m_Shadow == nullptr) return false;
    base = m_Shadow;
  }
  // The caller gets writable addresses, while m_Layout keeps its offsets for drawing and for the
  // next map.
  out = m_Layout;
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (m_Layout.channels[c] != nullptr)
      out.channels[c] = GLVertexPointer(base, reinterpret_cast<uintptr_t>(m_Layout.channels[c]));
  // Writes through a mapping bypass the shadow copy, which would then be out of date. Without
  // mapping the shadow is the memory being written, so it must stay.
  if (gGraphicsCaps.hasMapBuffer) {
    std::free(m_Shadow);
    m_Shadow = nullptr;
  }
  m_IsMapped = true;
  return true;
}

// Must follow a successful map with m_CurrentBuffer unchanged, so that the same buffer is
// unmapped. Without mapping support the whole shadow copy is uploaded here.
void GLES2VBO::UnmapVertexStream() {
  m_IsMapped = false;
  const unsigned name = m_VertexBuffers[m_CurrentBuffer];
  if (name != 0) {
    gGL.BindBuffer(GL_ARRAY_BUFFER, name);
    if (gGraphicsCaps.hasMapBuffer)
      gGL.UnmapBufferOES(GL_ARRAY_BUFFER);
    else
      gGL.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_VertexSize), m_Shadow);
  }
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLES2VBO::IsVertexBufferLost() const { return m_VertexBuffers[m_CurrentBuffer] == 0; }

int GLES2VBO::GetRuntimeMemorySize() const { return static_cast<int>(m_IndexSize + m_VertexSize); }

void GLES2VBO::Recreate() {
  if (m_VertexSize > 0) {
    // The old names are dead but still tell whether three buffers were in use, so they are read
    // before GenBuffers overwrites them.
    const int n = m_VertexBuffers[1] != 0 ? 3 : 1;
    gGL.GenBuffers(n, m_VertexBuffers);
    // Without a shadow copy (mapping freed it) the buffers get storage but no contents; the
    // next map or update fills them.
    for (int i = 0; i < n; ++i) {
      gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
      gGL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_VertexSize), m_Shadow, m_Usage);
      RecordDeviceUploadStats(m_Device, true, static_cast<int>(m_VertexSize));
    }
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  }
  if (m_IndexSize > 0) {
    gGL.GenBuffers(1, &m_IndexBuffer);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_IndexSize), m_IndexData,
                   GL_STATIC_DRAW);
    RecordDeviceUploadStats(m_Device, false, static_cast<int>(m_IndexSize));
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  // The old vertex array names died with the context.
  for (auto& cache : m_VAOCaches) cache.clear();
}

// ---------------------------------------------------------------------------------------------
// DynamicGLES2VBO

DynamicGLES2VBO::DynamicGLES2VBO(GfxDevice& device)
    : m_Device(device), m_ClientMode(gGraphicsCaps.bufferUploadWorkaround) {
  // Chooses one of three storage schemes: plain client memory, one orphaning buffer per kind on
  // PowerVR, or rotating rings in a small and a large size. Later code tells them apart by
  // m_ClientMode and by which ring pointers are null.
  if (m_ClientMode) {
    GrowClientBlock(true, 8096);
    GrowClientBlock(false, 4096);
  } else if (gGraphicsCaps.isPowerVR) {
    m_VertexRings[0] = new StreamingBufferRing(GL_ARRAY_BUFFER, 0x8000, 1, true);
    m_IndexRings[0] = new StreamingBufferRing(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
  } else {
    m_VertexRings[0] = new StreamingBufferRing(GL_ARRAY_BUFFER, 8096, 32, false);
    m_VertexRings[1] = new StreamingBufferRing(GL_ARRAY_BUFFER, 0x8000, 32, false);
    m_IndexRings[0] = new StreamingBufferRing(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    m_IndexRings[1] = new StreamingBufferRing(GL_ELEMENT_ARRAY_BUFFER, 0x4000, 32, false);
  }
}

DynamicGLES2VBO::~DynamicGLES2VBO() {
  std::free(m_ClientBlocks[0]);
  std::free(m_ClientBlocks[1]);
  for (StreamingBufferRing* r :
       {m_VertexRings[0], m_VertexRings[1], m_IndexRings[0], m_IndexRings[1]})
    delete r;
  if (m_QuadIndexBuffer != 0) gGL.DeleteBuffers(1, &m_QuadIndexBuffer);
}

StreamingBufferRing* DynamicGLES2VBO::GetRing(bool vertices, bool large) const {
  return vertices ? m_VertexRings[large ? 1 : 0] : m_IndexRings[large ? 1 : 0];
}

// Gives null when no rings exist, as in client mode, so callers check that mode first. Where only
// one ring exists, it is used for any size.
StreamingBufferRing* DynamicGLES2VBO::ChooseRing(unsigned target, size_t bytes) {
  StreamingBufferRing* const* rings = target == GL_ARRAY_BUFFER ? m_VertexRings : m_IndexRings;
  return rings[0] != nullptr ? ChooseStreamingRing(rings[0], rings[1], bytes) : nullptr;
}

// Unlike a ring's staging memory, a block that grows loses its contents, and earlier pointers to
// it become invalid. It never shrinks.
void* DynamicGLES2VBO::GrowClientBlock(bool vertices, size_t bytes) {
  const int i = vertices ? 0 : 1;
  if (m_ClientCapacity[i] < bytes || m_ClientBlocks[i] == nullptr) {
    std::free(m_ClientBlocks[i]);
    m_ClientBlocks[i] = AllocAligned(bytes);
    m_ClientCapacity[i] = bytes;
  }
  return m_ClientBlocks[i];
}

// Hands out memory for a chunk's vertices and, in the indexed modes, its indices. False means a
// buffer could not be mapped. In the other modes outIndices is left untouched.
bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices,
                               DynamicVBORenderMode mode, void** outVertices, void** outIndices) {
  BeginChunk(channelMask, mode);
  // Clearing both keeps ReleaseChunk and DrawChunk from using a ring that belonged to an earlier
  // chunk.
  m_CurrVertexRing = m_CurrIndexRing = nullptr;
  // BeginChunk must have run, as the stride is read here. Zero vertices count as 8, and 100
  // vertices of 24 bytes, 2400 in all, are rounded up to 3072.
  const size_t vertexBytes =
      RoundUp(static_cast<size_t>(maxVertices != 0 ? maxVertices : 8) * m_LastChunkStride, 1024);
  if (m_ClientMode) {
    *outVertices = GrowClientBlock(true, vertexBytes);
  } else {
    m_CurrVertexRing = ChooseRing(GL_ARRAY_BUFFER, vertexBytes);
    *outVertices = m_CurrVertexRing->Lock(vertexBytes);
    if (*outVertices == nullptr) return false;
  }
  if (maxIndices != 0 && (mode == kDrawIndexedTriangles || mode == kDrawIndexedTriangleStrip)) {
    const size_t indexBytes = RoundUp(static_cast<size_t>(maxIndices) * 2, 1024);
    if (m_ClientMode) {
      *outIndices = GrowClientBlock(false, indexBytes);
    } else {
      m_CurrIndexRing = ChooseRing(GL_ELEMENT_ARRAY_BUFFER, indexBytes);
      *outIndices = m_CurrIndexRing->Lock(indexBytes);
      if (*outIndices == nullptr) return false;
    }
  }
  return true;
}

// The rings are unlocked even if there is nothing to draw, because they may be mapped. Channel
// pointers are then laid out from null as buffer offsets, or from the client block.
void DynamicGLES2VBO::ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) {
  const bool draws = EndChunk(verticesWritten, indicesWritten);
  if (!m_ClientMode) {
    // Zero bytes would mean "the pending size": a chunk that wrote nothing uploads nothing.
    if (m_CurrVertexRing != nullptr)
      m_CurrVertexRing->Unlock(verticesWritten != 0 ? verticesWritten * m_LastChunkStride : 1);
    if (m_CurrIndexRing != nullptr)
      m_CurrIndexRing->Unlock(indicesWritten != 0 ? indicesWritten * 2 : 1);
  }
  if (draws) LayOutChunkChannels(m_ClientMode ? m_ClientBlocks[0] : nullptr);
}

void DynamicGLES2VBO::DrawChunk(const ChannelBindings& channels, uint32_t triangleCount) {
  if (m_LastChunkShaderChannelMask == 0) return;
  const unsigned vertexBuffer = m_ClientMode ? 0 : m_CurrVertexRing->CurrentName();
  unsigned indexBuffer = 0;
  const void* indices = nullptr;
  // Quads share one static index list, built on first use. Its 16380 quads cover 65520 vertices,
  // which 16-bit indices can still address. The CPU copy is kept so that the buffer can be filled
  // again after a context loss.
  if (m_RenderMode == kDrawQuads) {
    if (m_QuadIndices.empty()) {
      m_QuadIndices.resize(16380 * 6);
      FillQuadIndices(m_QuadIndices.data(), 16380);
    }
    if (m_QuadIndexBuffer == 0) {
      gGL.GenBuffers(1, &m_QuadIndexBuffer);
      gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
      gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_QuadIndices.size() * 2),
                     m_QuadIndices.data(), GL_STATIC_DRAW);
    }
    indexBuffer = m_QuadIndexBuffer;
  } else if (m_CurrIndexRing != nullptr) {
    indexBuffer = m_CurrIndexRing->CurrentName();
  } else {
    indices = m_ClientBlocks[1];
  }
  // Must precede the attribute setup, since VertexAttribPointer captures the buffer bound at that
  // moment.
  gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  // As for a mesh's own buffer: colours the pass does not bind leave the colour location off,
  // so the draw takes the constant colour rather than the attribute's default (opaque black).
  m_Device.SetVertexColorsPresent((m_LastChunkShaderChannelMask & kShaderChannelMaskColor) != 0 &&
                                  channels.sources[kVertexCompColor] == kShaderChannelColor);
  m_Device.BeforeDrawCall(false);
  // The last argument names the channels the pass wants but this chunk did not supply, so that
  // their attributes are switched off.
  SetupVertexAttributesGLES20(m_Device, channels, m_ChannelPointers,
                              static_cast<int>(m_LastChunkStride),
                              channels.sourceMask & ~m_LastChunkShaderChannelMask);
  const uint64_t start = ReadSpanCounter();
  const GLsizei vertices = static_cast<GLsizei>(m_LastChunkVertices);
  const GLsizei indexCount = static_cast<GLsizei>(m_LastChunkIndices);
  switch (m_RenderMode) {
    case kDrawIndexedTriangles:
      gGL.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
      break;
    case kDrawTriangleStrip:
      gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
      break;
    case kDrawQuads:
      // Six indices for every four vertices: 8 vertices give 8 / 2 * 3 = 12. The count must stay
      // within the 65520 vertices the shared list covers.
      gGL.DrawElements(GL_TRIANGLES, vertices / 2 * 3, GL_UNSIGNED_SHORT, nullptr);
      break;
    case kDrawIndexedTriangleStrip:
      gGL.DrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices);
      break;
  }
  RecordDeviceDrawStats(m_Device, static_cast<int>(triangleCount), vertices,
                        SpanCounterToTicks(ReadSpanCounter() - start), -1);
  // With a buffer left bound, a later draw from client memory would have its addresses read as
  // offsets.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::Recreate() {
  // A zero name makes DrawChunk create and fill the quad buffer again when next needed.
  m_QuadIndexBuffer = 0;
  for (StreamingBufferRing* r :
       {m_VertexRings[0], m_VertexRings[1], m_IndexRings[0], m_IndexRings[1]})
    if (r != nullptr) r->Recreate();
}

// ---------------------------------------------------------------------------------------------
// Shared streaming

void* LockSharedStreamingBufferGLES20(GfxDevice& device, unsigned target, size_t bytes) {
  // Borrows the dynamic buffer's own storage, so it must not be used while a chunk is open or
  // released but not yet drawn: it could overwrite the chunk's data or move CurrentName on to
  // another buffer.
  DynamicGLES2VBO& vbo = static_cast<DynamicGLES2VBO&>(device.GetDynamicVBO());
  if (vbo.IsClientMode()) return vbo.GrowClientBlock(target == GL_ARRAY_BUFFER, bytes);
  gLockedRing = vbo.ChooseRing(target, bytes);
  return gLockedRing->Lock(bytes);
}

// Returns the buffer to draw from, or 0 in client mode, where the caller uses the pointer from the
// lock. Clearing gLockedRing makes a repeated unlock return 0.
unsigned UnlockSharedStreamingBufferGLES20(GfxDevice& device, size_t bytes) {
  DynamicGLES2VBO& vbo = static_cast<DynamicGLES2VBO&>(device.GetDynamicVBO());
  if (vbo.IsClientMode() || gLockedRing == nullptr) return 0;
  gLockedRing->Unlock(bytes);
  const unsigned name = gLockedRing->CurrentName();
  gLockedRing = nullptr;
  return name;
}
