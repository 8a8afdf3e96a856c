// Mesh: the geometry asset. Vertex data in up to four streams, 16-bit indices grouped into
// submeshes, optional skinning data (bone influences and bind poses), local bounds, the compressed
// stored form, one device buffer refreshed when the mesh changed, and the users told of every
// change by message.
#pragma once

#include <vector>

#include "baseclasses/EditorExtension.h"
#include "containers/LinkedList.h"
#include "containers/dynamic_array.h"
#include "geometry/AABB.h"
#include "gfx/MeshSubsetDrawing.h"
#include "math/Matrix4x4f.h"
#include "math/VectorKernels.h"
#include "mesh/VertexData.h"

struct ColorRGBAf;
class MessageIdentifier;

class VBO;
struct VertexBufferData;
class CompressedMesh;
class Mesh;

// An index range of the mesh's index buffer; 48 bytes stored.
struct SubMesh {
  UInt32 firstByte = 0;
  UInt32 indexCount = 0;
  UInt32 isTriStrip = 0;
  UInt32 triangleCount = 0;
  UInt32 firstVertex = 0;
  UInt32 vertexCount = 0;
  AABB localAABB;

  static constexpr bool kStoredAsRawBlock = true;
  static const char* GetTypeString() { return "SubMesh"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(firstByte);
    TRANSFER(indexCount);
    TRANSFER(isTriStrip);
    TRANSFER(triangleCount);
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(localAABB);
  }
};
static_assert(sizeof(SubMesh) == 48, "stored submesh layout");

// The skin record (math/VectorKernels.h) is stored as "BoneInfluence": four weights, then four
// bone indices.
template <>
struct SerializeTraits<BoneInfluence> {
  static constexpr TransferKind kKind = TransferKind::kStructure;
  static const char* GetTypeString() { return "BoneInfluence"; }
  static constexpr TransferMetaFlags GetMetaFlags() { return 0; }
  template <class TransferFunction>
  static void Transfer(BoneInfluence& b, TransferFunction& transfer) {
    transfer.Transfer(b.weight[0], "weight[0]");
    transfer.Transfer(b.weight[1], "weight[1]");
    transfer.Transfer(b.weight[2], "weight[2]");
    transfer.Transfer(b.weight[3], "weight[3]");
    transfer.Transfer(b.boneIndex[0], "boneIndex[0]");
    transfer.Transfer(b.boneIndex[1], "boneIndex[1]");
    transfer.Transfer(b.boneIndex[2], "boneIndex[2]");
    transfer.Transfer(b.boneIndex[3], "boneIndex[3]");
  }
};

// The collision shapes a mesh keeps for its colliders; the physics components install the
// implementation (SetMeshCollisionDataFactory). The mesh owns it and tells it of changes.
class MeshCollisionData {
 public:
  virtual ~MeshCollisionData() = default;
  virtual void MarkDirty() = 0;
  virtual void AwakeFromLoad(Mesh& mesh, int mode) = 0;
  // Cooks what usageFlags asks for (bit 1 convex, bit 2 triangles); may run on the loading
  // thread, and touches nothing but the mesh's data and its own streams.
  virtual void CookOnLoadingThread(Mesh& mesh, int usageFlags) = 0;
};
using MeshCollisionDataFactory = MeshCollisionData* (*)(Mesh& mesh);
void SetMeshCollisionDataFactory(MeshCollisionDataFactory factory);

typedef std::vector<UInt8> IndexContainer;
typedef std::vector<SubMesh> SubMeshContainer;
typedef std::vector<BoneInfluence> BoneInfluenceContainer;
typedef std::vector<Matrix4x4f> BindPoseContainer;
typedef std::vector<MinMaxAABB> BoneBoundsContainer;
// Triangle indices collected from submeshes (lists and converted strips).
typedef std::vector<UInt32> TriangleIndices;

class Mesh : public NamedObject, public SubsetDrawableMesh {
  DECLARE_OBJECT_CLASS(Mesh, NamedObject, 43)
 public:
  // The index range record, not the drawing interface's view of it.
  using SubMesh = ::SubMesh;

  Mesh(MemoryLabel label, ObjectCreationMode mode);
  ~Mesh() override;

  void AwakeFromLoad(int mode) override;
  void AwakeFromLoadThreaded(int mode) override;
  bool ShouldIgnoreInReferenceScan() const override { return true; }
  void Reset() override;
  int GetRuntimeMemorySize() const override;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  // --- Data ---
  VertexData& GetVertexData() { return m_VertexData; }
  const VertexData& GetVertexData() const { return m_VertexData; }
  UInt32 GetVertexCount() const { return m_VertexData.GetVertexCount(); }
  UInt32 GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
  bool IsAvailable(int channel) const { return m_VertexData.HasChannel(channel); }
  template <class T>
  StrideIterator<T> GetChannelBegin(int channel) const {
    return m_VertexData.GetChannelIterator<T>(channel);
  }
  StrideIterator<Vector3f> GetVertexBegin() const {
    return GetChannelBegin<Vector3f>(kVertexChannelPosition);
  }
  StrideIterator<Vector3f> GetNormalBegin() const {
    return GetChannelBegin<Vector3f>(kVertexChannelNormal);
  }

