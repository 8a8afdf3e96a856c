/*
 * Holds the geometry of a mesh and keeps its device buffer, collision data, skin caches and users
 * in step with it. MarkChanged records an edit in the vertex and index dirty flags, drops what
 * depends on positions or indices and notifies the users; AcquireDeviceBuffer later uploads
 * according to those flags and clears them. Transfer reads and writes either the raw streams or
 * the packed form, and after reading, ValidateLoadedData empties a mesh whose ranges or indices do
 * not fit. m_ColorsInDeviceOrder tells which byte order the vertex colours are in at the moment
 * and has to travel with the colour data.
 */
#include "mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "geometry/TriangleStripifier.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VBO.h"
#include "math/ColorRGBA.h"
#include "math/Matrix3x3f.h"
#include "mesh/CompressedMesh.h"
#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(Mesh, false)

namespace {

MeshCollisionDataFactory g_CollisionDataFactory = nullptr;
Mesh::DrawOnceUserHook g_DrawOnceBoundsChanged = nullptr;
Mesh::DrawOnceUserHook g_DrawOnceMeshDeleted = nullptr;

// The device's colour byte order: red and blue exchanged. The pair is its own inverse.
void SwapRedBlue(StrideIterator<ColorRGBA32> it, UInt32 count) {
  for (UInt32 i = 0; i < count; ++i, ++it) std::swap(it->r, it->b);
}

}  // namespace

// The factory is asked once, in the constructor, so meshes created before it is set have no
// collision data; hence the null checks wherever m_CollisionData is used.
void SetMeshCollisionDataFactory(MeshCollisionDataFactory factory) {
  g_CollisionDataFactory = factory;
}

// The hooks are shared by all meshes, and passing null turns one off. The bounds hook receives the
// mesh, the deletion hook a null pointer in its place.
void Mesh::SetDrawOnceUserHooks(DrawOnceUserHook boundsChanged, DrawOnceUserHook meshDeleted) {
  g_DrawOnceBoundsChanged = boundsChanged;
  g_DrawOnceMeshDeleted = meshDeleted;
}

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {
  // A mesh starts with one empty submesh, and ValidateLoadedData restores one if a loaded list is
  // empty.
  m_SubMeshes.emplace_back();
  if (g_CollisionDataFactory != nullptr) m_CollisionData = g_CollisionDataFactory(*this);
}

Mesh::~Mesh() {
  // The fence comes first, before anything is torn down, and the users are told while the mesh
  // data still exists. The collision data belongs to the mesh and is freed here.
  WaitOnPendingFence();
  SendToUsers(kOnDidModifyMeshDelete);
  for (SafeIterator<List<Object>> it(m_DrawOnceUsers); it.Next();)
    if (g_DrawOnceMeshDeleted != nullptr && (*it).GetData() != nullptr)
      g_DrawOnceMeshDeleted(*(*it).GetData(), nullptr);
  ReleaseDeviceBuffer();
  m_Users.clear();
  m_DrawOnceUsers.clear();
  delete m_CollisionData;
}

void Mesh::Reset() { Super::Reset(); }

// Counts the vertex, index and skin data held in main memory; bind poses, the skin caches and the
// device buffer are not added.
int Mesh::GetRuntimeMemorySize() const {
  return Super::GetRuntimeMemorySize() + static_cast<int>(m_VertexData.GetDataSize()) +
         static_cast<int>(m_IndexBuffer.size()) +
         static_cast<int>(m_Skin.size() * sizeof(BoneInfluence));
}

void Mesh::ReleaseDeviceBuffer() {
  if (m_DeviceBuffer != nullptr && IsGfxDevice()) GetGfxDevice().DeleteVBO(m_DeviceBuffer);
  // Forgotten even when there is no device left to delete it. A second call then does nothing, and
  // the zeroed channel mask makes the next request with any channel send the vertices again.
  m_DeviceBuffer = nullptr;
  m_DeviceBufferChannels = 0;
  m_DeviceBufferMissing = 0;
}

void Mesh::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  if (m_DeviceBuffer == nullptr && IsGfxDevice()) m_DeviceBuffer = GetGfxDevice().CreateVBO();
  // The one-bone, two-bone and bounds caches are recognised as current by their size alone, so a
  // reload with equal counts would go unnoticed without this.
  ClearSkinCaches();
  if (m_CollisionData != nullptr) m_CollisionData->AwakeFromLoad(*this, mode);
  UInt32 missing = 0;
  AcquireDeviceBuffer(GetAvailableChannels(), &missing);
}

