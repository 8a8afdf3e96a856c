/*
 * Skins meshes to their bones and draws the result. Visibility messages and activation decide
 * which renderers sit in a shared list; UpdateAllSkinnedMeshes walks that list, lets PrepareSkin
 * fill a job for each renderer, and passes the jobs to the device through SubmitSkin between
 * BeginSkinning and EndSkinning. Render draws from the renderer's own skin buffer and runs the
 * same two steps for itself when the buffer is not up to date. Mesh changes only raise flags,
 * which the next PrepareSkin acts on. Bounds take a separate path through UpdateTransformInfo.
 */
#include "meshrenderers/SkinnedMeshRenderer.h"

#include <new>

#include "baseclasses/MessageHandler.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "mesh/MeshSkinning.h"
#include "mesh/SkinPreparation.h"
#include "serialize/TransferNameConversions.h"
#include "settings/QualitySettings.h"

namespace {

List<SkinnedMeshRenderer>& VisibleSkinnedMeshes() {
  static List<SkinnedMeshRenderer> list;
  return list;
}

// Holds plain pointers from the last batch. A renderer destroyed since then leaves a null entry
// behind, so readers have to expect null.
std::vector<SkinnedMeshRenderer*>& SkinnedThisFrame() {
  static std::vector<SkinnedMeshRenderer*> renderers;
  return renderers;
}

void OnBecameVisible(Object* receiver, int, MessageData&) {
  static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible();
}
void OnBecameInvisible(Object* receiver, int, MessageData&) {
  static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible();
}
void OnMeshDelete(Object* receiver, int, MessageData&) {
  static_cast<SkinnedMeshRenderer*>(receiver)->MeshDeleted();
}
void OnMeshModified(Object* receiver, int, MessageData&) {
  static_cast<SkinnedMeshRenderer*>(receiver)->MeshModified();
}

// The center is the midpoint and the extent is half the size: a side from 2 to 6 gives center 4
// and extent 2.
AABB ToCenterExtent(const MinMaxAABB& box) {
  return AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

}  // namespace

IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer, false)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_MeshUserNode(this), m_VisibleNode(this) {
  m_AABB = kZeroBox;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() {
  // The buffer belongs to this renderer and is given back only while a device exists.
  if (m_SkinBuffer != nullptr && IsGfxDevice()) GetGfxDevice().DeleteVBO(m_SkinBuffer);
  m_SkinBuffer = nullptr;
  m_MeshUserNode.RemoveFromList();
  m_VisibleNode.RemoveFromList();
  std::vector<SkinnedMeshRenderer*>& skinned = SkinnedThisFrame();
  // The entry is set to null and not erased, which keeps the positions of the other renderers.
  for (SkinnedMeshRenderer*& r : skinned)
    if (r == this) r = nullptr;
}

void SkinnedMeshRenderer::InitializeClass() {
  RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
  RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
  RegisterMessageCallback(kClassID, kOnBecameVisible, &OnBecameVisible);
  RegisterMessageCallback(kClassID, kOnBecameInvisible, &OnBecameInvisible);
  RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &OnMeshDelete);
  RegisterMessageCallback(kClassID, kOnDidModifyMesh, &OnMeshModified);
}

void SkinnedMeshRenderer::CleanupClass() { SkinnedThisFrame().clear(); }

void SkinnedMeshRenderer::ResetSkinnedFields() {
  m_Quality = 0;
  m_UpdateWhenOffscreen = false;
  m_AABB = kZeroBox;
}

void SkinnedMeshRenderer::Reset() {
  Super::Reset();
  ResetSkinnedFields();
}

void SkinnedMeshRenderer::ResetWithContext(int context) {
  Super::ResetWithContext(context);
  ResetSkinnedFields();
}

void SkinnedMeshRenderer::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loading writes m_Mesh directly, without SetSharedMesh, so the cached pointer and the place in
  // the mesh's user list are brought up to date here.
  UpdateCachedMesh();
  UpdateVisibleList(IsActive());
  TransformChanged();
}

void SkinnedMeshRenderer::Deactivate(int mode) {
  Super::Deactivate(mode);
  // m_SkinVisible keeps its value, so a later UpdateVisibleList can put the renderer back without
  // a new visibility message.
  m_VisibleNode.RemoveFromList();
}

