/*
 * Implements the library level of a physics kit on top of Bullet: it creates the single SDK
 * object, its parameters and scenes, and the mesh data that shapes share. Kit objects and Bullet's
 * own blocks come from one allocation layer that puts a small header before each block, so freeing
 * needs only the pointer. Mesh creation checks or decodes its input, builds the object and then
 * adds it to the SDK's list under m_MeshMutex. Release refuses while the reference count is above
 * zero. The SDK must be created first, since that installs the allocation hooks, and its
 * destructor removes scenes before meshes.
 */
#include "physics/NxPhysicsSDK.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/MemoryManager.h"
#include "core/SlotPool.h"
#include "physics/BulletGlue.h"

using namespace physics_detail;

// ---- math helpers -------------------------------------------------------------------------------

void NxMat33::fromQuat(const NxQuat& q) {
  // Expects a unit quaternion; no normalisation is done. The result rotates column vectors: a
  // quarter turn about z has z = w = 0.7071, so zz = wz = 0.5, m[0][0] = 0, m[0][1] = -1 and
  // m[1][0] = 1, which takes the x axis to y.
  const NxReal xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const NxReal xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const NxReal wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m[0][0] = 1 - 2 * (yy + zz);
  m[0][1] = 2 * (xy - wz);
  m[0][2] = 2 * (xz + wy);
  m[1][0] = 2 * (xy + wz);
  m[1][1] = 1 - 2 * (xx + zz);
  m[1][2] = 2 * (yz - wx);
  m[2][0] = 2 * (xz - wy);
  m[2][1] = 2 * (yz + wx);
  m[2][2] = 1 - 2 * (xx + yy);
}

// Goes through Bullet's matrix type; the matrix must be a pure rotation, because a quaternion
// cannot carry scale or shear.
NxQuat NxMat33::toQuat() const {
  btQuaternion q;
  ToBt(*this).getRotation(q);
  return NxQuat(q.x(), q.y(), q.z(), q.w());
}

namespace physics_detail {

// The product applies b first and then a.
NxMat34 Multiply(const NxMat34& a, const NxMat34& b) { return ToNx(ToBt(a) * ToBt(b)); }
// Bullet inverts a transform by transposing its rotation part, so this holds only for rigid poses
// without scale.
NxMat34 Inverse(const NxMat34& a) { return ToNx(ToBt(a).inverse()); }

// The tolerance applies to each matrix element and each translation component separately, not to
// an angle or a distance, and a difference equal to it still passes.
bool IsIdentity(const NxMat34& m, float tolerance) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(m.M.m[r][c] - (r == c ? 1.0f : 0.0f)) > tolerance) return false;
  return std::fabs(m.t.x) <= tolerance && std::fabs(m.t.y) <= tolerance &&
         std::fabs(m.t.z) <= tolerance;
}

// ---- back-end allocation ----------------------------------------------------------------------

