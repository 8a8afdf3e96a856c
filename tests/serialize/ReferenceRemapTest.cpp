// The reference-remap pass: only references are visited, with the flags of their fields.
#include <gtest/gtest.h>

#include "SerializeTestSupport.h"
#include "baseclasses/PPtr.h"
#include "math/Vector3f.h"

using namespace serialize_test;

namespace {

// Logs each visited reference and answers with a shifted id, so a test can check both the order of
// visits and the write-back: 10 is logged as 10 and becomes 1010.
class RecordingFunctor : public GenerateIDFunctor {
 public:
  SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags flags) override {
    calls.emplace_back(id, flags);
    // Zero stays zero, so an empty reference must still be empty after the pass although it is
    // logged like the others.
    return id == 0 ? 0 : id + 1000;
  }
  std::vector<std::pair<SInt32, TransferMetaFlags>> calls;
};

struct Inner {
  PPtr<Object> m_Link;
  float m_Weight = 0;
  static const char* GetTypeString() { return "Inner"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Link, "m_Link", kHideInEditorMask);
    TRANSFER(m_Weight);
  }
};

// Each non-null reference starts with an id of its own, so the recorded calls show which field was
// visited and when. The plain fields between them must add no calls.
struct Holder {
  PPtr<Object> m_Strong{10};
  std::vector<PPtr<Object>> m_List{PPtr<Object>(20), PPtr<Object>(0), PPtr<Object>(22)};
  Vector3f m_Position;
  std::string m_Name = "n";
  std::vector<float> m_Values{1, 2};
  Inner m_Inner;
  std::map<PPtr<Object>, SInt32> m_Keyed{{PPtr<Object>(30), 1}};
  std::set<PPtr<Object>> m_Set{PPtr<Object>(40)};
  LazyPPtr<Object> m_Lazy;

  Holder() {
    m_Inner.m_Link = PPtr<Object>(50);
    m_Lazy.SetInstanceID(60);
  }
  static const char* GetTypeString() { return "Holder"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Strong, "m_Strong", kStrongPPtrMask);
    transfer.Transfer(m_List, "m_List", kComponentLinkMetaFlags);
    // Flags on a field without references: this 0x800 must neither be recorded nor leak into the
    // fields that follow.
    transfer.Transfer(m_Position, "m_Position", 0x800);
    TRANSFER(m_Name);
    TRANSFER(m_Values);
    // These flags are joined with those that Inner gives its own m_Link, so id 50 is recorded with
    // 0x800 | kHideInEditorMask.
    transfer.Transfer(m_Inner, "m_Inner", 0x800);
    TRANSFER(m_Keyed);
    TRANSFER(m_Set);
    TRANSFER(m_Lazy);
  }
};

TEST(ReferenceRemapTest, VisitsReferencesOnlyWithTheFlagsOfTheirFields) {
  Holder holder;
  RecordingFunctor functor;
  ReferenceRemapTransfer transfer(kTransferCloneObject, true);
  transfer.SetGenerateIDFunctor(&functor);
  transfer.Transfer(holder, "Base");

  const std::vector<std::pair<SInt32, TransferMetaFlags>> expected = {
      {10, kStrongPPtrMask},
      // The vector pushes its flags once; its elements are visited with flags 0.
      {20, kComponentLinkMetaFlags},
      {0, kComponentLinkMetaFlags},
      {22, kComponentLinkMetaFlags},
      {50, 0x800 | kHideInEditorMask},
      {30, 0},
      {40, 0},
      {60, 0},
  };
  EXPECT_EQ(functor.calls, expected);
  // Every push made during the walk has been popped again; the one entry left is the base entry
  // with flags 0.
  EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
  EXPECT_EQ(transfer.GetMetaFlags(), 0u);

  EXPECT_EQ(holder.m_Strong.GetInstanceID(), 1010);
  EXPECT_EQ(holder.m_List[0].GetInstanceID(), 1020);
  EXPECT_EQ(holder.m_List[1].GetInstanceID(), 0);
  EXPECT_EQ(holder.m_Inner.m_Link.GetInstanceID(), 1050);
  // Map keys and set elements are const inside their containers, so a new id has to appear as a
  // new key. One entry each makes begin() enough to find it.
  EXPECT_EQ(holder.m_Keyed.begin()->first.GetInstanceID(), 1030);
  EXPECT_EQ(holder.m_Set.begin()->GetInstanceID(), 1040);
  // Remapping a lazy reference changes its id from 60 to 1060 without resolving the object.
  EXPECT_FALSE(holder.m_Lazy.IsResolved());
  EXPECT_EQ(holder.m_Lazy.GetInstanceID(), 1060);
}

TEST(ReferenceRemapTest, WithoutWriteBackNothingChanges) {
  Holder holder;
  RecordingFunctor functor;
  ReferenceRemapTransfer transfer(0, false);
  transfer.SetGenerateIDFunctor(&functor);
  transfer.Transfer(holder, "Base");
  // The functor is still asked about all eight references (one strong, three in the list, then
  // inner, map key, set element and lazy), but its answers are dropped.
  EXPECT_EQ(functor.calls.size(), 8u);
  EXPECT_EQ(holder.m_Strong.GetInstanceID(), 10);
  EXPECT_EQ(holder.m_List[2].GetInstanceID(), 22);
  EXPECT_EQ(holder.m_Keyed.begin()->first.GetInstanceID(), 30);
  EXPECT_EQ(holder.m_Set.begin()->GetInstanceID(), 40);
  EXPECT_EQ(holder.m_Lazy.GetInstanceID(), 60);
}

TEST(ReferenceRemapTest, FlagStackPushesAndPops) {
  ReferenceRemapTransfer transfer(0, true);
  EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
  transfer.PushMetaFlag(0x40);
  transfer.PushMetaFlag(0x1);
  // A pushed flag is combined with the entry below it, 0x40 | 0x1 = 0x41, and a pop brings back
  // the earlier value as a whole.
  EXPECT_EQ(transfer.GetMetaFlags(), 0x41u);
  transfer.PopMetaFlag();
  EXPECT_EQ(transfer.GetMetaFlags(), 0x40u);
  transfer.PopMetaFlag();
  EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

}  // namespace
