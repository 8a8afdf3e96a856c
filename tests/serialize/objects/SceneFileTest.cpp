// Scene files end to end: SerializedFileWriter against the struct-based generator, then a level
// of 1000 scene objects read on a loading thread and integrated within a per-step budget, and a
// second file whose references reach into the first through an external.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LogCapture.h"
#include "SerializeTestSupport.h"
#include "SerializedFileWriter.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "serialize/PersistentManager.h"

using namespace serialize_test;

namespace {

// Scene object 2i+1 with its Transform at 2i+2, named "GameObject <i>", at (i, 2, 3).
Transform* AuthorPair(SerializedFileWriter& writer, int i) {
  auto* go =
      static_cast<Korva::GameObject*>(writer.CreateObject(Korva::GameObject::kClassID, 2 * i + 1));
  auto* transform = static_cast<Transform*>(writer.CreateObject(Transform::kClassID, 2 * i + 2));
  transform->Reset();
  transform->SetLocalPosition(Vector3f(static_cast<float>(i), 2, 3));
  go->AttachComponent(*transform);
  go->SetName(("GameObject " + std::to_string(i)).c_str());
  return transform;
}

// Forgets the authored objects in memory; their file identities stay with the manager.
void DropAuthored(const std::vector<Object*>& objects) {
  for (Object* object : objects) Object::SetIsPersistent(object, false);
  for (Object* object : objects) DestroyObjectNow(object);
}

std::vector<Object*> Collect(SerializedFileWriter& writer, int pairs) {
  std::vector<Object*> objects;
  for (int local = 1; local <= 2 * pairs; ++local)
    objects.push_back(Object::LookupInstanceID(writer.GetInstanceID(local)));
  return objects;
}

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
    // As after the global managers are loaded: file objects get ids from 10002 on, clear of the
    // small ids the test kit's managers use.
    m_Manager->ClampHighestInstanceID();
  }
  void TearDown() override {
    for (SInt32 id : m_Loaded)
      if (Object* object = Object::LookupInstanceID(id)) DestroyObjectNow(object);
    m_Manager.reset();
  }
  void Install(const std::string& path, const Bytes& bytes) {
    m_Files.push_back(std::make_unique<ScratchFile>(path, bytes));
    m_Manager->SetPathRemap(path, m_Files.back()->Path());
  }
  std::unique_ptr<PersistentManager> m_Manager;
  std::vector<std::unique_ptr<ScratchFile>> m_Files;
  std::vector<SInt32> m_Loaded;
};

TEST_F(SceneFileTest, WriterMatchesTheGeneratorForAHierarchy) {
  SerializedFileWriter writer(*m_Manager, "scene.assets");
  Transform* root = AuthorPair(writer, 0);
  Transform* child = AuthorPair(writer, 1);
  ASSERT_TRUE(child->SetParent(root));
  EXPECT_EQ(ToHex(writer.Write()), ToHex(GoldenFile("scene_v9")));
  writer.EndAuthoring();
  DropAuthored(Collect(writer, 2));
}

TEST_F(SceneFileTest, ThreadedLevelReadWithABudgetAndOnDemandReferencesAcrossFiles) {
  constexpr int kPairs = 1000;
  {
    // b.assets: one scene object whose transform hangs under a.assets's transform 7. Both files
    // are written once the hierarchy is complete, so each lists its links into the other.
    SerializedFileWriter a(*m_Manager, "a.assets");
    SerializedFileWriter b(*m_Manager, "b.assets");
    for (int i = 0; i < kPairs; ++i) AuthorPair(a, i);
    Transform* inB = AuthorPair(b, 0);
    ASSERT_TRUE(
        inB->SetParent(static_cast<Transform*>(Object::LookupInstanceID(a.GetInstanceID(16)))));
    const Bytes aBytes = a.Write();
    const Bytes bBytes = b.Write();
    a.EndAuthoring();
    b.EndAuthoring();
    DropAuthored(Collect(b, 1));
    DropAuthored(Collect(a, kPairs));
    Install("a.assets", aBytes);
    Install("b.assets", bBytes);
    ASSERT_FALSE(m_Manager->IsStreamLoaded("b.assets"));
  }

  // The loading thread reads the whole of a.assets; the main thread integrates 4 ms per step.
  std::atomic<bool> done{false};
  std::thread loading([&] {
    m_Manager->LoadFileCompletelyThreaded("a.assets", nullptr, nullptr, -1, false, nullptr);
    m_Manager->WaitForIntegration();
    done = true;
  });
  int steps = 0;
  while (!done) {
    m_Manager->IntegrateThreadedObjects(0.004f);
    ++steps;
    std::this_thread::yield();
  }
  loading.join();
  EXPECT_GT(steps, 0);
  for (int i = 0; i < kPairs; ++i) {
    const SInt32 goID = m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 2 * i + 1);
    const SInt32 transformID = m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 2 * i + 2);
    m_Loaded.push_back(goID);
    m_Loaded.push_back(transformID);
    auto* go = static_cast<Korva::GameObject*>(Object::LookupInstanceID(goID));
    ASSERT_NE(go, nullptr) << i;
    EXPECT_EQ(std::string(go->GetName()), "GameObject " + std::to_string(i));
    ASSERT_EQ(go->GetComponentCount(), 1);
    auto& transform = static_cast<Transform&>(go->GetComponentAtIndex(0));
    EXPECT_EQ(transform.GetInstanceID(), transformID);
    EXPECT_TRUE(transform.GetLocalPosition() == Vector3f(static_cast<float>(i), 2, 3));
    EXPECT_EQ(&transform.GetGameObject(), go);
  }

  // b.assets on demand: its transform's father is the transform a.assets already loaded.
  const SInt32 bGameObject = m_Manager->GetInstanceIDFromPathAndFileID("b.assets", 1);
  m_Loaded.push_back(bGameObject);
  m_Loaded.push_back(m_Manager->GetInstanceIDFromPathAndFileID("b.assets", 2));
  auto* go = static_cast<Korva::GameObject*>(DereferencePPtr(bGameObject));
  ASSERT_NE(go, nullptr);
  auto& transform = static_cast<Transform&>(go->GetComponentAtIndex(0));
  Transform* father = transform.GetParent();
  ASSERT_NE(father, nullptr);
  EXPECT_EQ(father->GetInstanceID(), m_Manager->GetInstanceIDFromPathAndFileID("a.assets", 16));
  EXPECT_TRUE(father->GetLocalPosition() == Vector3f(7, 2, 3));
  ASSERT_EQ(father->GetChildrenCount(), 1);
  EXPECT_EQ(&father->GetChild(0), &transform);
  SerializedFile* b = m_Manager->GetStream(m_Manager->InsertPathNameImpl("b.assets", false));
  ASSERT_EQ(b->GetExternalCount(), 1u);
  EXPECT_EQ(b->GetExternal(0).pathName, "a.assets");
}

}  // namespace
