// Asset bundles: the fresh state, the stored form with duplicate names, the type-tree names,
// the references the remap pass visits, and the refused script destroy.
#include <gtest/gtest.h>

#include <set>

#include "AssetsTestSupport.h"
#include "LogCapture.h"
#include "assets/AssetBundle.h"
#include "scene/GameObjectUtility.h"
#include "serialize/ReferenceRemapTransfer.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// Creates the bundle through the class ID, the way the object system makes one. The caller owns it
// and ends its test with DestroyObjectNow.
AssetBundle* NewBundle() {
  return static_cast<AssetBundle*>(
      Object::CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectLocked));
}

const TypeTree& ChildNamed(const TypeTree& tree, const std::string& name) {
  for (const TypeTree& child : tree.m_Children)
    if (child.m_Name == name) return child;
  // The result is a reference, so the fallback must outlive the call. ADD_FAILURE does not stop
  // the test; lookups nested in this one then search an empty tree and report their own failures.
  static const TypeTree kNone;
  ADD_FAILURE() << "no child " << name;
  return kNone;
}

TEST(AssetBundleTest, FreshBundleIsEmptyKeptFromUnloadingAndIgnoredByTheReferenceScan) {
  AssetBundle* bundle = NewBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_STREQ(bundle->GetClassName(), "AssetBundle");
  EXPECT_EQ(Object::GetSuperClassID(AssetBundle::kClassID), 130);
  EXPECT_EQ(bundle->GetHideFlags(), 4);
  EXPECT_TRUE(bundle->ShouldIgnoreInReferenceScan());
  EXPECT_TRUE(bundle->m_PreloadTable.empty());
  EXPECT_TRUE(bundle->m_Container.empty());
  EXPECT_EQ(bundle->m_MainAsset.preloadIndex, 0);
  EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
  EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 0);
  EXPECT_TRUE(bundle->m_ScriptCompatibility.empty());
  EXPECT_TRUE(bundle->m_ClassCompatibility.empty());
  // Pins the stored bytes of an untouched bundle, so a changed default shows up even in a field
  // not checked above.
  EXPECT_EQ(WriteObject(*bundle), Golden("assetbundle_empty"));
  DestroyObjectNow(bundle);
}

TEST(AssetBundleTest, ReadingKeepsDuplicateNamesInStoredOrderAndWritesTheSameBytes) {
  AssetBundle* bundle = NewBundle();
  bundle->m_Container.insert({"stale", AssetBundle::AssetInfo{}});  // reading clears the map
  const Bytes& golden = Golden("assetbundle_duplicates");
  ASSERT_FALSE(golden.empty());
  // The number of bytes read must equal the full size, which shows that no stored data is left
  // over.
  EXPECT_EQ(ReadObject(golden, *bundle), golden.size());

  EXPECT_STREQ(bundle->GetName(), "bundle");
  ASSERT_EQ(bundle->m_PreloadTable.size(), 4u);
  EXPECT_EQ(bundle->m_PreloadTable[3].GetInstanceID(), 18);
  ASSERT_EQ(bundle->m_Container.size(), 3u);
  EXPECT_EQ(bundle->m_Container.count("stale"), 0u);
  // Entries with equal keys keep their insertion order, so the first "hero" is the one stored
  // first. It covers preload entries 0 and 1, and the second begins at entry 2.
  auto [first, last] = bundle->m_Container.equal_range("hero");
  ASSERT_EQ(std::distance(first, last), 2);
  EXPECT_EQ(first->second.preloadIndex, 0);
  EXPECT_EQ(first->second.preloadSize, 2);
  EXPECT_EQ(first->second.asset.GetInstanceID(), 12);
  EXPECT_EQ(std::next(first)->second.preloadIndex, 2);
  EXPECT_EQ(std::next(first)->second.asset.GetInstanceID(), 16);
  // Iteration goes by name, so "alpha" comes before both "hero" entries.
  EXPECT_EQ(bundle->m_Container.begin()->first, "alpha");
  EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 12);
  ASSERT_EQ(bundle->m_ScriptCompatibility.size(), 1u);
  EXPECT_EQ(bundle->m_ScriptCompatibility[0].className, "Player");
  EXPECT_EQ(bundle->m_ScriptCompatibility[0].nameSpace, "Game");
  EXPECT_EQ(bundle->m_ScriptCompatibility[0].assemblyName, "Assembly-CSharp.dll");
  EXPECT_EQ(bundle->m_ScriptCompatibility[0].hash, 0xA1B2C3D4u);
  ASSERT_EQ(bundle->m_ClassCompatibility.size(), 3u);
  EXPECT_EQ(bundle->m_ClassCompatibility[2].first, 114);
  EXPECT_EQ(bundle->m_ClassCompatibility[2].second, 0xFFFFFFFFu);
  EXPECT_EQ(bundle->GetHideFlags(), 4);

  // Writing back the bytes that were read covers the order of the duplicates along with each
  // stored field.
  EXPECT_EQ(WriteObject(*bundle), golden);
  DestroyObjectNow(bundle);
}