void Mesh::AwakeFromLoadThreaded(int mode) {
  Super::AwakeFromLoadThreaded(mode);
  // The mask 6 tests the bits of value 2 and 4, and either one is enough: flags of 5 start the
  // cooking, flags of 1 do not.
  if (m_CollisionData != nullptr && (m_MeshUsageFlags & 6) != 0)
    m_CollisionData->CookOnLoadingThread(*this, m_MeshUsageFlags);
}

// ---------------------------------------------------------------------------------------------
// Stored form

template <class TransferFunction>
void Mesh::TransferStreams(TransferFunction& transfer, bool own) {
  // With own false, empty locals take the place of the raw streams. A writer then stores no second
  // copy next to the packed one, and a reader walks the same fields without touching the mesh's
  // members. Bind poses go through the mesh either way.
  IndexContainer indices;
  BoneInfluenceContainer skin;
  VertexData vertices;
  transfer.Transfer(own ? m_IndexBuffer : indices, "m_IndexBuffer", kHideInEditorMask);
  transfer.Transfer(own ? m_Skin : skin, "m_Skin", kHideInEditorMask);
  transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
  transfer.Transfer(own ? m_VertexData : vertices, "m_VertexData", kHideInEditorMask);
}

// The three branches must pass the same fields in the same order, since the reader has to find
// what the writer stored. An uncompressed mesh still writes an empty CompressedMesh for that
// reason.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer) {
  // Colours must be in stored order before they are written. When reading, this also resets the
  // flag, so the incoming colours are not mistaken for exchanged ones.
  ConvertColorsToStoredOrder();
  Super::Transfer(transfer);
  transfer.SetVersion(6);
  transfer.Transfer(m_SubMeshes, "m_SubMeshes", kHideInEditorMask);
  transfer.Transfer(m_MeshCompression, "m_MeshCompression", kHideInEditorMask);
  transfer.Align();
  if constexpr (TransferFunction::IsReading()) {
    // m_MeshCompression was read just above, so it can already choose between the raw and the
    // packed form.
    TransferStreams(transfer, m_MeshCompression == 0);
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    bool valid = m_VertexData.WasLoadValid();
    // Must follow TransferStreams, which has read the bind poses: Decompress replaces them only if
    // the packed form holds its own.
    if (m_MeshCompression != 0) valid = compressed.Decompress(*this);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
    if (!valid) {
      LogError("Mesh data is damaged and was not loaded.", GetInstanceID());
      Clear();
      m_BindPose.clear();
    }
    // Also runs after a failed load, on the emptied mesh, and gives it back a submesh if the list
    // has none.
    ValidateLoadedData();
    m_VertexDataChanged = true;
    m_IndexDataChanged = true;
  } else if constexpr (TransferFunction::IsWriting()) {
    TransferStreams(transfer, m_MeshCompression == 0);
    CompressedMesh compressed;
    if (m_MeshCompression != 0) compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
  } else {
    TransferStreams(transfer, true);
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", kHideInEditorMask);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kHideInEditorMask);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kHideInEditorMask);
  }
}

void RegisterMeshTransferFunctions() { RegisterObjectTransferFunctions<Mesh>(); }

