/*
 * Draws meshes for scene objects, singly through Render or many at once through RenderMultiple.
 * RenderMultiple first gathers what each instance draws, then cuts the list into runs that go out
 * as a static batch, a dynamic batch or single draws. The mesh drawn comes from
 * GetMeshUsedForRendering, which bakes non-uniform scale into a private copy. Messages about the
 * transform and the mesh set the dirty flags that decide when this copy is rebuilt.
 */
#include "meshrenderers/MeshRenderer.h"

#include <bit>
#include <cmath>
#include <vector>

#include "baseclasses/MessageHandler.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatchQueue.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "settings/BuildSettings.h"

namespace {

void OnTransformChanged(Object* receiver, int, MessageData& data) {
  static_cast<MeshRenderer*>(receiver)->TransformChangedWithMask(data.GetInt());
}
void OnMeshBounds(Object* receiver, int, MessageData&) {
  static_cast<MeshRenderer*>(receiver)->MeshBoundsChanged();
}
void OnRenderedMeshDelete(Object* receiver, int, MessageData&) {
  static_cast<MeshRenderer*>(receiver)->MeshDeleted();
}
void OnRenderedMeshModified(Object* receiver, int, MessageData&) {
  static_cast<MeshRenderer*>(receiver)->MeshModified();
}

constexpr float kScaleMatrixEpsilon = 1e-5f;

bool ScaleMatricesClose(const Matrix4x4f& a, const Matrix4x4f& b) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < kScaleMatrixEpsilon)) return false;
  return true;
}

bool DynamicBatchingEnabled() {
  BuildSettings* settings = GetBuildSettingsPtr();
  // Without build settings, batching counts as enabled.
  return settings == nullptr || settings->GetEnableDynamicBatching();
}

// What one batch instance draws, gathered once per instance.
struct InstanceDraw {
  const RenderBatchItem* item = nullptr;
  // Stays null when the renderer has no mesh or the mesh has no submeshes; subMesh and buffer are
  // then null as well.
  Mesh* mesh = nullptr;
  const SubMesh* subMesh = nullptr;
  VBO* buffer = nullptr;
  // Filled in by AcquireDeviceBuffer, or all bits set when it gives no buffer. Only instances with
  // 0 here start a dynamic batch.
  UInt32 missing = 0;
  int strip = -1;  // 0 list, 1 strip, -1 without a mesh
  // 0 for an ordinary mesh, otherwise the number from GetStaticBatchIndex that instances of one
  // combined mesh share.
  int staticBatch = 0;
  UInt32 transformType = 0;
};

void Gather(const RenderBatchItem& item, UInt32 sourceMask, InstanceDraw& out) {
  // The vector of draws is reused between calls, so values of an earlier instance must be cleared
  // before the early return below.
  out = InstanceDraw();
  out.item = &item;
  out.transformType = static_cast<UInt32>(item.transformType);
  auto* renderer = static_cast<MeshRenderer*>(static_cast<BaseRenderer*>(item.renderer));
  out.staticBatch = renderer->GetStaticBatchIndex();
  Mesh* mesh = renderer->GetMeshUsedForRendering();
  if (mesh == nullptr || mesh->GetSubMeshCountFast() == 0) return;
  out.mesh = mesh;
  const size_t last = mesh->GetSubMeshCountFast() - 1;
  // Going through UInt32 turns a negative index into a huge one, so -1 becomes 0xFFFFFFFF and is
  // clamped to the last submesh, like any index that is too large.
  const size_t index = static_cast<size_t>(static_cast<UInt32>(item.subMeshIndex));
  out.subMesh = &mesh->GetSubMeshFast(static_cast<int>(index > last ? last : index));
  out.strip = out.subMesh->isTriStrip != 0 ? 1 : 0;
  out.buffer = mesh->AcquireDeviceBuffer(sourceMask, &out.missing);
  if (out.buffer == nullptr) out.missing = static_cast<UInt32>(-1);
}

// The container is sized in bytes and an index takes two, so 12 bytes give a count of 6. The
// result points into the mesh's own storage and holds only while that is left unchanged.
IndexBufferData IndexDataOf(Mesh& mesh) {
  IndexBufferData data;
  IndexContainer& indices = mesh.GetIndexBufferMutable();
  data.indices = indices.data();
  data.count = static_cast<int>(indices.size() / 2);
  return data;
}

