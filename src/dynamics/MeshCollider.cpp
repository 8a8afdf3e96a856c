/*
 * Builds a collision shape from a Mesh and keeps track of who must release the kit mesh beneath
 * it. Create picks the kit mesh, shared or privately cooked, and CreateWithKitMesh wraps it in a
 * convex or triangle shape. m_UsesSharedMesh records that choice and decides in Cleanup and
 * ReCreate whether the kit mesh is released, so it must describe the current shape until that
 * shape is gone. m_BuiltFromMesh holds the instance ID of the last mesh Create handled, which lets
 * SetSharedMesh skip needless rebuilds.
 */
#include "dynamics/MeshCollider.h"

#include "baseclasses/MessageHandler.h"
#include "dynamics/CollisionMeshData.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "physics/NxPhysicsSDK.h"

namespace {

void HandleMeshDeleted(Object* receiver, int, MessageData&) {
  static_cast<MeshCollider*>(receiver)->Cleanup();
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(MeshCollider, false)

MeshCollider::MeshCollider(MemoryLabel label, ObjectCreationMode mode)
    : Collider(label, mode), m_MeshUserNode(this) {}

MeshCollider::~MeshCollider() {
  // The base destruction would release the shape only: a private kit mesh must go with it.
  MeshCollider::Cleanup();
}

void MeshCollider::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted);
}

void MeshCollider::AwakeFromLoad(int mode) {
  if (m_Shape != nullptr) {
    // Loaded fields may disagree with the live shape, so the shape itself is asked. The rebuild
    // applies both m_Convex and the smooth flag, and may leave no shape, hence the second null
    // test.
    if ((m_Shape->getType() == NX_SHAPE_CONVEX) != m_Convex) SetConvex(m_Convex);
    if (m_Shape != nullptr) {
      NxU32 flags = 0;
      if (m_Shape->getType() == NX_SHAPE_CONVEX) {
        NxConvexShapeDesc desc;
        m_Shape->saveToDesc(desc);
        flags = desc.meshFlags;
      } else {
        NxTriangleMeshShapeDesc desc;
        m_Shape->saveToDesc(desc);
        flags = desc.meshFlags;
      }
      if (((flags & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0) != m_SmoothSphereCollisions)
        SetSmoothSphereCollisions(m_SmoothSphereCollisions);
    }
  }
  // Rebuilds only if the loaded mesh differs from the one last built; otherwise the ID test
  // returns at once.
  SetSharedMesh(m_Mesh);
  Collider::AwakeFromLoad(mode);
}

void MeshCollider::Reset() {
  Super::Reset();
  PhysicsServices& services = GetPhysicsServices();
  if (GetGameObjectPtr() != nullptr && services.meshFilterMesh != nullptr &&
      m_Mesh.GetInstanceID() == 0) {
    Mesh* filterMesh = services.meshFilterMesh(GetGameObject());
    // When the filter has no mesh either, both pointers are equal and nothing is built.
    if (PPtr<Mesh>(filterMesh) != m_Mesh) {
      m_Mesh = filterMesh;
      CreateIgnoringRigidbody(nullptr);
    }
  }
  m_SmoothSphereCollisions = false;
  m_Convex = false;
}

Mesh* MeshCollider::GetSharedMesh() const { return m_Mesh; }

void MeshCollider::SetSharedMesh(Mesh* mesh) {
  const SInt32 id = mesh != nullptr ? mesh->GetInstanceID() : 0;
  // Without a game object the mesh is only stored and this ID stays old, so a later AwakeFromLoad
  // still sees the difference and builds.
  if (id == m_BuiltFromMesh) return;
  m_Mesh = mesh;
  // Only an enabled collider gets a shape: a disabled one would otherwise collide.
  if (GetGameObjectPtr() != nullptr) CreateIgnoringRigidbody(nullptr);
}

void MeshCollider::SetConvex(bool convex) {
  m_Convex = convex;
  if (m_Shape != nullptr) Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth) {
  m_SmoothSphereCollisions = smooth;
  if (m_Shape != nullptr) Create(nullptr);
}

void MeshCollider::Create(Rigidbody* ignore) {
  // Must run before m_UsesSharedMesh changes below, since Cleanup reads it to decide the fate of
  // the old kit mesh.
  if (m_Shape != nullptr) Cleanup();
  // Also needed without a shape: an earlier Create may have linked the node and then got no shape.
  m_MeshUserNode.RemoveFromList();
  Mesh* mesh = m_Mesh;
  if (mesh == nullptr) {
    m_BuiltFromMesh = 0;
    return;
  }
  // Recorded before the empty-mesh test, so setting the same empty mesh again does not retry.
  m_BuiltFromMesh = mesh->GetInstanceID();
  if (mesh->GetVertexCount() == 0 || mesh->GetTotalIndexCount() == 0) return;

  Matrix4x4f scale;
  const int type = GetComponentTransform().GetWorldScaleMatrix(scale);
  CollisionMeshData* data = CollisionMeshData::Of(*mesh);
  void* kitMesh = nullptr;
  // The shared forms carry no scale, so a scaled transform needs its own cooking with the scale
  // passed in, as does a mesh with missing or outdated collision data.
  if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0 || data == nullptr ||
      data->IsDirty()) {
    m_UsesSharedMesh = false;
    kitMesh = CollisionMeshData::CookKitMesh(*mesh, m_Convex, scale, type);
  } else {
    m_UsesSharedMesh = true;
    kitMesh = m_Convex ? static_cast<void*>(data->GetSharedConvexMesh(*mesh))
                       : static_cast<void*>(data->GetSharedTriangleMesh(*mesh));
  }
  if (kitMesh == nullptr) return;
  mesh->AddUser(m_MeshUserNode);
  CreateWithKitMesh(kitMesh, ignore);
  // A private mesh no shape took would be lost.
  if (m_Shape == nullptr && !m_UsesSharedMesh) ReleaseKitMesh(kitMesh, m_Convex);
}

