/*
 * Holds the one current occlusion kit behind a pointer that starts at a built-in kit doing
 * nothing. Callers therefore need no null check, and because that kit loads no data, it yields no
 * query or buffer either.
 */
#include "renderer/OcclusionKit.h"

namespace {

// Knows no data: every load fails, so nothing else is ever called with data of its own.
class NullOcclusionKit final : public OcclusionKit {
 public:
  OcclusionData* LoadData(const uint8_t*, int) override { return nullptr; }
  void FreeData(OcclusionData*) override {}
  std::vector<uint8_t> SaveData(const OcclusionData&) override { return {}; }
  int GetObjectCount(const OcclusionData&) override { return 0; }
  int GetPortalCount(const OcclusionData&) override { return 0; }
  int GetObjectUserIndex(const OcclusionData&, int) override { return -1; }
  int GetPortalUserIndex(const OcclusionData&, int) override { return -1; }
  int GetPortalBufferSize(const OcclusionData&) override { return 0; }
  OcclusionQuery* MakeQuery(const OcclusionData&, void*) override { return nullptr; }
  void DestroyQuery(OcclusionQuery*) override {}
  void SetPortalStates(OcclusionQuery*, uint32_t*, int) override {}
  OcclusionBuffer* MakeBuffer(void*) override { return nullptr; }
  void AttachBuffer(OcclusionQuery*, OcclusionBuffer*) override {}
  void DetachBuffer(OcclusionQuery*) override {}
  bool Query(OcclusionQuery*, uint32_t, const OcclusionCamera&,
             std::vector<int>& visible) override {
    // Drops indices left by an earlier query, since the caller's vector may be reused.
    visible.clear();
    return true;
  }
  // Without occlusion data no box can be proved hidden, so each one counts as visible.
  bool IsBoxVisible(OcclusionBuffer*, const Vector3f&, const Vector3f&) override { return true; }
};

NullOcclusionKit gNullKit;
OcclusionKit* gKit = &gNullKit;

}  // namespace

OcclusionKit& GetOcclusionKit() { return *gKit; }
// Only swaps the pointer: the kit must outlive its use here, and objects made by the previous kit
// are not carried over.
void SetOcclusionKit(OcclusionKit* kit) { gKit = kit != nullptr ? kit : &gNullKit; }