void DrawOneByOne(const InstanceDraw* begin, const InstanceDraw* end,
                  const ChannelBindings& channels) {
  GfxDevice& device = GetGfxDevice();
  for (const InstanceDraw* d = begin; d != end; ++d) {
    // Instances without a mesh or a buffer are skipped silently; the lines below use both.
    if (d->mesh == nullptr || d->buffer == nullptr) continue;
    device.SetWorldMatrixAndType(d->item->worldMatrix, static_cast<int>(d->transformType));
    const SubMesh& s = *d->subMesh;
    d->buffer->DrawVBO(channels, s.firstByte, s.indexCount, s.isTriStrip != 0, s.triangleCount,
                       s.firstVertex, s.vertexCount, d->missing);
  }
}

// Runs of one combined mesh's submeshes become one draw of their gathered indices.
size_t StaticRunEnd(const std::vector<InstanceDraw>& draws, size_t first) {
  // Returns the index just past the run, at least first + 1, so the loop in RenderMultiple moves
  // forward even when the head has no mesh.
  const InstanceDraw& head = draws[first];
  if (head.mesh == nullptr) return first + 1;
  UInt32 indices = head.subMesh->indexCount + 1;
  const UInt32 limit = static_cast<UInt32>(GfxDevice::GetStaticBatchIndexLimit());
  size_t end = first + 1;
  for (; end < draws.size(); ++end) {
    const InstanceDraw& d = draws[end];
    if (d.mesh == nullptr || d.buffer == nullptr) break;
    // Tested before the instance is added, so the running total never grows past the limit here. A
    // head with 300 indices starts at 301, and a second submesh of 60 would bring it to 364.
    if (indices + d.subMesh->indexCount + 3 > limit) break;
    // The whole run is drawn with the head's buffer, topology, transform type and missing mask, so
    // an instance that differs in one of them has to start its own run.
    if (d.staticBatch != head.staticBatch || d.strip != head.strip || d.buffer != head.buffer ||
        d.transformType != head.transformType || d.missing != head.missing)
      break;
    indices += d.subMesh->indexCount + 3;
  }
  return end;
}

void DrawStaticRun(const InstanceDraw* begin, const InstanceDraw* end,
                   const ChannelBindings& channels) {
  const InstanceDraw& head = *begin;
  // One instance gains nothing from batching, and with an empty index buffer there would be no
  // indices to gather. Both cases are drawn from the device buffers instead.
  if (head.mesh == nullptr || head.buffer == nullptr || end - begin < 2 ||
      head.mesh->GetIndexBuffer().empty()) {
    DrawOneByOne(begin, end, channels);
    return;
  }
  GfxDevice& device = GetGfxDevice();
  device.BeginStaticBatching(channels, head.strip == 1);
  int triangles = 0;
  for (const InstanceDraw* d = begin; d != end; ++d) {
    const SubMesh& s = *d->subMesh;
    // Only index ranges are gathered; the vertices are already together in the shared buffer
    // handed to EndStaticBatching.
    device.StaticBatchMesh(s.firstVertex, s.vertexCount, IndexDataOf(*d->mesh), s.firstByte,
                           s.indexCount);
    triangles += static_cast<int>(s.triangleCount);
  }
  device.EndStaticBatching(*head.buffer, head.item->worldMatrix,
                           static_cast<int>(head.transformType), triangles, head.missing);
  // Marking the head's mesh is enough for the run's one vertex buffer, which belongs to it.
  head.mesh->SetPendingFence(device.CurrentFenceToken());
}