// ---------------------------------------------------------------------------------------------
// Settings

void SkinnedMeshRenderer::SetSharedMesh(PPtr<Mesh> mesh) {
  m_Mesh = mesh;
  UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh() {
  Mesh* mesh = m_Mesh.Dereference();
  // An unchanged mesh keeps its user registration and causes no new upload. After MeshDeleted the
  // cached pointer is null, so a mesh that resolves again counts as a change.
  if (mesh == m_CachedMesh) return;
  m_CachedMesh = mesh;
  m_MeshChanged = true;
  BoundsChanged();
  m_TransformDirty = true;
  // The node can sit in one mesh's user list at a time, so it leaves the old list before it joins
  // the new one.
  m_MeshUserNode.RemoveFromList();
  if (mesh != nullptr) mesh->AddUser(m_MeshUserNode);
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones) {
  m_Bones = bones;
  // The cached box was measured from the previous bones; the flag makes UpdateTransformInfo
  // measure it again.
  m_DirtyAABB = true;
  TransformChanged();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root) {
  m_RootBone = root;
  TransformChanged();
}

void SkinnedMeshRenderer::SetQuality(int quality) {
  m_Quality = quality;
  TransformChanged();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value) {
  m_UpdateWhenOffscreen = value;
  TransformChanged();
  if (value && GetEnabled() && IsActive()) UpdateManagerState(true);
}

int SkinnedMeshRenderer::GetQuality() const {
  if (m_Quality != 0) return m_Quality;
  if (QualitySettings* settings = GetQualitySettingsPtr())
    return settings->GetCurrent().blendWeights;
  return QualitySetting().blendWeights;
}

Transform& SkinnedMeshRenderer::GetRootTransform() {
  if (Transform* root = m_RootBone.Dereference()) return *root;
  return GetStaticBatchRootTransform();
}

// ---------------------------------------------------------------------------------------------
// Registration and visibility

void SkinnedMeshRenderer::UpdateVisibleList(bool active) {
  const bool wanted = m_SkinVisible && GetEnabled() && active;
  // Touching the list only when membership has to change keeps a listed node from being pushed a
  // second time.
  if (wanted == m_VisibleNode.IsInList()) return;
  if (wanted)
    VisibleSkinnedMeshes().push_back(m_VisibleNode);
  else
    m_VisibleNode.RemoveFromList();
}

void SkinnedMeshRenderer::UpdateRendererRegistration() {
  const bool active = IsActive();
  // Bones move without telling the renderer: bounds that follow them are brought up to date
  // again next frame.
  if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)) {
    UpdateManagerState(true);
    TransformChanged();
  }
  UpdateVisibleList(active);
  Renderer::UpdateRendererRegistration();
}

void SkinnedMeshRenderer::BecameVisible() {
  m_SkinVisible = true;
  // Bounds that depend on bones may have gone stale while the renderer was off screen.
  if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0) m_TransformDirty = true;
  UpdateVisibleList(IsActive());
  // If Render comes before the next batch, this flag makes it skin on the spot instead of drawing
  // old vertices.
  m_NeedsSkin = true;
}

void SkinnedMeshRenderer::BecameInvisible() {
  m_SkinVisible = false;
  UpdateVisibleList(IsActive());
}

int SkinnedMeshRenderer::GetVisibleCount() {
  return static_cast<int>(VisibleSkinnedMeshes().size());
}

const std::vector<SkinnedMeshRenderer*>& SkinnedMeshRenderer::GetSkinnedThisFrame() {
  return SkinnedThisFrame();
}

// ---------------------------------------------------------------------------------------------
// Bones and bounds

bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out) {
  bool any = false;
  // The caller provides room for one matrix per bone. An unresolved bone still fills its slot, so
  // entry i stays matched to bone i and bind pose i.
  for (size_t i = 0; i < m_Bones.size(); ++i) {
    if (Transform* bone = m_Bones[i].Dereference()) {
      out[i] = bone->GetLocalToWorldMatrix();
      any = true;
    } else {
      out[i].SetIdentity();
    }
  }
  return any;
}

