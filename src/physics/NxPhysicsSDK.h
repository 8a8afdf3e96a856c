// The physics kit's root object: parameters, scenes and shared meshes. One SDK at a time; the
// back end's allocations go to the allocator given at creation, or to the engine allocator
// under the physics label.
#pragma once

#include <mutex>
#include <vector>

#include "physics/NxMeshes.h"
#include "physics/NxScene.h"
#include "physics/NxTypes.h"

struct NxPhysicsSDKDesc {
  NxU32 hwPageSize = 65536;
  NxU32 hwPageMax = 256;
  NxU32 hwConvexMax = 2048;
  NxU32 cookerThreadMask = 0;
  NxU32 flags = 0x80000000;  // no hardware
  NxU32 gpuHeapSize = 128;
  NxU32 meshCacheSize = 0xFFFFFFFF;
};

class NxPhysicsSDK : public NxKitAllocated {
 public:
  // Parameters by number (NxParameter). Written values read back exactly. Defaults: skin width
  // 0.025, sleep velocities squared 0.0225 and 0.0196, bounce threshold -2, maximum angular
  // velocity 7, continuous collision 0, its epsilon 0.01, improved spring solver 1.
  bool setParameter(NxParameter parameter, NxReal value);
  NxReal getParameter(NxParameter parameter) const;

  NxScene* createScene(const NxSceneDesc& desc);
  void releaseScene(NxScene& scene);
  NxU32 getNbScenes() const { return NxU32(m_Scenes.size()); }

  // Meshes from cooked streams; the stream content is checked and refused with a report when
  // it is not a well-formed cooked mesh. Safe to call from a loading thread.
  NxTriangleMesh* createTriangleMesh(const NxStream& stream);
  bool releaseTriangleMesh(NxTriangleMesh& mesh);  // false while shapes use it
  NxConvexMesh* createConvexMesh(const NxStream& stream);
  bool releaseConvexMesh(NxConvexMesh& mesh);
  NxCCDSkeleton* createCCDSkeleton(const NxSimpleTriangleMesh& mesh);
  void releaseCCDSkeleton(NxCCDSkeleton& skeleton);
  NxHeightField* createHeightField(const NxHeightFieldDesc& desc);
  void releaseHeightField(NxHeightField& field);
  NxU32 getNbTriangleMeshes() const;
  NxU32 getNbConvexMeshes() const;
  NxU32 getNbHeightFields() const;

  NxUserOutputStream* getOutputStream() const { return m_Output; }
  // Reports through the output stream (error code, message, file, line).
  void Report(NxErrorCode code, const char* message, const char* file, int line) const;

 private:
  friend NxPhysicsSDK* NxCreatePhysicsSDK(NxU32, NxUserAllocator*, NxUserOutputStream*,
                                          const NxPhysicsSDKDesc&, int*);
  friend void NxReleasePhysicsSDK(NxPhysicsSDK*);
  NxPhysicsSDK() = default;
  ~NxPhysicsSDK();

  NxReal m_Parameters[NX_PARAMS_NUM_VALUES] = {};
  NxUserOutputStream* m_Output = nullptr;
  std::vector<NxScene*> m_Scenes;
  mutable std::mutex m_MeshMutex;
  std::vector<NxTriangleMesh*> m_TriangleMeshes;
  std::vector<NxConvexMesh*> m_ConvexMeshes;
  std::vector<NxCCDSkeleton*> m_Skeletons;
  std::vector<NxHeightField*> m_HeightFields;
};

// Creates the SDK; null when the version is not NX_PHYSICS_SDK_VERSION or an SDK already
// exists (errorCode receives NXE_INVALID_OPERATION then). allocator may be null.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator,
                                 NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
                                 int* errorCode = nullptr);
void NxReleasePhysicsSDK(NxPhysicsSDK* sdk);
NxPhysicsSDK* NxGetPhysicsSDK();

// Cooking: meshes into our own cooked byte format (checked again when read). Thread-safe; the
// output stream given at initialisation receives the reports.
bool NxInitCooking(NxUserAllocator* allocator = nullptr, NxUserOutputStream* output = nullptr);
void NxCloseCooking();
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
// Hulls are limited to 256 vertices; larger hulls are reduced to at most that many.
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
constexpr NxU32 kNxMaxHullVertices = 256;