  const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
  IndexContainer& GetIndexBufferMutable() { return m_IndexBuffer; }
  const UInt16* GetSubMeshIndices(int subMesh) const;
  UInt32 GetTotalIndexCount() const;
  const SubMeshContainer& GetSubMeshes() const { return m_SubMeshes; }
  SubMeshContainer& GetSubMeshesMutable() { return m_SubMeshes; }
  const SubMesh& GetSubMeshFast(int i) const { return m_SubMeshes[static_cast<size_t>(i)]; }
  size_t GetSubMeshCountFast() const { return m_SubMeshes.size(); }

  const BoneInfluenceContainer& GetSkin() const { return m_Skin; }
  BoneInfluenceContainer& GetSkinMutable() { return m_Skin; }
  bool HasBoneWeights() const { return !m_Skin.empty(); }
  const BindPoseContainer& GetBindPose() const { return m_BindPose; }
  BindPoseContainer& GetBindPoseMutable() { return m_BindPose; }
  // Replaces the bind poses; sends nothing.
  void SetBindPoses(const Matrix4x4f* poses, int count);

  const AABB& GetLocalAABB() const { return m_LocalAABB; }
  // Stores the bounds and sends the bounds notification.
  void SetBounds(const AABB& bounds);
  void SetSubMeshBounds(int subMesh, const AABB& bounds);

  UInt8 GetMeshCompression() const { return m_MeshCompression; }
  void SetMeshCompression(UInt8 level) { m_MeshCompression = level; }
  int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
  void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

  // --- Device buffer ---
  // The buffer ready for drawing the requested channels, or null without indices; missing
  // receives the requested channels the mesh does not have.
  VBO* AcquireDeviceBuffer(UInt32 requested, UInt32* missing);
  VBO* GetDeviceBuffer() const { return m_DeviceBuffer; }
  UInt32 GetDeviceBufferChannels() const { return m_DeviceBufferChannels; }
  // The device's vertex description of the channels in mask (no upload).
  void FillVertexBufferData(UInt32 mask, VertexBufferData& out, UInt32* missing);
  // Fills vbo with the channels in mask and the indices; false without indices.
  bool UploadTo(VBO& vbo, UInt32 mask, UInt32* missing);
  // Adds colour and uv2 with their defaults when asked for but absent, and brings colours into
  // the device's byte order when it wants that.
  void EnsureChannelsForSkinning(UInt32 mask);
  bool AreColorsInDeviceOrder() const { return m_ColorsInDeviceOrder; }
  bool NeedsVertexUpload() const { return m_VertexDataChanged; }
  bool NeedsIndexUpload() const { return m_IndexDataChanged; }

  // SubsetDrawableMesh: what DrawMeshSubset needs.
  VBO* GetVBOForChannels(uint32_t channelMask, uint32_t* availableChannels) override;
  int GetSubMeshCount() const override { return static_cast<int>(m_SubMeshes.size()); }
  const SubsetDrawableMesh::SubMesh& GetSubMesh(int index) const override;

  // --- Change notification ---
  void MarkChanged(UInt32 channels, bool indicesChanged);
  void NotifyBoundsChanged();
  bool IsCollisionDataDirty() const { return m_CollisionDataDirty; }
  void ClearCollisionDataDirty() { m_CollisionDataDirty = false; }
  void MarkCollisionDataDirty();
  MeshCollisionData* GetCollisionData() const { return m_CollisionData; }
  // Users link their own node to receive "OnDidModifyMesh", "OnDidModifyMeshBounds" and
  // "OnDidModifyMeshDelete".
  void AddUser(ListNode<Object>& node) { m_Users.push_back(node); }
  void AddDrawOnceUser(ListNode<Object>& node) { m_DrawOnceUsers.push_back(node); }
  // Called for every draw-once user when the bounds change and (with null) when the mesh dies.
  using DrawOnceUserHook = void (*)(Object& user, Mesh* mesh);
  static void SetDrawOnceUserHooks(DrawOnceUserHook boundsChanged, DrawOnceUserHook meshDeleted);

  // --- Fences ---
  void SetPendingFence(int token) {
    m_PendingFence = token;
    m_HasPendingFence = true;
  }
  bool HasPendingFence() const { return m_HasPendingFence; }
  void WaitOnPendingFence();

  // --- Skinning support ---
  // bonesPerVertex 4: the BoneInfluence array; 2: BoneInfluence2 records; 1: one int32 index
  // per vertex; else or without skin: null.
  const void* GetSkinForSkinning(int bonesPerVertex);
  int GetMaxBoneIndex();
  const BoneBoundsContainer& GetBoneBounds();
  void ClearSkinCaches();