// Small meshes of one channel layout are transformed to world space into one buffer. The totals
// handed to the device are those of the meshes actually taken: a mesh that fails a test ends
// the run without being counted.
size_t DynamicRunEnd(const std::vector<InstanceDraw>& draws, size_t first, int channelCount,
                     UInt32* vertexTotal, UInt32* indexTotal) {
  // Relies on the head having a mesh and buffer and a missing mask of 0, which RenderMultiple
  // checks before calling.
  const InstanceDraw& head = draws[first];
  UInt32 vertices = head.subMesh->vertexCount;
  UInt32 indices = head.subMesh->indexCount + 1;
  *vertexTotal = vertices;
  *indexTotal = indices;
  const UInt32 unitLimit = MeshRenderer::kDynamicBatchingVertexChannelLimit;
  const UInt32 indexLimit = MeshRenderer::kDynamicBatchingIndexLimit;
  const UInt32 k = static_cast<UInt32>(channelCount);
  // The vertex limit counts vertices times channels, so 100 vertices with 3 channels weigh 300. A
  // head that is too big forms a run of one, which DrawDynamicRun then draws singly.
  if (vertices * k > unitLimit || indices > indexLimit) return first + 1;
  const UInt32 layout = head.mesh->GetAvailableChannels();
  size_t end = first + 1;
  for (; end < draws.size(); ++end) {
    const InstanceDraw& d = draws[end];
    // The mesh is tested for null before its channels are read; the buffer test keeps out
    // instances that could not be drawn on their own.
    if (d.mesh == nullptr || d.mesh->GetAvailableChannels() != layout || d.buffer == nullptr) break;
    const UInt32 nextVertices = vertices + d.subMesh->vertexCount;
    const UInt32 nextIndices = indices + d.subMesh->indexCount + 3;
    // The vertex limit applies to each mesh by itself, while the index limit applies to the run's
    // total. Heads of 30 indices start at 31, and a next mesh of 36 brings that to 70.
    if (d.staticBatch != 0 || d.subMesh->vertexCount * k > unitLimit || nextIndices > indexLimit ||
        d.strip != head.strip || d.transformType != head.transformType || d.missing != head.missing)
      break;
    vertices = nextVertices;
    indices = nextIndices;
  }
  *vertexTotal = vertices;
  *indexTotal = indices;
  return end;
}

void DrawDynamicRun(const InstanceDraw* begin, const InstanceDraw* end,
                    const ChannelBindings& channels, UInt32 vertexTotal, UInt32 indexTotal) {
  const bool tangentsRestricted =
      gGraphicsCaps.hasTangentBatchingRestriction && (channels.sourceMask & kTangentMask) != 0;
  // Restricted tangents only matter when the bound channels include them; other draws on the same
  // hardware may still be batched.
  if (end - begin < 2 || tangentsRestricted) {
    DrawOneByOne(begin, end, channels);
    return;
  }
  GfxDevice& device = GetGfxDevice();
  const UInt32 layout = begin->mesh->GetAvailableChannels();
  // Taken before the batch begins, so that the same token can be put on each mesh as its vertices
  // are handed over.
  const int token = device.NextFenceToken();
  device.BeginDynamicBatching(channels, layout, vertexTotal, indexTotal, begin->strip == 1);
  int triangles = 0;
  for (const InstanceDraw* d = begin; d != end; ++d) {
    VertexBufferData vertices;
    // The head's channel layout fits each mesh in the run, because DynamicRunEnd ends the run at
    // the first mesh whose channels differ.
    d->mesh->FillVertexBufferData(layout, vertices, nullptr);
    d->mesh->SetPendingFence(token);
    const SubMesh& s = *d->subMesh;
    device.DynamicBatchMesh(d->item->worldMatrix, vertices, s.firstVertex, s.vertexCount,
                            IndexDataOf(*d->mesh), s.firstByte, s.indexCount);
    triangles += static_cast<int>(s.triangleCount);
  }
  // The batched vertices are in world space: a uniform scale is no longer a matrix factor.
  UInt32 type = (end - 1)->transformType;
  // The run shares one transform type, so the last instance's stands for all. Only the
  // uniform-scale bit is exchanged; the other bits pass through unchanged.
  if ((type & kUniformScaleTransform) != 0)
    type = (type & ~static_cast<UInt32>(kUniformScaleTransform)) | kNonUniformScaleTransform;
  device.EndDynamicBatching(static_cast<int>(type), triangles);
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(MeshRenderer, false)

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode), m_MeshUserNode(this) {}

MeshRenderer::~MeshRenderer() {
  FreeScaledMesh();
  // The node is a member of this renderer, so it must leave the mesh's user list before its memory
  // goes away.
  m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged, kMessageIntParameter);
  RegisterMessageCallback(kClassID, kOnDidModifyMeshBounds, &OnMeshBounds);
  RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &OnRenderedMeshDelete);
  RegisterMessageCallback(kClassID, kOnDidModifyMesh, &OnRenderedMeshModified);
  // Installs the function that draws batches of mesh renderers; CleanupClass takes it out again.
  SetDrawRenderBatchFunc(&MeshRenderer::RenderMultiple);
}

