// The resource manager: path look-ups, Resources.Load by script type, the dependency closure,
// and its stored form.
#include <gtest/gtest.h>

#include "FakeScriptHost.h"
#include "ResourcesTestKit.h"
#include "SerializeTestSupport.h"
#include "baseclasses/GameManager.h"
#include "resources/ResourceManager.h"

using Korva::GameObject;
using serialize_test::Bytes;

namespace {

// These ids both create objects and name the asked type. An 82 object must count as a 180 one
// through class derivation, while 28 reaches 8 only by an added interface pair.
constexpr int kManagedTexture2D = 28, kManagedAudioSource = 82, kManagedAudioBehaviour = 180,
              kManagedBehaviour = 8;

// Each test gets an empty scene and its own ResourceManager in the manager slot. m_Handles must be
// declared before m_Scripts, which keeps a reference to it; the script host and the source install
// themselves as the global ones for as long as the fixture lives.
class ResourceManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    StartResourcesTestObjectModel();
    // This has to come before the new manager is made: until it sits in its slot it counts as an
    // ordinary object and would be freed too.
    FreeAllObjectsExceptManagers();
    m_Manager = NewObject<ResourceManager>();
    SetManagerInContext(kResourceManagerSlot, m_Manager);
  }
  void TearDown() override {
    // The slot is emptied before the object goes, so the context never points at a destroyed
    // manager.
    SetManagerInContext(kResourceManagerSlot, nullptr);
    DestroyObjectNow(m_Manager);
    FreeAllObjectsExceptManagers();
  }
  // The list is sorted again after each entry, so a test may add its entries in any order of ids,
  // such as 1002, 1000, 1004.
  void AddDependencies(SInt32 id, std::vector<SInt32> dependencies) {
    ResourceManager_Dependency entry;
    entry.m_Object = PPtr<Object>(id);
    for (SInt32 dependency : dependencies) entry.m_Dependencies.push_back(PPtr<Object>(dependency));
    m_Manager->GetDependentAssets().push_back(entry);
    m_Manager->SortDependentAssets();
  }
  // The object is created under the very id that was asked for, so a reference to that id finds it
  // once it is loaded.
  void AddTextureRecipe(SInt32 id) {
    m_Source.AddRecipe(
        id, [](SInt32 loadedID) { return NewObjectOfClass(kManagedTexture2D, loadedID); });
  }

  FakeScriptHost m_Handles;
  TestResourceScriptHost m_Scripts{m_Handles};
  TestPersistentSource m_Source;
  ResourceManager* m_Manager = nullptr;
};

// Only the asked path is lowered, not the stored key: "Textures/WOOD" becomes "textures/wood" and
// matches 1000, while both spellings of stone look for "textures/stone" and miss the key with
// capitals.
TEST_F(ResourceManagerTest, PathsAreLowerCasedSoEntriesStoredWithCapitalsAreNeverFound) {
  m_Manager->GetContainer().emplace("textures/wood", PPtr<Object>(1000));
  m_Manager->GetContainer().emplace("Textures/Stone", PPtr<Object>(1002));
  AddTextureRecipe(1000);
  AddTextureRecipe(1002);
  const ResourceScriptClass texture = TestResourceScriptHost::ClassOf(kManagedTexture2D);

  Object* wood = ResourcesLoad("Textures/WOOD", texture);
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(wood->GetInstanceID(), 1000);
  EXPECT_EQ(ResourcesLoad("Textures/Stone", texture), nullptr);
  EXPECT_EQ(ResourcesLoad("textures/stone", texture), nullptr);
  // A recipe for 1002 exists, so zero loads shows that the miss happens at the path look-up and
  // not in loading.
  EXPECT_EQ(m_Source.LoadCount(1002), 0);
  EXPECT_EQ(ResourcesLoad("textures/missing", texture), nullptr);
}

TEST_F(ResourceManagerTest, LoadSkipsEntriesOfOtherTypesAndFindsComponentsOfSceneObjects) {
  // The first entry a texture, the second a scene object with an audio source.
  m_Manager->GetContainer().emplace("sounds/door", PPtr<Object>(1000));
  // The container keeps several entries under one path, and they are tried in the order they were
  // added.
  m_Manager->GetContainer().emplace("sounds/door", PPtr<Object>(1002));
  AddTextureRecipe(1000);
  // The audio source is only a component of the scene object, so the load has to look inside entry
  // 1002 and return the component rather than the object itself.
  m_Source.AddRecipe(1002, [](SInt32 id) {
    auto* gameObject = static_cast<GameObject*>(NewObjectOfClass(GameObject::kClassID, id));
    gameObject->AttachComponent(
        *static_cast<Korva::Component*>(NewObjectOfClass(kManagedAudioSource)));
    return gameObject;
  });
  AddTextureRecipe(1004);
  AddDependencies(1002, {1004});

  Object* found =
      ResourcesLoad("sounds/door", TestResourceScriptHost::ClassOf(kManagedAudioBehaviour));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetClassIDVirtual(), kManagedAudioSource);
  // The texture is loaded once even though it is rejected, since its type is only known from the
  // loaded object.
  EXPECT_EQ(m_Source.LoadCount(1000), 1);
  EXPECT_EQ(m_Source.LoadCount(1004), 1);  // the scene object's dependencies came with it

  // Interfaces count: a texture that implements the asked type.
  m_Scripts.interfaces.push_back({kManagedTexture2D, kManagedBehaviour});
  Object* viaInterface =
      ResourcesLoad("sounds/door", TestResourceScriptHost::ClassOf(kManagedBehaviour));
  ASSERT_NE(viaInterface, nullptr);
  // With the pair (28, 8) in the table the first entry already fits, so the search ends at 1000
  // before it gets to 1002.
  EXPECT_EQ(viaInterface->GetInstanceID(), 1000);
}