  // --- Triangles ---
  // The three indices of triangle index over all submeshes; false past the last.
  bool GetTriangle(UInt32 triangleIndex, UInt32* indices) const;
  // Appends the triangles of one submesh (a strip converted), false for a bad index.
  bool GetSubMeshTriangles(TriangleIndices& out, int subMesh) const;
  void GetTriangles(TriangleIndices& out) const;
  UInt32 GetTotalTriangleCount() const;

  // This mesh becomes a copy of source with positions, normals and tangents transformed by m.
  void CopyTransformed(const Mesh& source, const Matrix4x4f& m);

  // --- Editing (the script-facing operations) ---
  // Returns the channels added.
  UInt32 ResizeVertices(UInt32 count, UInt32 channels, const StreamInfo* layout = nullptr);
  void SetChannels(UInt32 channels);
  void SetVertices(const Vector3f* positions, UInt32 count);
  // channel: normal, colour (values are ColorRGBAf), uv, uv2, tangent; values null or count 0
  // removes the channel. name: the script name used in the error.
  bool SetChannelArray(int channel, const void* values, UInt32 count, const char* name);
  // Fills channels for vertices [begin, end) with their defaults.
  void InitChannelsToDefault(UInt32 begin, UInt32 end, UInt32 channels);
  // Writes count colours (ColorRGBAf) / reads them back.
  void GetColors(ColorRGBAf* out) const;
  // indexSize: 2 or 4 bytes per supplied index.
  bool SetIndexData(const void* indices, UInt32 count, int subMesh, int indexSize, bool strip,
                    bool markCollisionDirty);
  // set_triangles: the whole mesh becomes one triangle list.
  bool SetTriangles(const SInt32* indices, UInt32 count);
  void SetSubMeshCount(UInt32 count);
  bool SetBoneWeights(const BoneInfluence* weights, UInt32 count);
  void Clear();
  void RecalculateBounds();
  void RecalculateSubMeshBounds(int subMesh);
  void RecalculateNormals();
  void Optimize();
  // The triangles of all submeshes, bounded by 65,536 vertices for 16-bit indices.
  static constexpr UInt32 kMaxVertexCountFor16BitIndices = 65536;

  // How often scripts wrote each part of the mesh, so that tests see which arrays an update
  // uploads (counted by the script bindings; nothing in the engine reads them).
  struct ScriptWrites {
    UInt32 vertices = 0;
    UInt32 normals = 0;
    UInt32 uv = 0;
    UInt32 uv2 = 0;
    UInt32 colors = 0;
    UInt32 triangles = 0;
    UInt32 boneWeights = 0;
    UInt32 bindposes = 0;
    UInt32 clears = 0;
    UInt32 recalculatedBounds = 0;
    UInt32 recalculatedNormals = 0;
  };
  ScriptWrites& GetScriptWrites() { return m_ScriptWrites; }

 private:
  // The index buffer, skin, bind poses and vertex data fields: the mesh's own, or (own false:
  // a compressed mesh, whose compressed record holds them) empty stand-ins; the bind poses are
  // always the mesh's own.
  template <class TransferFunction>
  void TransferStreams(TransferFunction& transfer, bool own);
  ScriptWrites m_ScriptWrites;
  friend class CompressedMesh;
  void ConvertColorsToStoredOrder();
  void ConvertColorsToDeviceOrder();
  void ReleaseDeviceBuffer();
  void SendToUsers(const MessageIdentifier& message);
  // Checks what a read gave (indices, skin and submeshes against the vertices); logs and leaves
  // an empty mesh when they do not fit.
  void ValidateLoadedData();

  VertexData m_VertexData;
  UInt8 m_MeshCompression = 0;
  int m_MeshUsageFlags = 0;
  IndexContainer m_IndexBuffer;
  SubMeshContainer m_SubMeshes;
  BindPoseContainer m_BindPose;
  BoneBoundsContainer m_BoneBoundsCache;
  BoneInfluenceContainer m_Skin;
  std::vector<BoneInfluence2> m_TwoBoneSkinCache;
  std::vector<SInt32> m_OneBoneSkinCache;
  int m_MaxBoneIndexCache = -1;
  AABB m_LocalAABB;
  MeshCollisionData* m_CollisionData = nullptr;
  bool m_CollisionDataDirty = false;
  List<Object> m_Users;
  List<Object> m_DrawOnceUsers;
  int m_PendingFence = 0;
  bool m_HasPendingFence = false;
  VBO* m_DeviceBuffer = nullptr;
  UInt32 m_DeviceBufferChannels = 0;
  UInt32 m_DeviceBufferMissing = 0;
  bool m_VertexDataChanged = true;
  bool m_IndexDataChanged = true;
  bool m_ColorsInDeviceOrder = false;
  mutable SubsetDrawableMesh::SubMesh m_DrawSubMesh;
};

// Instantiates Mesh's transfer passes for the object model (the class registration calls it).
void RegisterMeshTransferFunctions();