// Stops at the first problem and reports just that one. Either the whole mesh passes or it is
// emptied, bind poses and bounds included; no part of a damaged mesh is kept.
void Mesh::ValidateLoadedData() {
  const UInt32 vertexCount = GetVertexCount();
  const char* problem = nullptr;
  if (m_IndexBuffer.size() % 2 != 0) problem = "its index buffer has an odd byte count";
  if (problem == nullptr && m_SubMeshes.empty()) m_SubMeshes.emplace_back();
  for (const SubMesh& s : m_SubMeshes) {
    if (problem != nullptr) break;
    // Worked out in 64 bits: with firstByte 4 and indexCount 2^31, a 32-bit sum would wrap to 4
    // and pass, whereas here it is 4294967300 and is refused. The vertex range of a submesh
    // without indices is not looked at.
    const uint64_t end = static_cast<uint64_t>(s.firstByte) + 2ull * s.indexCount;
    if (s.firstByte % 2 != 0 || end > m_IndexBuffer.size())
      problem = "a submesh reaches past its index buffer";
    else if (s.indexCount != 0 &&
             static_cast<uint64_t>(s.firstVertex) + s.vertexCount > vertexCount)
      problem = "a submesh's vertex range reaches past its vertices";
  }
  if (problem == nullptr) {
    const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
    const size_t count = m_IndexBuffer.size() / 2;
    // Covers the whole buffer, including indices that no submesh uses, because the whole buffer is
    // handed to the device.
    for (size_t i = 0; i < count; ++i) {
      UInt16 index;
      std::memcpy(&index, indices + i, 2);
      if (index >= vertexCount) {
        problem = "an index refers to a vertex it does not have";
        break;
      }
    }
  }
  if (problem == nullptr && !m_Skin.empty()) {
    if (m_Skin.size() != vertexCount) {
      problem = "its bone weights do not match its vertices";
    } else {
      // Checks all four slots, even those without weight. The upper end is not tested here:
      // GetMaxBoneIndex reports it for comparison with a bone count, and GetBoneBounds skips what
      // lies past the bind poses.
      for (const BoneInfluence& b : m_Skin)
        if (b.boneIndex[0] < 0 || b.boneIndex[1] < 0 || b.boneIndex[2] < 0 || b.boneIndex[3] < 0) {
          problem = "a bone index is negative";
          break;
        }
    }
  }
  if (problem == nullptr) return;
  LogError(
      std::string("Mesh '") + GetName() + "' is damaged (" + problem + ") and was loaded empty.",
      GetInstanceID());
  Clear();
  m_BindPose.clear();
  m_LocalAABB = AABB::kZero;
}

// ---------------------------------------------------------------------------------------------
// Colour order

void Mesh::ConvertColorsToStoredOrder() {
  // The exchange undoes itself when run twice, so the flag must change together with the bytes,
  // here and in ConvertColorsToDeviceOrder.
  if (!m_ColorsInDeviceOrder) return;
  SwapRedBlue(GetChannelBegin<ColorRGBA32>(kVertexChannelColor), GetVertexCount());
  m_ColorsInDeviceOrder = false;
}

void Mesh::ConvertColorsToDeviceOrder() {
  if (m_ColorsInDeviceOrder || !gGraphicsCaps.needsDeviceOrderVertexColors) return;
  // Without colours the flag stays false, so a colour channel added later is still converted.
  if (!IsAvailable(kVertexChannelColor)) return;
  SwapRedBlue(GetChannelBegin<ColorRGBA32>(kVertexChannelColor), GetVertexCount());
  m_ColorsInDeviceOrder = true;
}

// ---------------------------------------------------------------------------------------------
// Device buffer

void Mesh::EnsureChannelsForSkinning(UInt32 mask) {
  // Only colours and a second UV set are made up when the mesh lacks them. Other absent channels
  // are left for FillVertexBufferData to report.
  const UInt32 wantedDefaults = mask & (kColorMask | kUV2Mask) & ~GetAvailableChannels();
  if (wantedDefaults != 0 && GetVertexCount() != 0) {
    SetChannels(GetAvailableChannels() | wantedDefaults);
    InitChannelsToDefault(0, GetVertexCount(), wantedDefaults);
  }
  // Comes last so that a colour channel added just above is put into device order too.
  ConvertColorsToDeviceOrder();
}

// The result points into the mesh's own vertex memory instead of copying it, so it has to be used
// before the vertices are resized or replaced. Bits are only added to missing; the caller must set
// it to zero first.
void Mesh::FillVertexBufferData(UInt32 mask, VertexBufferData& out, UInt32* missing) {
  EnsureChannelsForSkinning(mask);
  // The device buffers read every channel with one stride: lay a multi-stream mesh out
  // interleaved first (the values stay).
  if (m_VertexData.GetInterleavedStride() == 0 && GetVertexCount() != 0)
    m_VertexData.Resize(GetVertexCount(), GetAvailableChannels(), GetDefaultStreamLayout());
  out = VertexBufferData();
  const UInt32 available = GetAvailableChannels();
  // Taken only now, since adding channels or laying them out anew can move the vertex memory.
  UInt8* base = m_VertexData.GetDataPtr();
  for (int j = 0; j < kVertexChannelCount; ++j) {
    if (!(mask >> j & 1u)) continue;
    const ChannelInfo& c = m_VertexData.GetChannel(j);
    if ((available >> j & 1u) && c.IsValid() && base != nullptr) {
      out.channels[j] = base + c.offset;
      out.channelStrides[j] = c.stride;
    } else if (missing != nullptr) {
      *missing |= 1u << j;
    }
  }
  out.sourceStride = static_cast<int>(m_VertexData.GetInterleavedStride());
  for (int i = 0; i < kVertexStreamCount; ++i) {
    const StreamInfo& s = m_VertexData.GetStream(i);
    out.streams[i].channelMask = s.channelMask;
    out.streams[i].offset = s.offset;
    out.streams[i].stride = static_cast<uint8_t>(s.stride);
    out.streams[i].align = static_cast<uint8_t>(s.align);
  }
  out.vertexCount = static_cast<int>(GetVertexCount());
}

