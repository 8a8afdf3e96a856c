// Cloning a prefab that lives in a serialized file: the sources are loaded through the
// persistent manager as the copy resolves them, the copy is an active run-time hierarchy, and
// its references to the file's assets stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "CloneTestSupport.h"
#include "SerializedFileWriter.h"
#include "cloning/CloneObject.h"
#include "serialize/PersistentManager.h"

using Korva::GameObject;

namespace {

class CloneFromFileTest : public CloneTest {};

TEST_F(CloneFromFileTest, PrefabInAFileIsLoadedAsNeededAndCopiedAsARuntimeHierarchy) {
  auto manager = std::make_unique<PathNamePersistentManager>(0, 2);
  // File objects above the ids the test start-up gave its managers, as after the global managers.
  manager->ClampHighestInstanceID();
  const std::string path = std::string(KORVA_BINARY_DIR) + "/cloning-test-" +
                           std::to_string(getpid()) + "-prefab.assets";
  SInt32 rootID, assetID;
  {
    SerializedFileWriter writer(*manager, "prefab.assets");
    auto* root = static_cast<GameObject*>(writer.CreateObject(GameObject::kClassID, 1));
    auto* rootTransform = static_cast<Transform*>(writer.CreateObject(Transform::kClassID, 2));
    auto* probe = static_cast<ProbeComponent*>(writer.CreateObject(ProbeComponent::kClassID, 3));
    auto* asset = static_cast<ProbeAsset*>(writer.CreateObject(ProbeAsset::kClassID, 4));
    auto* child = static_cast<GameObject*>(writer.CreateObject(GameObject::kClassID, 5));
    auto* childTransform = static_cast<Transform*>(writer.CreateObject(Transform::kClassID, 6));
    root->SetName("Prefab");
    child->SetName("Child");
    root->AttachComponent(*rootTransform);
    root->AttachComponent(*probe);
    child->AttachComponent(*childTransform);
    childTransform->SetParent(rootTransform);
    childTransform->SetLocalPosition(Vector3f(0, 7, 0));
    asset->SetName("Shared");
    probe->m_Value = 42;
    probe->m_Target = child;
    probe->m_Asset = asset;
    rootID = root->GetInstanceID();
    assetID = asset->GetInstanceID();
    const std::vector<UInt8> bytes = writer.Write();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    writer.EndAuthoring();
    for (Object* object : {static_cast<Object*>(childTransform), static_cast<Object*>(child),
                           static_cast<Object*>(probe), static_cast<Object*>(rootTransform),
                           static_cast<Object*>(root), static_cast<Object*>(asset)}) {
      Object::SetIsPersistent(object, false);
      DestroyObjectNow(object);
    }
  }
  manager->SetPathRemap("prefab.assets", path);

  auto* prefab = dynamic_cast<GameObject*>(manager->LoadObject(rootID));
  ASSERT_NE(prefab, nullptr);
  ASSERT_FALSE(prefab->IsActive());
  EXPECT_STREQ(prefab->GetName(), "Prefab");
  auto* copy = static_cast<GameObject*>(CloneObject(prefab));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsPersistent());
  EXPECT_LT(copy->GetInstanceID(), 0);
  EXPECT_TRUE(copy->IsActive());
  EXPECT_STREQ(copy->GetName(), "Prefab(Clone)");
  ASSERT_EQ(TransformOf(*copy).GetChildrenCount(), 1);
  GameObject& copyChild = TransformOf(*copy).GetChild(0).GetGameObject();
  EXPECT_STREQ(copyChild.GetName(), "Child");
  EXPECT_TRUE(copyChild.IsActive());
  EXPECT_FALSE(copyChild.IsPersistent());
  EXPECT_EQ(TransformOf(copyChild).GetLocalPosition(), Vector3f(0, 7, 0));
  ProbeComponent& copyProbe = ComponentOf<ProbeComponent>(*copy);
  EXPECT_EQ(copyProbe.m_Value, 42);
  EXPECT_EQ(copyProbe.m_Target.GetInstanceID(), copyChild.GetInstanceID());
  EXPECT_EQ(copyProbe.m_Asset.GetInstanceID(), assetID);  // the file's asset, not a copy
  EXPECT_EQ(Object::LookupInstanceID(assetID), nullptr);  // nothing needed to load it

  Destroy(copy);
  // The loaded prefab and its parts, then the manager.
  GameObject* loadedChild = &TransformOf(*prefab).GetChild(0).GetGameObject();
  Destroy(loadedChild);
  Destroy(prefab);
  manager.reset();
  std::remove(path.c_str());
}

}  // namespace
