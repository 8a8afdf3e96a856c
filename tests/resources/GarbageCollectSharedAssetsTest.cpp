// The unused-asset collector over small scenes: what is kept, what is unloaded, the script side
// through the fake garbage-collector handles, and the console line.
#include <gtest/gtest.h>

#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "ResourcesTestKit.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/InstanceIDMap.h"
#include "resources/GarbageCollectSharedAssets.h"
#include "resources/ResourceManager.h"

using Korva::GameObject;

namespace {

constexpr int kGcTransform = 4, kGcTexture2D = 28, kGcMesh = 43, kGcShader = 48,
              kGcMonoBehaviour = 114;

class GarbageCollectTest : public testing::Test {
 protected:
  // The collector looks at the objects of the whole process, so leftovers from another test would
  // change the counts expected here.
  void SetUp() override {
    StartResourcesTestObjectModel();
    FreeAllObjectsExceptManagers();
  }
  void TearDown() override { FreeAllObjectsExceptManagers(); }

  // Works from an id because the object may be gone; tests must therefore note the ids before they
  // collect.
  static bool IsLive(SInt32 id) { return Object::LookupInstanceID(id) != nullptr; }
  static TestMaterial* NewMaterial(std::vector<Object*> textures, Object* shader = nullptr) {
    TestMaterial* material = NewObject<TestMaterial>();
    for (Object* texture : textures) material->m_Textures.push_back(PPtr<Object>(texture));
    material->m_Shader = PPtr<Object>(shader);
    return material;
  }
  // Builds the chain that keeps an asset alive: scene object, renderer, then whatever is passed as
  // the material. One test passes a prefab instead.
  static GameObject* NewRenderedObject(Object* material) {
    TestRenderer* renderer = NewObject<TestRenderer>();
    renderer->m_Materials.push_back(PPtr<Object>(material));
    return NewGameObjectWith(
        {static_cast<Korva::Component*>(NewObjectOfClass(kGcTransform)), renderer});
  }
  int Collect(bool includeScriptReferences = true) {
    return GarbageCollectSharedAssets(includeScriptReferences);
  }

