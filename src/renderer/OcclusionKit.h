// The seam to a precomputed-visibility (PVS) kit: loading level data, making a query object on
// caller storage, portal states, an occlusion buffer and the box test. The default kit knows no
// data format, so every level behaves as having no PVS data and is frustum-culled only.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"

struct Plane;
struct OcclusionData;
struct OcclusionQuery;
struct OcclusionBuffer;

// Storage the scene hands the kit for one query object and for one occlusion buffer.
constexpr int kOcclusionQueryStorageSize = 118784;
constexpr int kOcclusionBufferStorageSize = 34816;

struct OcclusionCamera {
  Matrix4x4f worldToClip;
  Vector3f position;
  const Plane* extraPlanes = nullptr;
  int extraPlaneCount = 0;
};

class OcclusionKit {
 public:
  virtual ~OcclusionKit() = default;
  // Null when the bytes are not data of this kit.
  virtual OcclusionData* LoadData(const uint8_t* bytes, int count) = 0;
  virtual void FreeData(OcclusionData* data) = 0;
  // The data's bytes as they are written back out.
  virtual std::vector<uint8_t> SaveData(const OcclusionData& data) = 0;
  virtual int GetObjectCount(const OcclusionData& data) = 0;
  virtual int GetPortalCount(const OcclusionData& data) = 0;
  virtual int GetObjectUserIndex(const OcclusionData& data, int object) = 0;
  virtual int GetPortalUserIndex(const OcclusionData& data, int portal) = 0;
  // Bytes of one bit per portal, rounded up to whole 32-bit words.
  virtual int GetPortalBufferSize(const OcclusionData& data) = 0;
  virtual OcclusionQuery* MakeQuery(const OcclusionData& data, void* storage) = 0;
  virtual void DestroyQuery(OcclusionQuery* query) = 0;
  // Portal k is closed in later queries when its bit is clear.
  virtual void SetPortalStates(OcclusionQuery* query, uint32_t* bits, int portalCount) = 0;
  virtual OcclusionBuffer* MakeBuffer(void* storage16) = 0;
  virtual void AttachBuffer(OcclusionQuery* query, OcclusionBuffer* buffer) = 0;
  virtual void DetachBuffer(OcclusionQuery* query) = 0;
  // Fills the visible PVS objects' indices; answers whether they were frustum-tested already.
  virtual bool Query(OcclusionQuery* query, uint32_t mode, const OcclusionCamera& camera,
                     std::vector<int>& visibleObjects) = 0;
  virtual bool IsBoxVisible(OcclusionBuffer* buffer, const Vector3f& min, const Vector3f& max) = 0;
};

inline void SetPortalBit(uint32_t* bits, int portal, bool open) {
  if (open)
    bits[portal >> 5] |= 1u << (portal & 31);
  else
    bits[portal >> 5] &= ~(1u << (portal & 31));
}

// The kit the scene registry uses (never null: the null kit by default). A kit set here stays
// owned by the caller; null restores the null kit.
OcclusionKit& GetOcclusionKit();
void SetOcclusionKit(OcclusionKit* kit);