// Returns null when the mesh has no indices or no buffer can be made. The mesh keeps ownership of
// the buffer it returns.
VBO* Mesh::AcquireDeviceBuffer(UInt32 requested, UInt32* missing) {
  if (m_IndexBuffer.empty()) return nullptr;
  if (m_DeviceBuffer == nullptr) {
    if (!IsGfxDevice()) return nullptr;
    m_DeviceBuffer = GetGfxDevice().CreateVBO();
    if (m_DeviceBuffer == nullptr) return nullptr;
  }
  // Requests add up. If the buffer holds channels 0011 and 0100 is asked for, it is filled with
  // 0111, and later requests for either set need no upload. Callers that alternate between channel
  // sets therefore do not force one each time.
  const UInt32 wanted = requested | m_DeviceBufferChannels;
  if (!m_VertexDataChanged && !m_IndexDataChanged && wanted == m_DeviceBufferChannels &&
      !m_DeviceBuffer->IsVertexBufferLost()) {
    // Nothing was refilled, so the answer comes from the last fill, cut down to the channels this
    // caller asked for.
    if (missing != nullptr) *missing = m_DeviceBufferMissing & requested;
    return m_DeviceBuffer;
  }
  VertexBufferData vertices;
  UInt32 lacking = 0;
  FillVertexBufferData(wanted, vertices, &lacking);
  if (m_VertexDataChanged || wanted != m_DeviceBufferChannels)
    m_DeviceBuffer->UpdateVertexData(vertices);
  if (m_IndexDataChanged) {
    IndexBufferData indices;
    indices.indices = m_IndexBuffer.data();
    indices.count = static_cast<int>(m_IndexBuffer.size() / 2);
    m_DeviceBuffer->UpdateIndexData(indices);
  }
  m_DeviceBufferChannels = wanted;
  m_VertexDataChanged = false;
  m_IndexDataChanged = false;
  m_DeviceBufferMissing = lacking;
  if (missing != nullptr) *missing = lacking & requested;
  return m_DeviceBuffer;
}

// Sends vertices and indices every time and leaves the dirty flags and the channel record alone,
// because those describe the mesh's own buffer and not the caller's.
bool Mesh::UploadTo(VBO& vbo, UInt32 mask, UInt32* missing) {
  if (m_IndexBuffer.empty()) return false;
  VertexBufferData vertices;
  UInt32 lacking = 0;
  FillVertexBufferData(mask, vertices, &lacking);
  vbo.UpdateVertexData(vertices);
  IndexBufferData indices;
  indices.indices = m_IndexBuffer.data();
  indices.count = static_cast<int>(m_IndexBuffer.size() / 2);
  vbo.UpdateIndexData(indices);
  if (missing != nullptr) *missing = lacking;
  return true;
}

VBO* Mesh::GetVBOForChannels(uint32_t channelMask, uint32_t* availableChannels) {
  UInt32 missing = 0;
  VBO* vbo = AcquireDeviceBuffer(channelMask, &missing);
  // Meaningful only with a non-null result: when no buffer could be had, missing is still 0 and
  // the whole requested mask comes back.
  if (availableChannels != nullptr) *availableChannels = channelMask & ~missing;
  return vbo;
}

// The reference is to one member that the next call overwrites, so callers must copy what they
// keep, and two threads must not call this on the same mesh at once. The index is not checked.
const SubsetDrawableMesh::SubMesh& Mesh::GetSubMesh(int index) const {
  const ::SubMesh& s = m_SubMeshes[static_cast<size_t>(index)];
  m_DrawSubMesh.firstIndexByte = s.firstByte;
  m_DrawSubMesh.indexCount = s.indexCount;
  m_DrawSubMesh.strip = s.isTriStrip != 0;
  m_DrawSubMesh.triangleCount = s.triangleCount;
  m_DrawSubMesh.firstVertex = s.firstVertex;
  m_DrawSubMesh.vertexCount = s.vertexCount;
  return m_DrawSubMesh;
}