  // Declared before m_Scripts, which is constructed from it and must be destroyed first.
  FakeScriptHost m_Handles;
  TestResourceScriptHost m_Scripts{m_Handles};
  TestAssetStorage m_Storage;
  LogCapture m_Log;
};

TEST_F(GarbageCollectTest, KeepsWhatTheSceneReachesAndUnloadsTheRestInOneCollection) {
  Object* keptTexture = NewObjectOfClass(kGcTexture2D);
  Object* shader = NewObjectOfClass(kGcShader);
  TestMaterial* keptMaterial = NewMaterial({keptTexture}, shader);
  GameObject* scene = NewRenderedObject(keptMaterial);

  // A material whose scene object is gone, and a texture only that material used.
  Object* orphanTexture = NewObjectOfClass(kGcTexture2D);
  TestMaterial* orphanMaterial = NewMaterial({orphanTexture});
  const SInt32 orphanIDs[] = {orphanTexture->GetInstanceID(), orphanMaterial->GetInstanceID()};

  // The dead material still refers to its texture, but a reference from an unreachable object does
  // not count, so both go in the same run.
  EXPECT_EQ(Collect(), 2);
  for (SInt32 id : orphanIDs) EXPECT_FALSE(IsLive(id));
  for (Object* kept :
       {static_cast<Object*>(scene), keptTexture, shader, static_cast<Object*>(keptMaterial)})
    EXPECT_TRUE(IsLive(kept->GetInstanceID()));
  // The components must carry both bits of 0x30 after the run, not just one of them.
  for (int i = 0; i < scene->GetComponentCount(); ++i)
    EXPECT_EQ(scene->GetComponentAtIndex(i).GetTemporaryFlags() & 0x30, 0x30);
  EXPECT_EQ(m_Storage.unloadStreamsCalls, 1);
  EXPECT_FALSE(m_Log.Contains("Marking game object for unloading BUG"));
}

TEST_F(GarbageCollectTest, PrintsTheCountsOnTheConsole) {
  NewRenderedObject(NewMaterial({}));
  // Taken before the run, and still right afterwards because nothing is unloaded.
  const int live = static_cast<int>(Object::GetLiveObjectMap().LiveCount());
  EXPECT_EQ(Collect(), 0);
  const std::string console = m_Log.Console();
  const std::string head =
      "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
      std::to_string(live) + ". Operation took ";
  ASSERT_EQ(console.substr(0, head.size()), head);
  // The time taken varies, so only the text before and after it is compared.
  EXPECT_EQ(console.substr(console.size() - 5), " ms.\n");
}

TEST_F(GarbageCollectTest, ScriptVariablesKeepObjectsOnlyWhenCounted) {
  for (bool include : {true, false}) {
    SCOPED_TRACE(include);
    Object* texture = NewObjectOfClass(kGcTexture2D);
    TestMaterial* material = NewMaterial({texture});
    // Held by a static field of a script: alive in the managed world, referenced by no object.
    void* wrapper = m_Handles.NewWrapper(material);
    Object::SetCachedScriptingObject(material, wrapper);
    m_Handles.GetWrapper(wrapper)->referencedByScripts = true;
    const SInt32 ids[] = {material->GetInstanceID(), texture->GetInstanceID()};

    Collect(include);
    // When script references count, the material survives and keeps its texture; when they do not,
    // both are unloaded.
    for (SInt32 id : ids) EXPECT_EQ(IsLive(id), include);
    if (include) {
      // The wrapper is held strongly again afterwards.
      EXPECT_EQ(material->GetCachedScriptingObject(), wrapper);
      EXPECT_EQ(m_Handles.CountHandles(false), 0);
      // The survivors of the first pass must be gone before the second one starts.
      FreeAllObjectsExceptManagers();
    }
  }
  // One script collection for each pass, so it runs even when script references are not counted.
  EXPECT_EQ(m_Scripts.collections, 2);
}

TEST_F(GarbageCollectTest, ResourceListingAndAssetBundlesKeepNothingHideFlagFourKeepsAll) {
  ResourceManager* resources = NewObject<ResourceManager>();
  SetManagerInContext(kResourceManagerSlot, resources);
  Object* listed = NewObjectOfClass(kGcMesh);
  resources->GetContainer().emplace("meshes/rock", PPtr<Object>(listed));

  // No object refers to the bundle, yet it must survive the run.
  Object* bundle = NewObjectOfClass(142);
  Object* kept = NewObjectOfClass(kGcTexture2D);
  TestMaterial* pinned = NewMaterial({kept});
  // The flag makes the material a starting point of the search, so the texture it refers to is
  // kept as well.
  pinned->SetHideFlags(kHideFlagDontUnload);
  const SInt32 listedID = listed->GetInstanceID();

  // Only the listed mesh goes: an entry in the resource manager's container is no reason to keep
  // an asset loaded.
  EXPECT_EQ(Collect(), 1);
  EXPECT_FALSE(IsLive(listedID));
  EXPECT_TRUE(IsLive(resources->GetInstanceID()));
  EXPECT_TRUE(IsLive(bundle->GetInstanceID()));
  EXPECT_TRUE(IsLive(pinned->GetInstanceID()));
  EXPECT_TRUE(IsLive(kept->GetInstanceID()));
  // The slot is emptied first so that it never points at a destroyed manager. The sweep in
  // TearDown spares managers, so this one is destroyed by hand.
  SetManagerInContext(kResourceManagerSlot, nullptr);
  DestroyObjectNow(resources);
}

TEST_F(GarbageCollectTest, PrefabsStayWhenReferencedAndGoWithTheirComponentsWhenNot) {
  auto makePrefab = [&](FakeScript* script) {
    FakeMonoBehaviour* behaviour = NewObject<FakeMonoBehaviour>();
    behaviour->SetScript(script);
    GameObject* prefab = NewGameObjectWith({behaviour});
    // Marking both the game object and its component persistent is what makes this a prefab rather
    // than a scene object, which would be kept without any reference.
    Object::SetIsPersistent(prefab, true);
    Object::SetIsPersistent(behaviour, true);
    // Forgets the messages sent while building, so that whatever is found later came from the
    // collection.
    behaviour->ClearReceived();
    return prefab;
  };
  FakeScript script;
  // The script handles both messages, so one sent by mistake to the kept prefab would be recorded.
  script.messageMethods = {"OnDestroy", "OnDisable"};
  GameObject* referenced = makePrefab(&script);
  GameObject* unreferenced = makePrefab(&script);
  FakeMonoBehaviour& keptBehaviour =
      static_cast<FakeMonoBehaviour&>(referenced->GetComponentAtIndex(0));
  const SInt32 goneIDs[] = {unreferenced->GetInstanceID(),
                            unreferenced->GetComponentAtIndex(0).GetInstanceID()};
  NewRenderedObject(referenced);  // a scene renderer lists the prefab

  // The two are the unreferenced game object and its behaviour.
  EXPECT_EQ(Collect(), 2);
  for (SInt32 id : goneIDs) EXPECT_FALSE(IsLive(id));
  EXPECT_TRUE(IsLive(referenced->GetInstanceID()));
  EXPECT_TRUE(IsLive(keptBehaviour.GetInstanceID()));
  EXPECT_TRUE(keptBehaviour.GetReceived().empty());
  EXPECT_FALSE(m_Log.Contains("Marking game object for unloading BUG"));
}

TEST_F(GarbageCollectTest, ReferencesToObjectsNotInMemoryAreNeitherFollowedNorLoaded) {
  TestPersistentSource source;
  // Loading 5000 would succeed and be counted, so zero loads shows that the collector did not
  // resolve the reference.
  source.AddRecipe(5000, [](SInt32 id) { return NewObjectOfClass(kGcTexture2D, id); });
  TestMaterial* material = NewMaterial({});
  // Built from an id instead of a pointer, so the reference names an object that is not in memory.
  material->m_Textures.push_back(PPtr<Object>(5000));
  NewRenderedObject(material);
  EXPECT_EQ(Collect(), 0);
  EXPECT_EQ(source.TotalLoads(), 0);
}

TEST_F(GarbageCollectTest, ScriptBehavioursThatLostTheirObjectOrInstance) {
  // On a live scene object: reachable, its handle is never made weak.
  FakeMonoBehaviour* onScene = NewObject<FakeMonoBehaviour>();
  NewGameObjectWith({onScene});
  Object::SetCachedScriptingObject(onScene, m_Handles.NewWrapper(onScene));

  // Without a scene object: handed to the release step, freed when it agrees.
  FakeMonoBehaviour* freed = NewObject<FakeMonoBehaviour>();
  // Has no scene object either, but the release step below refuses it, so it must stay alive.
  FakeMonoBehaviour* refused = NewObject<FakeMonoBehaviour>();
  // Its scene object is not in memory and its managed instance is collected: rebuilt and
  // read again from its file.
  FakeMonoBehaviour* lost = NewObject<FakeMonoBehaviour>();
  // No object with id 7000 exists, so the reference is set but leads nowhere, unlike the empty
  // ones of freed and refused.
  lost->GetGameObjectReference().SetInstanceID(7000);
  // Nothing marks this wrapper as reached by scripts, so the fake collector may take it.
  Object::SetCachedScriptingObject(lost, m_Handles.NewWrapper(lost));

  struct Refuser : TestResourceScriptHost {
    using TestResourceScriptHost::TestResourceScriptHost;
    SInt32 refuse = 0;
    bool ReleaseUnattachedBehaviour(Object& behaviour) override {
      // The base call records the object before the answer is given, which is why released holds
      // two entries although only one object is freed.
      TestResourceScriptHost::ReleaseUnattachedBehaviour(behaviour);
      return behaviour.GetInstanceID() != refuse;
    }
  } scripts(m_Handles);
  scripts.refuse = refused->GetInstanceID();

  const SInt32 freedID = freed->GetInstanceID();
  Collect();
  EXPECT_FALSE(IsLive(freedID));
  EXPECT_TRUE(IsLive(refused->GetInstanceID()));
  EXPECT_EQ(scripts.released.size(), 2u);
  EXPECT_TRUE(IsLive(onScene->GetInstanceID()));
  EXPECT_NE(onScene->GetCachedScriptingObject(), nullptr);
  EXPECT_TRUE(IsLive(lost->GetInstanceID()));
  // The behaviour itself survives with the flag set, and it alone is rebuilt and then reloaded.
  EXPECT_EQ(lost->GetTemporaryFlags() & kGCScriptInstanceLost, kGCScriptInstanceLost);
  EXPECT_EQ(scripts.rebuilt, std::vector<SInt32>{lost->GetInstanceID()});
  EXPECT_EQ(m_Storage.reloaded, std::vector<SInt32>{lost->GetInstanceID()});
}

TEST_F(GarbageCollectTest, ClassesWhoseReferencesAreNeverFollowed) {
  const struct {
    int classID;
    bool ignored;
  } cases[] = {{kGcMesh, true},      {27, true},
               {kGcTexture2D, true}, {89, true},
               {84, true},           {142, true},
               {147, true},          {115, true},
               {94, true},           {149, true},
               {21, false},          {1, false},
               {kGcShader, false},   {kGcMonoBehaviour, false}};
  for (const auto& c : cases) {
    // An abstract class cannot be instantiated, so for such a row the test only checks that it has
    // derived classes.
    if (Object::GetClassInfo(c.classID)->isAbstract) {
      std::vector<int> derived;
      Object::FindAllDerivedClasses(c.classID, &derived, true);
      ASSERT_FALSE(derived.empty());
      continue;
    }
    Object* object = NewObjectOfClass(c.classID);
    EXPECT_EQ(IgnoresReferenceScan(*object), c.ignored) << c.classID;
    // Destroyed at once, so no object is carried over into the next row.
    DestroyObjectNow(object);
  }
}

}  // namespace