namespace {

// Every back-end block remembers who allocated it, so blocks made under one SDK's allocator are
// returned to it even when another allocator is current by then.
struct BlockHeader {
  NxUserAllocator* allocator;  // null: the engine heap; &gPoolMark: a kit pool
  void* base;                  // the heap block, or the pool the slot came from
};

// The allocator for new blocks only; freeing goes by the block's header instead.
std::atomic<NxUserAllocator*> gAllocator{nullptr};
// Only the address of this byte matters. It gives pooled blocks a marker that no real allocator
// can share, and it must not be called through.
char gPoolMark;
NxUserAllocator* const kPooled = reinterpret_cast<NxUserAllocator*>(&gPoolMark);

// The kit's per-body objects, each kind in slots of its own: a step walks every body and trigger
// object, and made among the broadphase's blocks they would spread over many more pages. Kept
// for the life of the process, like the hooks.
SlotPool& PoolOf(KitPool kind) {
  // Indexed by KitPool, so the order here must match that enum. Each slot has room for the header
  // as well as the object.
  static SlotPool* pools[kKitPoolCount] = {
      new SlotPool(sizeof(BlockHeader) + sizeof(btRigidBody), 64, kMemPhysics),
      new SlotPool(sizeof(BlockHeader) + sizeof(btCollisionObject), 128, kMemPhysics),
      new SlotPool(sizeof(BlockHeader) + sizeof(NxActor), 128, kMemPhysics),
      new SlotPool(sizeof(BlockHeader) + sizeof(NxShape), 128, kMemPhysics),
  };
  return *pools[kind];
}

// Returns null on failure; callers that need an exception throw it themselves. The alignment is
// raised to at least 16 and must be a power of two for the mask below to work.
void* BackEndAllocate(size_t size, int alignment) {
  const size_t align = std::max<size_t>(size_t(alignment), 16);
  const size_t total = size + align + sizeof(BlockHeader);
  NxUserAllocator* allocator = gAllocator.load();
  void* base = allocator ? allocator->malloc(total, 0)
                         : MallocAlignedWithLabel(total, 16, kMemPhysics, 0, __FILE__, __LINE__);
  if (!base) return nullptr;
  // Leaves room for the header, then rounds up. With base 0x1008 and alignment 16, data becomes
  // 0x1020 and the header sits at 0x1010. The shift is at most header size + align - 1, which the
  // extra bytes in total cover.
  const uintptr_t data = (uintptr_t(base) + sizeof(BlockHeader) + align - 1) & ~(align - 1);
  BlockHeader* header = reinterpret_cast<BlockHeader*>(data) - 1;
  header->allocator = allocator;
  header->base = base;
  return reinterpret_cast<void*>(data);
}

void BackEndFree(void* memory) {
  if (!memory) return;
  BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
  // The pool marker is tested first because it is also non-null and would otherwise be called as
  // an allocator. A pooled slot begins at its header, so the header's address is what goes back,
  // while the other two paths return the original base.
  if (header->allocator == kPooled)
    static_cast<SlotPool*>(header->base)->Free(header);
  else if (header->allocator)
    header->allocator->free(header->base);
  else
    FreeWithLabel(header->base, kMemPhysics);
}

}  // namespace

// Never returns null: it throws when memory runs out. Either path leaves a header in front of the
// object, so BackEndFree can release the result without knowing which one was taken.
void* AllocateKitObject(KitPool kind, size_t size) {
  static_assert(sizeof(BlockHeader) == 16, "a slot's object starts 16-aligned after its header");
  SlotPool& pool = PoolOf(kind);
  // A user's allocator sees every block, as before; so does a size the slot was not made for.
  void* slot = gAllocator.load() == nullptr && sizeof(BlockHeader) + size <= pool.GetSlotSize()
                   ? pool.Allocate()
                   : nullptr;
  // Reached with a user allocator, an oversized object or a pool that gave no slot.
  if (!slot) {
    void* memory = BackEndAllocate(size, 16);
    if (!memory) throw std::bad_alloc();
    return memory;
  }
  BlockHeader* header = static_cast<BlockHeader*>(slot);
  header->allocator = kPooled;
  header->base = &pool;
  return header + 1;
}

// Steps back over the header, since the pool knows the slot's address and not the object's.
bool InKitPool(KitPool kind, const void* object) {
  return PoolOf(kind).Contains(static_cast<const BlockHeader*>(object) - 1);
}

// May be switched while older blocks are alive, as each still names its own allocator.
void SetBackEndAllocator(NxUserAllocator* allocator) { gAllocator.store(allocator); }

}  // namespace physics_detail

