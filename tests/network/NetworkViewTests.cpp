// The network view's stored fields: their layout after m_Enabled, the binary round trip, the
// remap pass meeting only the observed reference, Reset observing the Transform, and the scope
// and initial-sent sets.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TransferRecorder.h"
#include "TransferTestSupport.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "scene/GameObjectUtility.h"
#include "serialize/TypeTreeTransfer.h"

namespace {
constexpr int kTransformClassID = 4;
}  // namespace

TEST(NetworkViewClass, StoredFieldsAndTheObservedTransform) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  std::string error;
  Korva::Component* transform = AddComponent(*gameObject, kTransformClassID, nullptr, &error);
  ASSERT_NE(transform, nullptr) << error;
  auto* view =
      static_cast<NetworkView*>(AddComponent(*gameObject, NetworkView::kClassID, nullptr, &error));
  ASSERT_NE(view, nullptr) << error;
  EXPECT_EQ(view->GetObserved(), transform);
  EXPECT_EQ(view->GetStateSynchronization(), 1);
  EXPECT_TRUE(view->GetViewID().IsUnassigned());
  // This binary's Transform is the stand-in, which the hierarchy walk of a scene destroy cannot
  // read: the object goes without it.
  DestroyObjectNow(gameObject);

  // The passes on a view of its own, observing a component.
  Korva::GameObject* owner = NewObject<Korva::GameObject>();
  owner->Reset();
  transform = AddComponent(*owner, kTransformClassID, nullptr, &error);
  view = NewObject<NetworkView>();
  view->SetObserved(transform);
  TransferRecorder recorder;
  view->Transfer(recorder);
  const std::vector<std::string> expected = {"m_StateSynchronization int 0x0",
                                             "m_Observed PPtr<Component> 0x0",
                                             "  m_FileID SInt32 0x1",
                                             "  m_PathID SInt32 0x1",
                                             "m_ViewID NetworkViewID 0x10",
                                             "  m_ID UInt32 0x0",
                                             "  m_Type UInt32 0x0"};
  ASSERT_GE(recorder.lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(recorder.lines.end() - std::ptrdiff_t(expected.size()),
                                     recorder.lines.end()),
            expected);
  // Right after the behaviour's enabled flag and its alignment.
  ASSERT_GE(recorder.lines.size(), expected.size() + 2);
  EXPECT_EQ(recorder.lines[recorder.lines.size() - expected.size() - 1], "Align");
  EXPECT_EQ(recorder.lines[recorder.lines.size() - expected.size() - 2].rfind("m_Enabled ", 0), 0u);
  // Of the view's own fields the remap pass meets only the observed component (the 0 is the
  // unattached view's scene-object link).
  EXPECT_EQ(recorder.references, (std::vector<SInt32>{0, transform->GetInstanceID()}));

  // The type tree: the id is two words (8 bytes) that inherit the field's meta flag.
  TypeTree tree;
  GenerateTypeTree(*view, &tree);
  EXPECT_EQ(tree.m_Type, "NetworkView");
  const TypeTree& viewID = tree.m_Children.back();
  EXPECT_EQ(viewID.m_Name, "m_ViewID");
  EXPECT_EQ(viewID.m_ByteSize, 8);
  for (const TypeTree& word : viewID.m_Children) EXPECT_EQ(word.m_MetaFlag & 0x10u, 0x10u);
  const TypeTree& observed = *std::prev(tree.m_Children.end(), 2);
  EXPECT_EQ(observed.m_Type, "PPtr<Component>");
  EXPECT_EQ(std::prev(tree.m_Children.end(), 3)->m_Type, "int");

  view->SetStateSynchronization(2);
  transfer_test::Bytes written = transfer_test::WriteBytes(*view);
  NetworkView* copy = NewObject<NetworkView>();
  transfer_test::ReadBytes(written, *copy);
  EXPECT_EQ(copy->GetStateSynchronization(), 2);
  EXPECT_EQ(copy->GetObserved(), transform);
  DestroyObjectNow(copy);
  DestroyObjectNow(view);
  DestroyObjectNow(owner);
}