void MeshRenderer::CleanupClass() { SetDrawRenderBatchFunc(nullptr); }

void MeshRenderer::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh) {
  m_Mesh = mesh;
  UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh() {
  Mesh* mesh = m_Mesh.Dereference();
  // An unchanged mesh returns early, which keeps the scaled copy valid and the user node where it
  // is.
  if (mesh == m_CachedMesh) return;
  m_CachedMesh = mesh;
  m_ScaledMeshDirty = true;
  m_MeshChanged = true;
  TransformChanged();
  // The node leaves the old mesh's list before it joins the new one. With a null mesh it stays in
  // no list.
  m_MeshUserNode.RemoveFromList();
  if (mesh != nullptr) mesh->AddUser(m_MeshUserNode);
}

void MeshRenderer::TransformChangedWithMask(int mask) {
  // Only a change of scale can outdate the baked copy; moving or rotating leaves it usable.
  if ((mask & kScaleChanged) != 0) m_ScaledMeshDirty = true;
  TransformChanged();
}

void MeshRenderer::MeshModified() {
  m_ScaledMeshDirty = true;
  // Makes the next rebuild ignore a matching scale, since the copy would still hold the old
  // vertices.
  m_MeshChanged = true;
  TransformChanged();
}

Mesh* MeshRenderer::GetScaledMesh() const {
  return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr;
}

// Destroys the mesh object before deleting its holder, and does nothing when there is no copy.
// Clearing the pointer allows repeated calls.
void MeshRenderer::FreeScaledMesh() {
  if (m_ScaledMesh == nullptr) return;
  if (m_ScaledMesh->mesh != nullptr) DestroyObjectNow(m_ScaledMesh->mesh);
  delete m_ScaledMesh;
  m_ScaledMesh = nullptr;
}

// May create, refill or destroy the private copy, so a returned pointer should not be kept beyond
// the next call.
Mesh* MeshRenderer::GetMeshUsedForRendering() {
  if (m_CachedMesh == nullptr) return nullptr;
  // Renderers with subset indices never rebuild here, even when marked dirty; they draw what they
  // have. Others come past this line only after a change.
  if (!m_ScaledMeshDirty || !GetSubsetIndices().empty())
    return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
  m_ScaledMeshDirty = false;
  Matrix4x4f world, scaleOnly;
  float uniformScale = 1.0f;
  const TransformType type = GetStaticBatchRootTransform().CalculateTransformMatrixAndScale(
      world, scaleOnly, uniformScale);
  // Without non-uniform scale the shared mesh is drawn directly. The copy is released, and the
  // change flag is cleared because no copy is left to be outdated.
  if ((type & kNonUniformScaleTransform) == 0) {
    FreeScaledMesh();
    m_MeshChanged = false;
    return m_CachedMesh;
  }
  // The dirty flag says only that the scale may have changed. If the matrices still agree and the
  // mesh itself is the same, the existing copy is kept and the costly transform is skipped.
  if (m_ScaledMesh != nullptr && !m_MeshChanged &&
      ScaleMatricesClose(m_ScaledMesh->scale, scaleOnly))
    return m_ScaledMesh->mesh;
  if (m_ScaledMesh == nullptr) {
    m_ScaledMesh = new ScaledMesh();
    Mesh* copy = NewObject<Mesh>();
    copy->Reset();
    copy->AwakeFromLoad(kAwakeCreatedAtRuntime);
    copy->SetHideFlags(13);
    m_ScaledMesh->mesh = copy;
  }
  m_MeshChanged = false;
  m_ScaledMesh->scale = scaleOnly;
  // Always starts from the shared mesh, not from the previous copy, so scales do not build up over
  // several rebuilds.
  m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleOnly);
  return m_ScaledMesh->mesh;
}

int MeshRenderer::GetStaticBatchIndex() const {
  // 0 means no static batch, and RenderMultiple then considers dynamic batching. Otherwise the
  // combined mesh's instance ID serves as the batch number.
  if (GetSubsetIndices().empty() || m_CachedMesh == nullptr) return 0;
  return m_CachedMesh->GetInstanceID();
}