// Throws instead of returning null, so the code here uses the result of new unchecked.
void* NxKitAllocated::operator new(size_t size) {
  void* memory = physics_detail::BackEndAllocate(size, 16);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void NxKitAllocated::operator delete(void* memory) { physics_detail::BackEndFree(memory); }

namespace physics_detail {

// Both functions must be replaced together: BackEndFree reads a header that only this allocation
// layer writes.
void InstallBackEndAllocator() { btAlignedAllocSetCustomAligned(BackEndAllocate, BackEndFree); }

}  // namespace physics_detail

// ---- SDK
// ------------------------------------------------------------------------------------------

namespace {
// Non-null while an SDK exists, which makes a second creation fail.
NxPhysicsSDK* gSDK = nullptr;
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator,
                                 NxUserOutputStream* outputStream, const NxPhysicsSDKDesc&,
                                 int* errorCode) {
  if (errorCode) *errorCode = NXE_NO_ERROR;
  // When both conditions hold, the report names the existing SDK, not the version. Nothing global
  // has been changed at this point.
  if (sdkVersion != NX_PHYSICS_SDK_VERSION || gSDK) {
    if (outputStream)
      outputStream->reportError(
          NXE_INVALID_OPERATION,
          gSDK ? "A physics SDK already exists" : "Physics SDK version mismatch", __FILE__,
          __LINE__);
    if (errorCode) *errorCode = NXE_INVALID_OPERATION;
    return nullptr;
  }
  // The hooks and the allocator are set before any kit object is made, because a block is tied to
  // the allocator current at its creation.
  InstallBackEndHooks();
  SetBackEndAllocator(allocator);
  NxPhysicsSDK* sdk = new NxPhysicsSDK();
  sdk->m_Output = outputStream;
  NxReal* p = sdk->m_Parameters;
  p[NX_SKIN_WIDTH] = 0.025f;
  // The sleep thresholds are kept squared, here 0.0225 and 0.0196, so a caller overriding them
  // must pass squared speeds too.
  p[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
  p[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
  p[NX_BOUNCE_THRESHOLD] = -2.0f;
  p[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
  p[NX_CONTINUOUS_CD] = 0.0f;
  p[NX_CCD_EPSILON] = 0.01f;
  p[NX_IMPROVED_SPRING_SOLVER] = 1.0f;
  // The wake counter: a body at rest falls asleep after this many seconds.
  gDeactivationTime = NX_SLEEP_INTERVAL;
  gSDK = sdk;
  return sdk;
}

void NxReleasePhysicsSDK(NxPhysicsSDK* sdk) {
  if (!sdk) return;
  // gSDK stays set and the user's allocator stays current until the destructor has finished.
  // Afterwards new back-end blocks come from the engine heap again.
  delete sdk;
  if (gSDK == sdk) gSDK = nullptr;
  SetBackEndAllocator(nullptr);
}

NxPhysicsSDK* NxGetPhysicsSDK() { return gSDK; }

// releaseScene takes the scene out of m_Scenes, which is what ends the loop. Scenes go first
// because their shapes use the meshes, which are then deleted without looking at their reference
// counts.
NxPhysicsSDK::~NxPhysicsSDK() {
  while (!m_Scenes.empty()) releaseScene(*m_Scenes.back());
  for (NxTriangleMesh* m : m_TriangleMeshes) delete m;
  for (NxConvexMesh* m : m_ConvexMeshes) delete m;
  for (NxCCDSkeleton* s : m_Skeletons) delete s;
  for (NxHeightField* h : m_HeightFields) delete h;
}

void NxPhysicsSDK::Report(NxErrorCode code, const char* message, const char* file, int line) const {
  if (m_Output) m_Output->reportError(code, message, file, line);
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, NxReal value) {
  // Index 0 is not a parameter, so valid values run from 1 to NX_PARAMS_NUM_VALUES - 1. Rejecting
  // it here also keeps the array access in bounds.
  if (int(parameter) <= 0 || int(parameter) >= NX_PARAMS_NUM_VALUES || !std::isfinite(value)) {
    Report(NXE_INVALID_PARAMETER, "setParameter: unknown parameter or non-finite value", __FILE__,
           __LINE__);
    return false;
  }
  m_Parameters[parameter] = value;
  return true;
}

NxReal NxPhysicsSDK::getParameter(NxParameter parameter) const {
  // An unknown parameter gives 0 without a report, which looks the same as a stored 0 such as the
  // default of NX_CONTINUOUS_CD.
  if (int(parameter) <= 0 || int(parameter) >= NX_PARAMS_NUM_VALUES) return 0;
  return m_Parameters[parameter];
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc) {
  if (!desc.isValid()) {
    Report(NXE_INVALID_PARAMETER, "createScene: invalid scene description", __FILE__, __LINE__);
    return nullptr;
  }
  NxScene* scene = new NxScene();
  // The scene is listed only once Init succeeds, so a failed one is deleted directly and not
  // through releaseScene.
  if (!scene->Init(*this, desc)) {
    delete scene;
    return nullptr;
  }
  m_Scenes.push_back(scene);
  return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene) {
  auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
  // A scene that is not in the list is ignored, not deleted.
  if (it == m_Scenes.end()) return;
  m_Scenes.erase(it);
  delete &scene;
}

// ---- meshes
// ---------------------------------------------------------------------------------------

NxTriangleMesh::~NxTriangleMesh() {
  // The shape refers to the array without owning it, so it is destroyed first. The vectors both
  // point into belong to the base class and outlive them.
  delete m_Shape;
  delete m_Array;
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream) {
  std::vector<float> vertices;
  std::vector<NxU32> indices;
  if (!ReadCookedTriangleMesh(stream, vertices, indices, this)) return nullptr;
  NxTriangleMesh* mesh = new NxTriangleMesh();
  mesh->m_Vertices = std::move(vertices);
  mesh->m_Indices = std::move(indices);
  // Bullet keeps pointers into these vectors and copies nothing, so they must be in the mesh by
  // now and must not be resized while m_Shape exists.
  mesh->m_Array = new btTriangleIndexVertexArray(
      int(mesh->m_Indices.size() / 3), reinterpret_cast<int*>(mesh->m_Indices.data()),
      3 * sizeof(NxU32), int(mesh->m_Vertices.size() / 3), mesh->m_Vertices.data(),
      3 * sizeof(float));
  mesh->m_Shape = new btBvhTriangleMeshShape(mesh->m_Array, true, true);
  // Only the list needs the lock; decoding and building the tree happen before it, so other
  // threads are not held up.
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  m_TriangleMeshes.push_back(mesh);
  return mesh;
}

bool NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh) {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  if (mesh.m_References > 0) {
    Report(NXE_INVALID_OPERATION, "releaseTriangleMesh: the mesh is still used by shapes", __FILE__,
           __LINE__);
    return false;
  }
  auto it = std::find(m_TriangleMeshes.begin(), m_TriangleMeshes.end(), &mesh);
  // A mesh that is not in this SDK's list is left alone, and false is returned without a report.
  if (it == m_TriangleMeshes.end()) return false;
  m_TriangleMeshes.erase(it);
  delete &mesh;
  return true;
}

// Unlike a triangle mesh, this stores only the points and indices and builds no Bullet shape.
NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream) {
  std::vector<float> vertices;
  std::vector<NxU32> indices;
  if (!ReadCookedConvexMesh(stream, vertices, indices, this)) return nullptr;
  NxConvexMesh* mesh = new NxConvexMesh();
  mesh->m_Vertices = std::move(vertices);
  mesh->m_Indices = std::move(indices);
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  m_ConvexMeshes.push_back(mesh);
  return mesh;
}

bool NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh) {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  // The count must be back to zero first, as shapes share the mesh's data.
  if (mesh.m_References > 0) {
    Report(NXE_INVALID_OPERATION, "releaseConvexMesh: the mesh is still used by shapes", __FILE__,
           __LINE__);
    return false;
  }
  auto it = std::find(m_ConvexMeshes.begin(), m_ConvexMeshes.end(), &mesh);
  if (it == m_ConvexMeshes.end()) return false;
  m_ConvexMeshes.erase(it);
  delete &mesh;
  return true;
}

NxU32 NxPhysicsSDK::getNbHeightFields() const {
  // The lock keeps the size from being read while another thread adds or removes an entry.
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  return NxU32(m_HeightFields.size());
}

NxU32 NxPhysicsSDK::getNbTriangleMeshes() const {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  return NxU32(m_TriangleMeshes.size());
}

NxU32 NxPhysicsSDK::getNbConvexMeshes() const {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  return NxU32(m_ConvexMeshes.size());
}

namespace {

NxU32 ReadIndex(const NxSimpleTriangleMesh& mesh, NxU32 triangle, int corner) {
  // The stride leads from triangle to triangle, and the corners lie packed inside one. With 16-bit
  // indices and a stride of 8, corner 1 of triangle 2 is at byte 2 * 8 + 2 = 18.
  const char* base =
      static_cast<const char*>(mesh.triangles) + size_t(triangle) * mesh.triangleStrideBytes;
  if (mesh.flags & NX_MF_16_BIT_INDICES) return reinterpret_cast<const NxU16*>(base)[corner];
  return reinterpret_cast<const NxU32*>(base)[corner];
}

NxVec3 ReadPoint(const NxSimpleTriangleMesh& mesh, NxU32 index) {
  // The stride may exceed 12 bytes when points are interleaved with other data: with a stride of
  // 32, point 3 starts at byte 96.
  const float* p = reinterpret_cast<const float*>(static_cast<const char*>(mesh.points) +
                                                  size_t(index) * mesh.pointStrideBytes);
  return NxVec3(p[0], p[1], p[2]);
}

}  // namespace

bool NxSimpleTriangleMesh::isValid() const {
  // Pointers and strides are checked before the loops below read through them. A mesh with points
  // but no triangles is valid.
  if (numVertices == 0 || !points || pointStrideBytes < 12) return false;
  if (numTriangles > 0) {
    // Three indices of 2 or 4 bytes.
    const NxU32 indexBytes = (flags & NX_MF_16_BIT_INDICES) ? 6 : 12;
    if (!triangles || triangleStrideBytes < indexBytes) return false;
    // Keeps 3 * numVertices within 32 bits.
    if (!(flags & NX_MF_16_BIT_INDICES) && numVertices > 0xFFFFFFFFu / 3) return false;
  }
  for (NxU32 i = 0; i < numVertices; ++i)
    if (!ReadPoint(*this, i).isFinite()) return false;
  for (NxU32 t = 0; t < numTriangles; ++t)
    for (int c = 0; c < 3; ++c)
      if (ReadIndex(*this, t, c) >= numVertices) return false;
  return true;
}

NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh) {
  // isValid accepts a mesh without triangles, but the inner radius needs faces.
  if (!mesh.isValid() || mesh.numTriangles == 0) {
    Report(NXE_INVALID_PARAMETER, "createCCDSkeleton: invalid mesh", __FILE__, __LINE__);
    return nullptr;
  }
  NxCCDSkeleton* skeleton = new NxCCDSkeleton();
  NxVec3 centre;
  for (NxU32 i = 0; i < mesh.numVertices; ++i) {
    skeleton->m_Points.push_back(ReadPoint(mesh, i));
    centre += skeleton->m_Points.back();
  }
  // The plain average of the vertices, so a duplicated vertex counts twice. isValid has ruled out
  // a division by zero.
  centre = centre * (1.0f / NxReal(mesh.numVertices));
  // The sphere around the centroid that stays inside every face plane.
  NxReal inner = FLT_MAX;
  for (NxU32 t = 0; t < mesh.numTriangles; ++t) {
    const NxVec3 a = ReadPoint(mesh, ReadIndex(mesh, t, 0));
    const NxVec3 b = ReadPoint(mesh, ReadIndex(mesh, t, 1));
    const NxVec3 c = ReadPoint(mesh, ReadIndex(mesh, t, 2));
    NxVec3 n = (b - a).cross(c - a);
    const NxReal length = n.magnitude();
    // The length is twice the triangle's area. A degenerate triangle has no usable normal and is
    // skipped.
    if (length <= 1e-12f) continue;
    n = n * (1.0f / length);
    // Distance from the centre to the face's plane; the absolute value makes the winding order
    // irrelevant. A cube of side 2 gives 1 for each face, so its inner radius is 1.
    inner = std::min(inner, std::fabs((centre - a).dot(n)));
  }
  skeleton->m_Centre = centre;
  // If every triangle was degenerate, inner was never lowered and the radius becomes 0.
  skeleton->m_InnerRadius = inner == FLT_MAX ? 0.0f : inner;
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  m_Skeletons.push_back(skeleton);
  return skeleton;
}