// The script host only records the exception, so the call returns and must give null by itself.
TEST_F(ResourceManagerTest, ANullTypeRaisesTheNullException) {
  EXPECT_EQ(ResourcesLoad("anything", nullptr), nullptr);
  EXPECT_EQ(m_Scripts.exceptions, std::vector<std::string>{"(null)"});
}

// From 1002 the walk reaches 1000 and 1004, then 1006 through 1004. The links back to 1002 and
// from 1000 to itself must not start the walk again, or it would never end.
TEST_F(ResourceManagerTest, DependencyCyclesAreVisitedOnce) {
  for (SInt32 id : {1000, 1002, 1004, 1006}) AddTextureRecipe(id);
  AddDependencies(1002, {1000, 1004});
  AddDependencies(1000, {1000, 1002});  // itself and back
  AddDependencies(1004, {1006, 1002});
  m_Manager->PreloadDependencies(1002);
  // The start is loaded only as 1000's dependency; nothing is loaded twice.
  for (SInt32 id : {1000, 1002, 1004, 1006}) EXPECT_EQ(m_Source.LoadCount(id), 1) << id;
  m_Manager->PreloadDependencies(1008);  // not recorded: nothing happens
  // The source counts a request even when it has no recipe for the id, so an attempt to load 1008
  // would raise the total to 5.
  EXPECT_EQ(m_Source.TotalLoads(), 4);
}

TEST_F(ResourceManagerTest, StoredFormKeepsDuplicatePathsInOrderAndSortsDependenciesOnRead) {
  m_Manager->GetContainer().emplace("b", PPtr<Object>(20));
  m_Manager->GetContainer().emplace("a", PPtr<Object>(12));
  m_Manager->GetContainer().emplace("b", PPtr<Object>(10));
  for (SInt32 id : {30, 14, 22}) {
    ResourceManager_Dependency entry;
    entry.m_Object = PPtr<Object>(id);
    entry.m_Dependencies = {PPtr<Object>(id + 100)};
    m_Manager->GetDependentAssets().push_back(entry);  // unsorted in memory
  }

  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer write(0);
  write.GetCachedWriter().InitWrite(writer);
  m_Manager->VirtualTransfer(write);
  write.GetCachedWriter().CompleteWriting();
  const Bytes bytes = serialize_test::CopyWritten(writer);

  ResourceManager* read = NewObject<ResourceManager>();
  // This entry must be gone after the read, which shows that reading replaces the container
  // instead of adding to it.
  read->GetContainer().emplace("stale", PPtr<Object>(2));
  serialize_test::BlockedBytes blocks(bytes, BlockMemoryCacheWriter::kCacheSize);
  BinaryReadTransfer transfer(0);
  transfer.GetCachedReader().Init(blocks.Reader(), 0, bytes.size());
  read->VirtualTransfer(transfer);
  // The reader must stop exactly at the end of the written bytes; a field read in another size or
  // order than written would show up here.
  EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());

  std::vector<std::pair<std::string, SInt32>> entries;
  for (const auto& entry : read->GetContainer())
    entries.emplace_back(entry.first, entry.second.GetInstanceID());
  // Paths come back sorted, but the two "b" entries keep their insertion order, 20 before 10, and
  // are not ordered by id.
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, SInt32>>{{"a", 12}, {"b", 20}, {"b", 10}}));
  std::vector<SInt32> order;
  for (const auto& entry : read->GetDependentAssets())
    order.push_back(entry.m_Object.GetInstanceID());
  EXPECT_EQ(order, (std::vector<SInt32>{14, 22, 30}));
  // Sorting moves whole entries: 14 is now first and still carries its own dependency, 14 + 100 =
  // 114.
  EXPECT_EQ(read->GetDependentAssets()[0].m_Dependencies[0].GetInstanceID(), 114);
  DestroyObjectNow(read);
}

}  // namespace