// ---------------------------------------------------------------------------------------------
// Notification

void Mesh::SendToUsers(const MessageIdentifier& message) {
  for (SafeIterator<List<Object>> it(m_Users); it.Next();) {
    Object* user = (*it).GetData();
    if (user == nullptr) continue;
    // Made anew for each user, so nothing that one handler leaves in it reaches the next.
    MessageData data;
    SendMessageToObject(*user, message, data);
  }
}

void Mesh::MarkCollisionDataDirty() {
  m_CollisionDataDirty = true;
  if (m_CollisionData != nullptr) m_CollisionData->MarkDirty();
}

// Changing only colours sets the vertex flag but keeps collision data and bone bounds; changing
// positions or indices drops both. The message goes out last, when the flags are set, so a user
// that asks for the device buffer in its handler gets the new data.
void Mesh::MarkChanged(UInt32 channels, bool indicesChanged) {
  if (channels != 0) m_VertexDataChanged = true;
  if (indicesChanged) m_IndexDataChanged = true;
  if ((channels & kPositionMask) != 0 || indicesChanged) {
    MarkCollisionDataDirty();
    m_BoneBoundsCache.clear();
  }
  SendToUsers(kOnDidModifyMesh);
}

void Mesh::NotifyBoundsChanged() {
  SendToUsers(kOnDidModifyMeshBounds);
  if (g_DrawOnceBoundsChanged == nullptr) return;
  for (SafeIterator<List<Object>> it(m_DrawOnceUsers); it.Next();)
    if ((*it).GetData() != nullptr) g_DrawOnceBoundsChanged(*(*it).GetData(), this);
}

void Mesh::SetBounds(const AABB& bounds) {
  m_LocalAABB = bounds;
  NotifyBoundsChanged();
}

void Mesh::SetSubMeshBounds(int subMesh, const AABB& bounds) {
  // An unknown submesh is ignored without a message; the sign is tested before the cast would turn
  // −1 into a huge number.
  if (subMesh < 0 || static_cast<size_t>(subMesh) >= m_SubMeshes.size()) return;
  m_SubMeshes[static_cast<size_t>(subMesh)].localAABB = bounds;
  NotifyBoundsChanged();
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, int count) {
  // A negative count counts as 0 and empties the poses, where it would otherwise form a reversed
  // range.
  m_BindPose.assign(poses, poses + std::max(count, 0));
}

void Mesh::WaitOnPendingFence() {
  // Each fence is waited for once. The flag is cleared even without a device, so later calls
  // return at once.
  if (!m_HasPendingFence) return;
  if (IsGfxDevice()) GetGfxDevice().WaitForFenceToken(m_PendingFence);
  m_HasPendingFence = false;
}

// ---------------------------------------------------------------------------------------------
// Skinning support

void Mesh::ClearSkinCaches() {
  m_BoneBoundsCache.clear();
  m_TwoBoneSkinCache.clear();
  m_OneBoneSkinCache.clear();
  m_MaxBoneIndexCache = -1;
}

// The element type behind the pointer depends on bonesPerVertex: BoneInfluence for 4,
// BoneInfluence2 for 2, a bare bone index for 1. Any other number, or a mesh without skin, gives
// null. The pointer holds until the skin or its caches change.
const void* Mesh::GetSkinForSkinning(int bonesPerVertex) {
  if (m_Skin.empty()) return nullptr;
  if (bonesPerVertex == 4) return m_Skin.data();
  if (bonesPerVertex == 1) {
    if (m_OneBoneSkinCache.size() != m_Skin.size()) {
      m_OneBoneSkinCache.resize(m_Skin.size());
      for (size_t i = 0; i < m_Skin.size(); ++i) m_OneBoneSkinCache[i] = m_Skin[i].boneIndex[0];
    }
    return m_OneBoneSkinCache.data();
  }
  if (bonesPerVertex == 2) {
    if (m_TwoBoneSkinCache.size() != m_Skin.size()) {
      m_TwoBoneSkinCache.resize(m_Skin.size());
      for (size_t i = 0; i < m_Skin.size(); ++i) {
        const BoneInfluence& b = m_Skin[i];
        BoneInfluence2& o = m_TwoBoneSkinCache[i];
        // The first two slots are kept without looking for the largest weights, then scaled to add
        // up to 1: 0.5, 0.3, 0.2 becomes 0.625 and 0.375.
        const float sum = b.weight[0] + b.weight[1];
        // Two zero weights would divide by zero: the vertex follows its first bone.
        o.weight[0] = sum > 0.0f ? b.weight[0] / sum : 1.0f;
        o.weight[1] = sum > 0.0f ? b.weight[1] / sum : 0.0f;
        o.boneIndex[0] = b.boneIndex[0];
        o.boneIndex[1] = b.boneIndex[1];
      }
    }
    return m_TwoBoneSkinCache.data();
  }
  return nullptr;
}