// Needs a cached mesh with at least as many bind poses as bones; PrepareSkin checks both before it
// calls this. With no bones, or none that resolves, it returns false and leaves out unwritten.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& base, Matrix4x4f* out) {
  const int n = static_cast<int>(m_Bones.size());
  SkinScratch scratch(static_cast<size_t>(n) * sizeof(Matrix4x4f), 32);
  auto* world = static_cast<Matrix4x4f*>(scratch.Get());
  if (!GetBoneWorldMatrices(world)) return false;
  ::CalculateSkinMatrices(base, world, m_CachedMesh->GetBindPose().data(), n, out);
  return true;
}

void SkinnedMeshRenderer::UpdateTransformInfo() {
  Transform& root = GetRootTransform();
  Vector3f p;
  Quaternionf q;
  const UInt32 t = static_cast<UInt32>(root.GetPositionAndRotationAndType(p, q));
  TransformInfo& info = m_TransformInfo;
  // Only the mirroring flag is kept, because the world matrix below holds just position and
  // rotation. Scale reaches the vertices through the bone matrices, as PrepareSkin skins into the
  // root's unscaled space.
  info.transformType = t & kOddNegativeScaleTransform;
  info.worldMatrix.SetTR(p, q);
  // More than one bone per vertex shortens normals: the device renormalises them.
  if (GetQuality() != 1) info.transformType |= kNonUniformScaleTransform;
  info.invScale = 1.0f;

  const int n = static_cast<int>(m_Bones.size());
  // These bounds are measured in world space from the current bones and then taken into the root's
  // unscaled space. When no bone resolves or the measurement fails, control falls through to the
  // cached box.
  if (m_UpdateWhenOffscreen) {
    SkinScratch scratch(static_cast<size_t>(n) * sizeof(Matrix4x4f), 16);
    auto* bones = static_cast<Matrix4x4f*>(scratch.Get());
    MinMaxAABB box;
    if (GetBoneWorldMatrices(bones) && CalculateBoneBounds(m_CachedMesh, bones, n, box)) {
      info.worldAABB = ToCenterExtent(box);
      Matrix4x4f inverse;
      inverse.SetTRInverse(p, q);
      info.localAABB = TransformAABBByMatrix(info.worldAABB, inverse);
      return;
    }
  }

  if (m_DirtyAABB) {
    SkinScratch scratch(static_cast<size_t>(n) * sizeof(Matrix4x4f), 16);
    auto* bones = static_cast<Matrix4x4f*>(scratch.Get());
    MinMaxAABB box;
    bool done = false;
    if (GetBoneWorldMatrices(bones)) {
      const Matrix4x4f worldToRoot = root.GetWorldToLocalMatrix();
      for (int i = 0; i < n; ++i) {
        // Moving each bone into the root's space makes the box independent of where the root
        // stands, so it can be cached. Without rotation or scale, a root at x = 10 and a bone at x
        // = 12 give x = 2.
        Matrix4x4f m = worldToRoot;
        m *= bones[i];
        bones[i] = m;
      }
      done = CalculateBoneBounds(m_CachedMesh, bones, n, box);
    }
    if (done) {
      m_AABB = ToCenterExtent(box);
      m_DirtyAABB = false;
    } else {
      // m_DirtyAABB stays set on failure, so the next update tries again.
      m_AABB = kZeroBox;
    }
  }

  if ((t & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0) {
    info.localAABB = m_AABB;
    info.worldAABB = TransformAABBByMatrix(m_AABB, info.worldMatrix);
  } else {
    // m_AABB is measured before the root's scale, which worldMatrix lacks, so the full matrix is
    // needed to reach world space.
    const Matrix4x4f full = root.GetLocalToWorldMatrix();
    info.worldAABB = TransformAABBByMatrix(m_AABB, full);
    Matrix4x4f toLocal;
    toLocal.SetTRInverse(p, q);
    // Undoing position and rotation after the full matrix leaves just the scaling part: under a
    // uniform scale of 2, an extent of 1 becomes a local extent of 2.
    toLocal *= full;
    info.localAABB = TransformAABBByMatrix(m_AABB, toLocal);
  }
}

// ---------------------------------------------------------------------------------------------
// Skinning

bool SkinnedMeshRenderer::PrepareSkin(SkinMeshInfo& job, UInt32 requestedChannels) {
  // Cleared before the checks, so a failed attempt does not leave the flag set.
  m_NeedsSkin = false;
  Mesh* mesh = m_CachedMesh;
  if (mesh == nullptr || !mesh->HasBoneWeights()) return false;
  // The bone count has to equal the number of bind poses and exceed the highest bone index: with 3
  // bones, indices 0 to 2 pass and 3 is refused.
  const int n = static_cast<int>(m_Bones.size());
  // The mesh's bone index check also refuses negative indices (they count as out of range).
  if (static_cast<size_t>(n) != mesh->GetBindPose().size() || mesh->GetMaxBoneIndex() >= n) {
    if (!m_ReportedBindPoses)
      LogError("Number of bind poses doesn't match number of bones in skinned mesh.",
               GetInstanceID());
    m_ReportedBindPoses = true;
    return false;
  }
  // Weights that no longer cover every vertex (the vertices were resized since) would be read
  // past their end.
  if (mesh->GetSkin().size() < mesh->GetVertexCount()) return false;
  // Read once, because the influences fetched for this quality and the job's bonesPerVertex have
  // to agree.
  const int quality = GetQuality();
  const void* influences = mesh->GetSkinForSkinning(quality);
  if (influences == nullptr) return false;

  Transform& root = GetRootTransform();
  // The base leaves out the root's scale to match the worldMatrix that UpdateTransformInfo builds
  // from position and rotation alone.
  const Matrix4x4f base = root.GetWorldToLocalMatrixNoScale();
  MeshSkinning::AllocateSkinMatrices(job, n);
  job.boneCount = n;
  job.bonesPerVertex = quality;
  job.vertexCount = static_cast<int>(mesh->GetVertexCount());
  job.influences = influences;
  if (!CalculateSkinMatrices(base, job.skinMatrices)) {
    // This is the last exit that fails. From here on the matrices stay with the job and go to the
    // device with it.
    MeshSkinning::FreeSkinMatrices(job);
    return false;
  }

  GfxDevice& device = GetGfxDevice();
  bool fresh = false;
  // A buffer in another stream mode is replaced, not converted.
  if (m_SkinBuffer != nullptr && m_SkinBuffer->GetStreamMode() != 1) {
    device.DeleteVBO(m_SkinBuffer);
    m_SkinBuffer = nullptr;
  }
  if (m_SkinBuffer == nullptr) {
    m_SkinBuffer = device.CreateVBO();
    m_SkinBuffer->SetStreamMode(1);
    m_SkinBuffer->MarkForSkinning();
    // A new buffer has no contents yet, so this forces the upload below even when the mesh has not
    // changed.
    fresh = true;
  }

  // The channel mask, data pointer and stride are read only after this call and the relayout
  // below, since either can change the mesh's vertex data.
  mesh->EnsureChannelsForSkinning(requestedChannels);
  // The source is read with one stride: lay a mesh of several streams out interleaved first.
  if (mesh->GetVertexData().GetInterleavedStride() == 0) {
    // The filled result is dropped; the call is made for the layout it leaves in the mesh.
    VertexBufferData ignored;
    mesh->FillVertexBufferData(mesh->GetAvailableChannels(), ignored, nullptr);
  }
  m_ChannelMask = mesh->GetAvailableChannels();
  const VertexData& vertices = mesh->GetVertexData();
  job.meshVertexData = &vertices;
  job.source = vertices.GetDataPtr();
  job.sourceStride = static_cast<int>(vertices.GetInterleavedStride());

  // The upload is skipped while the buffer still holds this mesh. m_MissingChannels therefore
  // keeps its value across frames for DrawVBO.
  if (m_MeshChanged || fresh || m_SkinBuffer->IsVertexBufferLost()) {
    m_MissingChannels = 0;
    mesh->UploadTo(*m_SkinBuffer, m_ChannelMask, &m_MissingChannels);
    m_MeshChanged = false;
  }
  const int bufferStride = m_SkinBuffer->GetVertexStride();
  // The source stride stands in when the buffer reports none: with a source stride of 48, a
  // reported 32 gives 32 and a reported 0 gives 48.
  job.destinationStride = bufferStride > 0 ? bufferStride : job.sourceStride;
  SetSkinJobLayout(m_ChannelMask, job);
  return true;
}

void SkinnedMeshRenderer::SubmitSkin(SkinMeshInfo& job, int fence) {
  // The job points into the mesh's own vertex data, so the mesh gets the batch's fence before the
  // job is handed over. Callers do this between BeginSkinning and EndSkinning and keep the job
  // alive until the batch has ended.
  if (m_CachedMesh != nullptr) m_CachedMesh->SetPendingFence(fence);
  GetGfxDevice().SkinMesh(job, m_SkinBuffer);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes() {
  std::vector<SkinnedMeshRenderer*>& skinned = SkinnedThisFrame();
  // Emptied before the early exits, so a frame with nothing visible or no device does not report
  // the previous frame's renderers.
  skinned.clear();
  skinned.reserve(8);
  List<SkinnedMeshRenderer>& visible = VisibleSkinnedMeshes();
  const size_t count = visible.size();
  if (count == 0 || !IsGfxDevice()) return;
  SkinScratch records(count * sizeof(SkinMeshInfo), 16);
  auto* jobs = static_cast<SkinMeshInfo*>(records.Get());
  size_t prepared = 0;
  for (auto it = visible.begin(); it != visible.end() && prepared < count; ++it) {
    // A failed job does not advance prepared, so the next renderer reuses its slot and jobs[i]
    // always belongs to skinned[i]. If the second of three renderers fails, slots 0 and 1 hold the
    // first and the third.
    SkinMeshInfo* job = new (&jobs[prepared]) SkinMeshInfo();
    SkinnedMeshRenderer& renderer = **it;
    // No shader bindings are known here, so the channels found by the renderer's previous
    // preparation are requested again; the mask starts at 0.
    if (renderer.PrepareSkin(*job, renderer.m_ChannelMask)) {
      skinned.push_back(&renderer);
      ++prepared;
    }
  }
  if (prepared == 0) return;
  GfxDevice& device = GetGfxDevice();
  const int fence = device.NextFenceToken();
  // The device is told the number of jobs up front, which is known only once every preparation has
  // succeeded or failed.
  device.BeginSkinning(static_cast<int>(prepared));
  for (size_t i = 0; i < prepared; ++i) skinned[i]->SubmitSkin(jobs[i], fence);
  device.EndSkinning();
  device.CurrentFenceToken();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelBindings& channels) {
  Mesh* mesh = m_CachedMesh;
  if (mesh == nullptr) return;
  if (!mesh->HasBoneWeights()) {
    if (!m_ReportedNoSkin)
      LogError("SkinnedMeshRenderer requires a mesh with skinning information.", GetInstanceID());
    m_ReportedNoSkin = true;
    return;
  }
  GfxDevice& device = GetGfxDevice();
  // Covers a renderer that the last batch did not skin, a mesh modified since then, and a buffer
  // that is absent or has lost its contents.
  if (m_NeedsSkin || m_MeshChanged || m_SkinBuffer == nullptr ||
      m_SkinBuffer->IsVertexBufferLost()) {
    const int fence = device.NextFenceToken();
    device.BeginSkinning(1);
    SkinMeshInfo job;
    const bool ok = PrepareSkin(job, channels.sourceMask);
    if (ok) SubmitSkin(job, fence);
    // Runs after a failed preparation too, so that each BeginSkinning has its end.
    device.EndSkinning();
    device.CurrentFenceToken();
    if (!ok) return;
  }
  if (mesh->GetSubMeshCountFast() == 0) return;
  if (RendererPropertyBlock* block = GetCustomProperties()) device.SetMaterialProperties(*block);
  // The count is not zero here, so the subtraction cannot wrap.
  const size_t last = mesh->GetSubMeshCountFast() - 1;
  // Going through UInt32 turns a negative index into a very large one, which the clamp below sends
  // to the last submesh. With two submeshes, both -1 and 5 draw submesh 1.
  const size_t index = static_cast<size_t>(static_cast<UInt32>(subsetIndex));
  const SubMesh& s = mesh->GetSubMeshFast(static_cast<int>(index > last ? last : index));
  m_SkinBuffer->DrawVBO(channels, s.firstByte, s.indexCount, s.isTriStrip != 0, s.triangleCount,
                        s.firstVertex, s.vertexCount, m_MissingChannels);
}