TEST(AssetBundleTest, TypeTreeNamesTheStoredTypes) {
  AssetBundle* bundle = NewBundle();
  TypeTree tree;
  GenerateTypeTree(*bundle, &tree);
  EXPECT_EQ(tree.m_Type, "AssetBundle");
  EXPECT_EQ(tree.m_Version, 2);
  const char* order[] = {"m_Name",      "m_PreloadTable",        "m_Container",
                         "m_MainAsset", "m_ScriptCompatibility", "m_ClassCompatibility"};
  // This must be an ASSERT: the loop below indexes the six names once per child and would run past
  // them if there were more.
  ASSERT_EQ(tree.m_Children.size(), 6u);
  size_t i = 0;
  for (const TypeTree& child : tree.m_Children) EXPECT_EQ(child.m_Name, order[i++]);
  EXPECT_EQ(ChildNamed(tree, "m_PreloadTable").m_Type, "vector");
  const TypeTree& container = ChildNamed(tree, "m_Container");
  EXPECT_EQ(container.m_Type, "map");
  // A container appears in the tree as a child "Array" whose child "data" describes one element,
  // so each lookup of an element type goes through both.
  const TypeTree& pair = ChildNamed(ChildNamed(container, "Array"), "data");
  EXPECT_EQ(pair.m_Type, "pair");
  EXPECT_EQ(ChildNamed(pair, "first").m_Type, "string");
  EXPECT_EQ(ChildNamed(pair, "second").m_Type, "AssetInfo");
  EXPECT_EQ(ChildNamed(ChildNamed(pair, "second"), "asset").m_Type, "PPtr<Object>");
  EXPECT_EQ(ChildNamed(tree, "m_MainAsset").m_Type, "AssetInfo");
  const TypeTree& scripts = ChildNamed(tree, "m_ScriptCompatibility");
  EXPECT_EQ(ChildNamed(ChildNamed(scripts, "Array"), "data").m_Type, "AssetBundleScriptInfo");
  const TypeTree& classes =
      ChildNamed(ChildNamed(ChildNamed(tree, "m_ClassCompatibility"), "Array"), "data");
  EXPECT_EQ(classes.m_Type, "pair");
  EXPECT_EQ(ChildNamed(classes, "first").m_Type, "int");
  EXPECT_EQ(ChildNamed(classes, "second").m_Type, "UInt32");
  DestroyObjectNow(bundle);
}

// Maps each reference to an ID 2000 higher, which makes a replaced one easy to recognise, and
// leaves 0, the empty reference, alone. The multiset keeps repeats, so a reference visited twice
// or missed changes the result.
class AddTwoThousand : public GenerateIDFunctor {
 public:
  SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags) override {
    seen.insert(id);
    return id == 0 ? 0 : id + 2000;
  }
  std::multiset<SInt32> seen;
};

TEST(AssetBundleTest, RemapVisitsPreloadTableContainerAssetsAndMainAsset) {
  AssetBundle* bundle = NewBundle();
  ASSERT_EQ(ReadObject(Golden("assetbundle_duplicates"), *bundle),
            Golden("assetbundle_duplicates").size());
  AddTwoThousand functor;
  ReferenceRemapTransfer remap(0, true);
  remap.SetGenerateIDFunctor(&functor);
  // The transfer hands each reference to the functor and stores the returned ID in its place, so
  // the checks below look at both the visits and the changed bundle. The multiset says nothing
  // about the order of the visits.
  bundle->VirtualTransfer(remap);
  // 4 preload entries, 3 container assets, the main asset.
  EXPECT_EQ(functor.seen, (std::multiset<SInt32>{12, 14, 16, 18, 18, 12, 16, 12}));
  EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 2012);
  auto hero = bundle->m_Container.equal_range("hero");
  EXPECT_EQ(hero.first->second.asset.GetInstanceID(), 2012);
  EXPECT_EQ(std::next(hero.first)->second.asset.GetInstanceID(), 2016);  // order kept
  EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 2012);
  DestroyObjectNow(bundle);
}

TEST(AssetBundleTest, ScriptDestroyIsRefusedEachTime) {
  LogCapture log;
  AssetBundle* bundle = NewBundle();
  // The ID is taken while the bundle exists, because after the final destroy only a lookup by ID
  // can show that it is gone.
  const SInt32 id = bundle->GetInstanceID();
  const std::string message =
      "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
      "destroy an asset bundle.";
  // The refusal leaves the bundle registered under its ID and logs the message. The second call
  // must log it again, so the message is not limited to once per bundle.
  DestroyObjectImmediate(bundle);
  EXPECT_EQ(Object::LookupInstanceID(id), bundle);
  EXPECT_EQ(log.Count(message), 1);
  DestroyObjectImmediate(bundle);
  EXPECT_EQ(log.Count(message), 2);
  // DestroyObjectNow does not go through that refusal, so the bundle really goes away and its ID
  // finds nothing.
  DestroyObjectNow(bundle);
  EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
}

}  // namespace