// Slots with zero weight count as well. Without a skin the result is 0, the same as for a skin
// that uses only bone 0.
int Mesh::GetMaxBoneIndex() {
  if (m_MaxBoneIndexCache == -1) {
    // A negative index (script-set weights) counts as past every bone count, so every check
    // against the bone count refuses the mesh instead of letting the index reach the matrices.
    int largest = 0;
    for (const BoneInfluence& b : m_Skin)
      for (int k = 0; k < 4; ++k) {
        const int index = static_cast<int>(b.boneIndex[k]);
        largest = std::max(largest, index < 0 ? std::numeric_limits<int>::max() : index);
      }
    m_MaxBoneIndexCache = largest;
  }
  return m_MaxBoneIndexCache;
}

const BoneBoundsContainer& Mesh::GetBoneBounds() {
  if (m_BoneBoundsCache.size() == m_BindPose.size()) return m_BoneBoundsCache;
  const float inf = std::numeric_limits<float>::infinity();
  // Each box starts inside out, so the first point added sets both corners. A bone that moves no
  // vertex keeps this inverted box, and callers have to expect it.
  m_BoneBoundsCache.assign(m_BindPose.size(),
                           MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)));
  StrideIterator<Vector3f> position = GetVertexBegin();
  if (position.IsNull() || m_Skin.size() != GetVertexCount()) return m_BoneBoundsCache;
  const size_t bones = m_BindPose.size();
  for (UInt32 v = 0; v < GetVertexCount(); ++v, ++position) {
    const BoneInfluence& b = m_Skin[v];
    for (int k = 0; k < 4; ++k) {
      const int bone = b.boneIndex[k];
      // Written as a negated comparison so that a NaN weight is skipped too. The range test keeps
      // a bone index past the bind poses from reading beyond them.
      if (!(b.weight[k] > 0.0f) || bone < 0 || static_cast<size_t>(bone) >= bones) continue;
      m_BoneBoundsCache[static_cast<size_t>(bone)].Encapsulate(
          m_BindPose[static_cast<size_t>(bone)].MultiplyPoint3(*position));
    }
  }
  return m_BoneBoundsCache;
}

// ---------------------------------------------------------------------------------------------
// Triangles

const UInt16* Mesh::GetSubMeshIndices(int subMesh) const {
  // Does not check subMesh; callers must. The pointer goes into the index buffer and is void once
  // that is resized.
  const SubMesh& s = m_SubMeshes[static_cast<size_t>(subMesh)];
  return reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + s.firstByte);
}

UInt32 Mesh::GetTotalIndexCount() const {
  UInt32 total = 0;
  for (const SubMesh& s : m_SubMeshes) total += s.indexCount;
  return total;
}

// Appends to out without clearing it, which lets GetTriangles collect all submeshes in one array.
// An empty submesh is a success that adds nothing.
bool Mesh::GetSubMeshTriangles(TriangleIndices& out, int subMesh) const {
  if (subMesh < 0 || static_cast<size_t>(subMesh) >= m_SubMeshes.size()) {
    LogError("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
    return false;
  }
  const SubMesh& s = m_SubMeshes[static_cast<size_t>(subMesh)];
  if (s.indexCount == 0) return true;
  const UInt16* indices = GetSubMeshIndices(subMesh);
  if (s.isTriStrip) {
    AppendDestripifiedIndices(indices, static_cast<int>(s.indexCount), out);
  } else {
    out.insert(out.end(), indices, indices + s.indexCount);
  }
  return true;
}

void Mesh::GetTriangles(TriangleIndices& out) const {
  out.clear();
  for (size_t i = 0; i < m_SubMeshes.size(); ++i) GetSubMeshTriangles(out, static_cast<int>(i));
}

// In a list, one or two left-over indices make no triangle: 7 indices count as 2.
UInt32 Mesh::GetTotalTriangleCount() const {
  UInt32 total = 0;
  for (const SubMesh& s : m_SubMeshes)
    total += s.isTriStrip ? static_cast<UInt32>(CountTrianglesInStrip(
                                reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + s.firstByte),
                                static_cast<int>(s.indexCount)))
                          : s.indexCount / 3;
  return total;
}

