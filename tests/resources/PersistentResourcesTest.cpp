// The built-in resources and the collector over real files: rows resolve through the persistent
// manager, built-in assets are never unloaded, other unloaded assets are read again from their
// file on demand.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ResourcesTestKit.h"
#include "SerializeTestSupport.h"
#include "SerializedFileWriter.h"
#include "resources/BuiltinResourceManager.h"
#include "resources/GarbageCollectSharedAssets.h"
#include "serialize/PersistentManager.h"

namespace {

constexpr int kPersistentMaterial = 21, kPersistentTexture2D = 28;

TEST(PersistentResourcesTest, BuiltinAssetsLoadFromTheirFileAndComeBackAfterAnUnload) {
  StartResourcesTestObjectModel();
  FreeAllObjectsExceptManagers();
  LogCapture log;
  PathNamePersistentManager manager(0, 2);
  // File objects get ids above those of the global managers, as after start-up.
  manager.ClampHighestInstanceID();
  {
    // The file: the default material, listing the soft texture.
    SerializedFileWriter writer(manager, kBuiltinResourcesFilePath);
    auto* material = static_cast<TestMaterial*>(writer.CreateObject(kPersistentMaterial, 10302));
    Object* texture = writer.CreateObject(kPersistentTexture2D, 10001);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    material->m_Textures = {PPtr<Object>(texture)};
    const serialize_test::Bytes bytes = writer.Write();
    writer.EndAuthoring();
    for (Object* object : {static_cast<Object*>(material), texture}) {
      Object::SetIsPersistent(object, false);
      DestroyObjectNow(object);
    }
    static serialize_test::ScratchFile file("builtin-resources", bytes);
    manager.SetPathRemap(kBuiltinResourcesFilePath, file.Path());
  }
  {
    SerializedFileWriter writer(manager, "sharedassets0.assets");
    Object* material = writer.CreateObject(kPersistentMaterial, 1);
    const serialize_test::Bytes bytes = writer.Write();
    writer.EndAuthoring();
    Object::SetIsPersistent(material, false);
    DestroyObjectNow(material);
    static serialize_test::ScratchFile file("sharedassets0", bytes);
    manager.SetPathRemap("sharedassets0.assets", file.Path());
  }

  BuiltinResourceManager& builtins = GetBuiltinResourceManager();
  builtins.InitializeResources();
  const SInt32 materialID =
      manager.GetInstanceIDFromPathAndFileID(kBuiltinResourcesFilePath, 10302);
  const SInt32 textureID = manager.GetInstanceIDFromPathAndFileID(kBuiltinResourcesFilePath, 10001);
  auto* material =
      static_cast<TestMaterial*>(builtins.GetResource(kPersistentMaterial, "Default-Diffuse.mat"));
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetInstanceID(), materialID);
  ASSERT_EQ(material->m_Textures.size(), 1u);
  EXPECT_EQ(material->m_Textures[0].GetInstanceID(), textureID);
  EXPECT_TRUE(manager.IsStreamLoaded(kBuiltinResourcesFilePath));

  EXPECT_EQ(material->GetHideFlags(), 0xF);

  // Nothing references either material: the built-in one stays (its hide flags include 4), the
  // other is unloaded yet stays known by id, and both files are closed.
  const SInt32 sharedID = manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
  ASSERT_NE(DereferencePPtr(sharedID), nullptr);
  EXPECT_EQ(GarbageCollectSharedAssets(true), 1);
  EXPECT_EQ(Object::LookupInstanceID(sharedID), nullptr);
  EXPECT_EQ(Object::LookupInstanceID(materialID), material);
  EXPECT_FALSE(manager.IsStreamLoaded(kBuiltinResourcesFilePath));
  EXPECT_FALSE(manager.IsStreamLoaded("sharedassets0.assets"));
  Object* again = DereferencePPtr(sharedID);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetClassIDVirtual(), kPersistentMaterial);
  EXPECT_NE(builtins.GetResource(kPersistentTexture2D, "Soft.psd"), nullptr);
  EXPECT_FALSE(log.Contains("could not be loaded", true));

  builtins.Reset();
  FreeAllObjectsExceptManagers();
}

}  // namespace