void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton) {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  if (skeleton.m_References > 0) {
    Report(NXE_INVALID_OPERATION, "releaseCCDSkeleton: the skeleton is still used by shapes",
           __FILE__, __LINE__);
    return;
  }
  auto it = std::find(m_Skeletons.begin(), m_Skeletons.end(), &skeleton);
  if (it == m_Skeletons.end()) return;
  m_Skeletons.erase(it);
  delete &skeleton;
}

bool NxHeightFieldDesc::isValid() const {
  // A stride of 4 is one packed sample. The upper bounds allow 65536 * 65536 samples, one more
  // than 32 bits can index, hence the size_t arithmetic when loading.
  return nbRows >= 2 && nbColumns >= 2 && samples && sampleStride >= 4 && nbRows <= 0x10000 &&
         nbColumns <= 0x10000;
}

bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc) {
  if (!desc.isValid()) return false;
  // While shapes use the field its size is fixed, so the resizes below do not move the storage.
  // Both checks come before any change, so a refused call leaves the old heights in place.
  if (m_References > 0 && (desc.nbRows != m_Rows || desc.nbColumns != m_Columns)) return false;
  m_Rows = desc.nbRows;
  m_Columns = desc.nbColumns;
  m_Samples.resize(size_t(m_Rows) * m_Columns);
  m_Heights.resize(m_Samples.size());
  m_Materials.resize(2 * m_Samples.size());
  const char* base = static_cast<const char*>(desc.samples);
  // The first sample's flag decides the diagonal for the whole field; the flags of later samples
  // are not read. Samples are copied out with memcpy because an arbitrary stride may leave them
  // unaligned.
  NxHeightFieldSample first;
  std::memcpy(&first, base, sizeof(first));
  m_Tessellated = first.tessFlag != 0;
  for (NxU32 r = 0; r < m_Rows; ++r)
    for (NxU32 c = 0; c < m_Columns; ++c) {
      NxHeightFieldSample sample;
      // The source and m_Heights are row-major, while m_Samples is transposed. In a field of 3
      // rows and 4 columns, sample (1, 2) is read from index 6, goes to m_Samples[2 * 3 + 1 = 7]
      // and puts its materials at 12 and 13.
      std::memcpy(&sample, base + (size_t(r) * m_Columns + c) * desc.sampleStride, sizeof(sample));
      const int16_t h = sample.height;
      m_Materials[2 * (size_t(r) * m_Columns + c)] = sample.materialIndex0;
      m_Materials[2 * (size_t(r) * m_Columns + c) + 1] = sample.materialIndex1;
      // The back end reads sample (x, z) at z * width + x, x along the rows.
      m_Samples[size_t(c) * m_Rows + r] = h;
      // The raw sample value, without any scale.
      m_Heights[size_t(r) * m_Columns + c] = NxReal(h);
    }
  return true;
}

NxHeightField* NxPhysicsSDK::createHeightField(const NxHeightFieldDesc& desc) {
  NxHeightField* field = new NxHeightField();
  // A new field has no references, so only an invalid description can fail here.
  if (!field->loadFromDesc(desc)) {
    delete field;
    Report(NXE_INVALID_PARAMETER, "createHeightField: invalid description", __FILE__, __LINE__);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  m_HeightFields.push_back(field);
  return field;
}

void NxPhysicsSDK::releaseHeightField(NxHeightField& field) {
  std::lock_guard<std::mutex> lock(m_MeshMutex);
  // Refusal is visible only through the report, as nothing is returned.
  if (field.m_References > 0) {
    Report(NXE_INVALID_OPERATION, "releaseHeightField: the height field is still used", __FILE__,
           __LINE__);
    return;
  }
  auto it = std::find(m_HeightFields.begin(), m_HeightFields.end(), &field);
  if (it == m_HeightFields.end()) return;
  m_HeightFields.erase(it);
  delete &field;
}