void MeshCollider::CreateWithKitMesh(void* kitMesh, Rigidbody* ignore) {
  const NxU32 flags = m_SmoothSphereCollisions ? NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS) : 0u;
  if (m_Convex) {
    NxConvexShapeDesc desc;
    desc.meshData = static_cast<NxConvexMesh*>(kitMesh);
    desc.meshFlags = flags;
    CreateShape(desc, true, ignore);
  } else {
    NxTriangleMeshShapeDesc desc;
    desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
    desc.meshFlags = flags;
    desc.meshPagingMode = 0;
    CreateShape(desc, true, ignore);
  }
}

void* MeshCollider::ShapeKitMesh() const {
  if (m_Shape == nullptr) return nullptr;
  // The shape's type decides, not m_Convex, which may already hold the new setting.
  if (m_Shape->getType() == NX_SHAPE_CONVEX) return m_Shape->getConvexMesh();
  return m_Shape->getTriangleMesh();
}

void MeshCollider::ReleaseKitMesh(void* kitMesh, bool convex) {
  NxPhysicsSDK* sdk = GetPhysicsSDK();
  if (kitMesh == nullptr || sdk == nullptr) return;
  if (convex)
    sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(kitMesh));
  else
    sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(kitMesh));
}

void MeshCollider::Cleanup() {
  m_MeshUserNode.RemoveFromList();
  if (m_Shape == nullptr) return;
  // Type and kit mesh are read while the shape still exists. After SetConvex(true) on a triangle
  // shape, m_Convex is already true here, yet the old mesh must be released as a triangle mesh.
  const bool convex = m_Shape->getType() == NX_SHAPE_CONVEX;
  void* kitMesh = ShapeKitMesh();
  Collider::Cleanup();
  if (!m_UsesSharedMesh) ReleaseKitMesh(kitMesh, convex);
}

void MeshCollider::ReCreate() {
  if (m_Shape == nullptr) return;
  void* kitMesh = ShapeKitMesh();
  const bool convex = m_Shape->getType() == NX_SHAPE_CONVEX;
  // The base version is called on purpose: this class's Cleanup would also release a private kit
  // mesh and unlink the mesh user node, and both are still needed for the new shape.
  Collider::Cleanup();
  CreateWithKitMesh(kitMesh, nullptr);
  if (m_Shape == nullptr && !m_UsesSharedMesh) {
    ReleaseKitMesh(kitMesh, convex);
    m_MeshUserNode.RemoveFromList();
  }
}

// ReCreate would not do, as a private kit mesh has the old scale cooked in. Going through Create
// also returns to the shared form once the scale is gone.
void MeshCollider::ScaleChanged() { Create(nullptr); }

void MeshCollider::TransformChanged(int changeMask) {
  Collider::TransformChanged(changeMask);
  UpdateShapeAfterTransformChange(changeMask);
}