void MeshRenderer::UpdateLocalAABB() {
  AABB& local = m_TransformInfo.localAABB;
  if (m_CachedMesh == nullptr) {
    local = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  const std::vector<UInt32>& subsets = GetSubsetIndices();
  // Without subsets the renderer shows the whole mesh, so the mesh's own box is used.
  if (subsets.empty()) {
    local = m_CachedMesh->GetLocalAABB();
    return;
  }
  const int subMeshCount = static_cast<int>(m_CachedMesh->GetSubMeshCountFast());
  const auto subMeshBounds = [&](int material) -> const AABB* {
    const int subset = GetSubsetIndex(material);
    // A material whose subset lies outside the mesh has no box and adds nothing to the result.
    return subset >= 0 && subset < subMeshCount ? &m_CachedMesh->GetSubMeshFast(subset).localAABB
                                                : nullptr;
  };
  const int materials = GetMaterialCount();
  if (materials == 1) {
    const AABB* bounds = subMeshBounds(0);
    local = bounds != nullptr ? *bounds : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return;
  }
  bool any = false;
  MinMaxAABB all;
  for (int i = 0; i < materials; ++i) {
    const AABB* bounds = subMeshBounds(i);
    if (bounds == nullptr) continue;
    // The first box found seeds the total, so the starting value of MinMaxAABB cannot widen the
    // result.
    if (!any) all = MinMaxAABB(bounds->GetMin(), bounds->GetMax());
    all.Encapsulate(bounds->GetMin());
    all.Encapsulate(bounds->GetMax());
    any = true;
  }
  // Turns corners into centre and half size: a minimum of (0, 0, 0) and a maximum of (4, 2, 2)
  // give centre (2, 1, 1) and extent (2, 1, 1). With no usable subset the box is empty at the
  // origin.
  local = any ? AABB((all.m_Min + all.m_Max) * 0.5f, (all.m_Max - all.m_Min) * 0.5f)
              : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void MeshRenderer::Render(int subsetIndex, const ChannelBindings& channels) {
  Mesh* mesh = GetMeshUsedForRendering();
  if (mesh == nullptr) return;
  if (RendererPropertyBlock* block = GetCustomProperties())
    GetGfxDevice().SetMaterialProperties(*block);
  DrawMeshSubset(channels, *mesh, subsetIndex);
}

void MeshRenderer::RenderMultiple(const RenderBatchItem* items, int count,
                                  const ChannelBindings& channels) {
  // Static so that its memory is reused from batch to batch. Calls therefore share it and must not
  // overlap.
  static std::vector<InstanceDraw> draws;
  draws.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) Gather(items[i], channels.sourceMask, draws[i]);
  // The mask has one bit per channel: position, normal and UV give 1 + 2 + 8 = 11, which holds
  // three set bits.
  const int channelCount = std::popcount(channels.sourceMask);
  const bool dynamicBatching = DynamicBatchingEnabled();
  GfxDevice& device = GetGfxDevice();
  // Within a run of the render loop's (batches of one pass apart by their lights) the batch is
  // part of it.
  const bool ownRun = !device.InSamePassRun();
  if (ownRun) device.BeginSamePassRun();
  size_t first = 0;
  while (first < draws.size()) {
    const InstanceDraw& head = draws[first];
    size_t end = first + 1;
    // Static batches are tried first, whatever the dynamic setting says. A head without a buffer
    // or with missing channels goes out alone, and the rest may collect followers.
    if (head.staticBatch != 0) {
      end = StaticRunEnd(draws, first);
      DrawStaticRun(&draws[first], draws.data() + end, channels);
    } else if (head.buffer == nullptr || head.missing != 0 || !dynamicBatching) {
      DrawOneByOne(&draws[first], &draws[first] + 1, channels);
    } else {
      UInt32 vertices = 0, indices = 0;
      end = DynamicRunEnd(draws, first, channelCount, &vertices, &indices);
      DrawDynamicRun(&draws[first], draws.data() + end, channels, vertices, indices);
    }
    first = end;
  }
  // Closes only a run opened here; one opened by the caller stays open for its further batches.
  if (ownRun) device.EndSamePassRun();
}