// Triangles are numbered through all submeshes in order. With a list of 2 triangles followed by
// the strip 4 5 6 7, number 3 leaves 1 after the list, passes 4 5 6 and returns 6 5 7. Past the
// end it returns false and leaves out untouched.
bool Mesh::GetTriangle(UInt32 triangleIndex, UInt32* out) const {
  // Walk the submeshes instead of collecting every triangle: a list is indexed directly, a strip
  // is walked only up to the triangle asked for.
  UInt32 remaining = triangleIndex;
  for (size_t i = 0; i < m_SubMeshes.size(); ++i) {
    const SubMesh& s = m_SubMeshes[i];
    const UInt16* indices = GetSubMeshIndices(static_cast<int>(i));
    if (!s.isTriStrip) {
      const UInt32 triangles = s.indexCount / 3;
      if (remaining < triangles) {
        out[0] = indices[remaining * 3];
        out[1] = indices[remaining * 3 + 1];
        out[2] = indices[remaining * 3 + 2];
        return true;
      }
      remaining -= triangles;
      continue;
    }
    // Adding to k avoids the wrap that indexCount - 2 would have for strips of fewer than two
    // indices.
    for (UInt32 k = 0; k + 2 < s.indexCount; ++k) {
      const UInt16 a = indices[k], b = indices[k + 1], c = indices[k + 2];
      // A triangle with a repeated index is not counted, but k still moves on: the winding follows
      // the position in the strip, not the number of triangles found.
      if (a == b || a == c || b == c) continue;
      if (remaining == 0) {
        // Every second triangle of a strip is wound the other way (as strips are read back
        // into lists).
        out[0] = (k & 1) ? b : a;
        out[1] = (k & 1) ? a : b;
        out[2] = c;
        return true;
      }
      --remaining;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Copies

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& m) {
  // The wait must come before the vertex memory is replaced. Bind poses are not copied from the
  // source.
  WaitOnPendingFence();
  m_VertexData = source.m_VertexData;
  const UInt32 count = GetVertexCount();
  // Normals need the inverse transpose to stay at right angles to a stretched surface: scaling x
  // by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising, while the edge (1, −1, 0)
  // becomes (2, −1, 0).
  Matrix3x3f normalMatrix(m);
  normalMatrix.InvertTranspose();
  if (StrideIterator<Vector3f> p = GetVertexBegin(); !p.IsNull())
    for (UInt32 i = 0; i < count; ++i, ++p) *p = m.MultiplyPoint3(*p);
  // A direction the matrix collapses comes out as the fixed zero vector rather than NaNs.
  const auto transformDirection = [&](const Vector3f& v) {
    return NormalizeSafe(normalMatrix.MultiplyVector3(v));
  };
  if (StrideIterator<Vector3f> n = GetNormalBegin(); !n.IsNull())
    for (UInt32 i = 0; i < count; ++i, ++n) *n = transformDirection(*n);
  if (StrideIterator<Vector4f> t = GetChannelBegin<Vector4f>(kVertexChannelTangent); !t.IsNull())
    for (UInt32 i = 0; i < count; ++i, ++t) {
      // Only x, y and z are a direction; w keeps the source's value.
      const Vector3f d = transformDirection(Vector3f(t->x, t->y, t->z));
      t->x = d.x;
      t->y = d.y;
      t->z = d.z;
    }
  // A copy remade from the same source (a renderer's scaled mesh, each time its scale changes)
  // keeps its indices: only the vertices go to the device again.
  const bool indicesChanged = m_IndexBuffer != source.m_IndexBuffer;
  if (indicesChanged) m_IndexBuffer = source.m_IndexBuffer;
  m_SubMeshes = source.m_SubMeshes;
  m_Skin = source.m_Skin;
  // Goes with the vertex data copied above; a wrong flag would make the next conversion exchange
  // red and blue once too often or not at all.
  m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
  m_LocalAABB = source.m_LocalAABB;
  MarkChanged(GetAvailableChannels(), indicesChanged);
  ClearSkinCaches();
}
