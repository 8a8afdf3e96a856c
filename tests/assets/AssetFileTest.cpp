// A bundle and its text assets written into a serialized file and loaded back from disk through
// the persistent manager: the references between them resolve to the loaded objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "AssetsTestSupport.h"
#include "SerializedFileWriter.h"
#include "assets/AssetBundle.h"
#include "assets/TextAsset.h"
#include "serialize/PersistentManager.h"

namespace {

// The objects are written, destroyed and then loaded by instance ID, so what the second half sees
// can only have come from the file. It also checks that loading the bundle alone leaves its assets
// unloaded until a reference is dereferenced.
TEST(AssetFileTest, BundleAndTextAssetsLoadFromTheirFile) {
  auto manager = std::make_unique<PathNamePersistentManager>(0, 2);
  // File objects above the ids the test start-up gave its managers, as after the global managers.
  manager->ClampHighestInstanceID();
  // The process ID in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const std::string path =
      std::string(KORVA_BINARY_DIR) + "/assets-test-" + std::to_string(getpid()) + "-bundle.assets";
  // Only the IDs leave the block below; the pointers made there dangle once their objects are
  // destroyed.
  SInt32 bundleID, readmeID, rawID;
  {
    SerializedFileWriter writer(*manager, "bundle.assets");
    auto* bundle = static_cast<AssetBundle*>(writer.CreateObject(AssetBundle::kClassID, 1));
    auto* readme = static_cast<TextAsset*>(writer.CreateObject(TextAsset::kClassID, 2));
    auto* raw = static_cast<TextAsset*>(writer.CreateObject(TextAsset::kClassID, 3));
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(readme, nullptr);
    ASSERT_NE(raw, nullptr);
    readme->SetName("readme");
    readme->SetScriptText("hello\n");
    readme->SetPathName("Assets/readme.txt");
    raw->SetName("readme");
    // The explicit length 3 is needed because the literal begins with a zero byte: built without
    // it, the string would be empty.
    raw->SetScriptText(std::string("\x00\xFF\x80", 3), true);
    bundle->SetName("bundle");
    bundle->m_PreloadTable = {readme, raw};
    // Both entries share the key "readme", so the container has to keep duplicates, and the checks
    // after loading expect them in insertion order.
    bundle->m_Container.insert({"readme", {0, 1, readme}});
    bundle->m_Container.insert({"readme", {1, 1, raw}});
    bundle->m_MainAsset = {0, 1, readme};
    bundle->m_ClassCompatibility = {{49, 1}};
    bundleID = bundle->GetInstanceID();
    readmeID = readme->GetInstanceID();
    rawID = raw->GetInstanceID();
    const Bytes bytes = writer.Write();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    writer.EndAuthoring();
    // As long as these originals lived, their IDs would still resolve to them and the lookup of
    // readmeID below could not give null.
    for (Object* object :
         {static_cast<Object*>(bundle), static_cast<Object*>(readme), static_cast<Object*>(raw)}) {
      Object::SetIsPersistent(object, false);
      DestroyObjectNow(object);
    }
  }
  // The writer knew the file only as "bundle.assets". The remap ties that name to the real path,
  // so it has to be set before the first load.
  manager->SetPathRemap("bundle.assets", path);

  auto* bundle = dynamic_cast<AssetBundle*>(manager->LoadObject(bundleID));
  ASSERT_NE(bundle, nullptr);
  EXPECT_TRUE(bundle->IsPersistent());
  EXPECT_EQ(bundle->GetHideFlags(), 4);
  EXPECT_STREQ(bundle->GetName(), "bundle");
  ASSERT_EQ(bundle->m_Container.size(), 2u);
  EXPECT_EQ(bundle->m_Container.begin()->second.asset.GetInstanceID(), readmeID);
  EXPECT_EQ(std::next(bundle->m_Container.begin())->second.asset.GetInstanceID(), rawID);
  ASSERT_EQ(bundle->m_PreloadTable.size(), 2u);
  EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), readmeID);
  ASSERT_EQ(bundle->m_ClassCompatibility.size(), 1u);
  EXPECT_EQ(bundle->m_ClassCompatibility[0].first, 49);

  // The assets load on first use of the bundle's references.
  EXPECT_EQ(Object::LookupInstanceID(readmeID), nullptr);
  auto* readme = dynamic_cast<TextAsset*>(bundle->m_MainAsset.asset.Dereference());
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->GetScriptText(), "hello\n");
  EXPECT_EQ(readme->GetPathName(), "Assets/readme.txt");
  // Index 1 is raw, since the table was filled as {readme, raw}.
  auto* raw = dynamic_cast<TextAsset*>(bundle->m_PreloadTable[1].Dereference());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->GetScriptText(), std::string("\x00\xFF\x80", 3));

  for (Object* object :
       {static_cast<Object*>(bundle), static_cast<Object*>(readme), static_cast<Object*>(raw)})
    DestroyObjectNow(object);
  // The manager goes before the file it loaded from is removed.
  manager.reset();
  std::remove(path.c_str());
}

}  // namespace