TEST(NetworkViewClass, ScopeAndInitialSentGrowAndLogAtLevelOne) {
  NetworkManager* manager = NewObject<NetworkManager>();
  SetManagerInContext(kNetworkManagerSlot, manager);
  manager->SetDebugLevel(1);
  NetworkView* view = NewObject<NetworkView>();
  LogCapture log;
  EXPECT_TRUE(view->IsInScope(3));  // beyond the set
  view->SetScope(2, false);
  EXPECT_TRUE(log.Contains("New scope index 2 is now out of scope for AllocatedID: 0"));
  EXPECT_FALSE(view->IsInScope(2));
  // The entries the growth added stay in scope, as they counted before.
  EXPECT_TRUE(view->IsInScope(0));
  EXPECT_TRUE(view->IsInScope(1));
  view->SetScope(2, true);
  EXPECT_TRUE(log.Contains("Scope index 2 is now in scope for AllocatedID: 0"));

  log.Clear();
  view->SetInitialSent(4, false);  // beyond the set and clearing: nothing grows
  EXPECT_FALSE(view->GetInitialSent(4));
  view->SetInitialSent(4, true);  // grows without a line
  EXPECT_TRUE(view->GetInitialSent(4));
  EXPECT_FALSE(view->GetInitialSent(3));
  EXPECT_TRUE(log.Records().empty());
  view->SetInitialSent(3, true);
  EXPECT_TRUE(log.Contains("Initial state being sent to index 3"));
  manager->SetDebugLevel(0);
  log.Clear();
  view->SetScope(1, false);
  EXPECT_TRUE(log.Records().empty());

  view->SetOwnerAddress(NetKit::SystemAddress::FromOctets(127, 0, 0, 1, 5000));
  view->ResetForDisconnect();
  EXPECT_FALSE(view->GetInitialSent(4));
  EXPECT_EQ(view->GetOwnerAddress(), (NetKit::SystemAddress{0, 0}));
  DestroyObjectNow(view);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
}

TEST(NetworkViewClass, AwakeAndEnablingLinkIntoTheManagersLists) {
  NetworkManager* manager = NewObject<NetworkManager>();
  SetManagerInContext(kNetworkManagerSlot, manager);
  NetworkView* synced = NewObject<NetworkView>();
  synced->AwakeFromLoad(kAwakeFromLoad);
  synced->AddToManager();
  NetworkView* off = NewObject<NetworkView>();
  off->SetStateSynchronization(NetworkView::kOff);
  off->AddToManager();
  auto count = [](NetworkManager::NetworkViewList& list) {
    int n = 0;
    for (auto it = list.begin(); it != list.end(); ++it) ++n;
    return n;
  };
  EXPECT_EQ(count(manager->GetSynchronizedViews()), 1);
  EXPECT_EQ(count(manager->GetUnsynchronizedViews()), 1);
  EXPECT_EQ(count(manager->GetAllViews()), 1);
  synced->RemoveFromManager();
  EXPECT_EQ(count(manager->GetSynchronizedViews()), 0);
  EXPECT_EQ(count(manager->GetAllViews()), 1);
  DestroyObjectNow(off);
  EXPECT_EQ(count(manager->GetUnsynchronizedViews()), 0);
  DestroyObjectNow(synced);
  EXPECT_EQ(count(manager->GetAllViews()), 0);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
}

// The manager's look-up answers as its two lists do, in their order, through links, unlinks, id
// changes and destruction.
TEST(NetworkViewClass, LookUpAnswersAsTheListsInTheirOrder) {
  NetworkManager* manager = NewObject<NetworkManager>();
  SetManagerInContext(kNetworkManagerSlot, manager);
  manager->SetDebugLevel(-1);
  std::vector<NetworkView*> views;
  for (int i = 0; i < 6; ++i) {
    NetworkView* view = NewObject<NetworkView>();
    view->SetStateSynchronization(i % 2 == 0 ? NetworkView::kOff : NetworkView::kUnreliable);
    view->SetViewIDDirect(NetworkViewID::Scene(uint32_t(i % 3), 0));  // each id twice
    view->AddToManager();
    views.push_back(view);
  }
  auto scan = [&](const NetworkViewID& id) -> NetworkView* {
    for (auto& v : manager->GetSynchronizedViews())
      if (v->GetViewID() == id) return v.GetData();
    for (auto& v : manager->GetUnsynchronizedViews())
      if (v->GetViewID() == id) return v.GetData();
    return nullptr;
  };
  auto check = [&](const char* when) {
    for (uint32_t i = 0; i < 5; ++i) {
      const NetworkViewID id = NetworkViewID::Scene(i, 0);
      EXPECT_EQ(manager->FindView(id), scan(id)) << when << " id " << i;
    }
  };
  check("at first");
  views[1]->RemoveFromManager();
  check("after an unlink");
  views[3]->SetViewIDDirect(NetworkViewID::Scene(4, 0));
  check("after an id change");
  views[1]->AddToManager();
  check("after a relink");
  DestroyObjectNow(views[5]);
  views.pop_back();
  check("after a destruction");
  for (NetworkView* view : views) DestroyObjectNow(view);
  check("with no views");
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
}
