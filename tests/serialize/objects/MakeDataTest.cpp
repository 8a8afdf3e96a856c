// korva-mkdata's descriptions: files with references across them, and malformed lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include "MakeData.h"
#include "SerializeTestSupport.h"
#include "baseclasses/GameObject.h"
#include "files/FileUtilities.h"
#include "graphics/Transform.h"
#include "serialize/PersistentManager.h"

namespace {

// Builds asset files from short text descriptions and checks both outcomes: a good description
// yields files that load with their links intact, a bad one yields an error naming the line. The
// first test loads only the object in the second file by hand and reaches the parent in the first
// file through the stored reference.
TEST(MakeDataTest, ParentsInAnEarlierFileAreReadBackThroughExternals) {
  const std::string folder =
      std::string(KORVA_BINARY_DIR) + "/mkdata-test-" + std::to_string(getpid());
  std::string error;
  ASSERT_TRUE(
      MakeDataFromDescription("file a.assets\n"
                              "object \"Root\" 1 2 3\n"
                              "file b.assets   # a second file\n"
                              "object \"Far\" 0 5 0 parent \"a.assets:Root\"\n",
                              folder, &error))
      << error;

  PathNamePersistentManager manager(0, 2);
  manager.ClampHighestInstanceID();
  // The files refer to each other by bare name, so the names are mapped to where this run wrote
  // them; this has to precede the first lookup that opens a file.
  manager.SetPathRemap("a.assets", folder + "/a.assets");
  manager.SetPathRemap("b.assets", folder + "/b.assets");
  auto* far = static_cast<Korva::GameObject*>(
      DereferencePPtr(manager.GetInstanceIDFromPathAndFileID("b.assets", 1)));
  ASSERT_NE(far, nullptr);
  EXPECT_STREQ(far->GetName(), "Far");
  auto& transform = static_cast<Transform&>(far->GetComponentAtIndex(0));
  Transform* root = transform.GetParent();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->GetLocalPosition() == Vector3f(1, 2, 3));
  EXPECT_STREQ(root->GetGameObject().GetName(), "Root");
  ASSERT_EQ(root->GetChildrenCount(), 1);
  EXPECT_EQ(&root->GetChild(0), &transform);  // a.assets refers back to b.assets

  // Fetched while root still exists, since the loop destroys the transforms before the scene
  // objects they belong to.
  Korva::GameObject* rootObject = &root->GetGameObject();
  for (Object* object : {static_cast<Object*>(&transform), static_cast<Object*>(far),
                         static_cast<Object*>(root), static_cast<Object*>(rootObject)})
    DestroyObjectNow(object);
  DeleteFileOrDirectory(folder);
}

TEST(MakeDataTest, MalformedDescriptionsNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"object \"A\" 0 0 0\n", "line 1: object before any file"},
      {"file a\nobject \"A\" 0 x 0\n", "line 2: bad position"},
      {"file a\nobject \"A 0 0 0\n", "line 2: unterminated quote"},
      {"file a\nobject \"A\" 0 0 0 parent \"B\"\n", "line 2: unknown parent B"},
      {"file a\nfrobnicate\n", "line 2: cannot read \"frobnicate\""},
      {"wrong-manager-at 19\n", "line 1: bad local id 19"},
      {"display 32bit\n", "line 1: display before the first level"},
      {"display 24bit\n", "line 1: expected display 32bit or 16bit, not 24bit"},
  };
  for (const auto& [description, message] : cases) {
    std::string error;
    EXPECT_FALSE(MakeDataFromDescription(description, std::string(KORVA_BINARY_DIR) + "/mkdata-bad",
                                         &error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
