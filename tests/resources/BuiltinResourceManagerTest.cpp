// The built-in resources table: its rows, their order, and look-ups before and after it is
// filled.
#include <gtest/gtest.h>

#include <cstring>

#include "LogCapture.h"
#include "ResourcesTestKit.h"
#include "resources/BuiltinResourceManager.h"

namespace {

constexpr int kMaterial = 21, kTexture2D = 28, kShader = 48, kFont = 128;

class BuiltinResourceManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    StartResourcesTestObjectModel();
    FreeAllObjectsExceptManagers();
    GetBuiltinResourceManager().Reset();
  }
  void TearDown() override {
    GetBuiltinResourceManager().Reset();
    FreeAllObjectsExceptManagers();
  }
  // The id the storage gives the local id.
  static SInt32 IDOf(SInt32 localID) { return 100000 + 2 * localID; }

  TestAssetStorage m_Storage;
  TestPersistentSource m_Source;
  LogCapture m_Log;
};

TEST_F(BuiltinResourceManagerTest, TableHasItsRowsSortedByNameThenClass) {
  BuiltinResourceManager& builtins = GetBuiltinResourceManager();
  builtins.InitializeResources();
  const std::vector<BuiltinResource>& rows = builtins.GetResources();
  ASSERT_EQ(rows.size(), 113u);
  EXPECT_EQ(builtins.GetResourcePath(), "Library/korva default resources");
  EXPECT_TRUE(builtins.IsEnabled());
  for (size_t i = 1; i < rows.size(); ++i) {
    const int order = std::strcmp(rows[i - 1].name, rows[i].name);
    EXPECT_TRUE(order < 0 || (order == 0 && rows[i - 1].classID < rows[i].classID)) << i;
  }
  std::vector<std::pair<int, int>> arial;  // (class id, local id)
  for (const BuiltinResource& row : rows) {
    EXPECT_EQ(row.instanceID, IDOf(row.fileID));
    if (std::strcmp(row.name, "Arial.ttf") == 0) arial.emplace_back(row.classID, row.fileID);
  }
  EXPECT_EQ(arial, (std::vector<std::pair<int, int>>{
                       {kMaterial, 10100}, {kTexture2D, 10103}, {kFont, 10102}}));
  for (const std::string& path : m_Storage.paths)
    EXPECT_EQ(path, "Library/korva default resources");
}

TEST_F(BuiltinResourceManagerTest, LooksUpByExactNameAndClass) {
  BuiltinResourceManager& builtins = GetBuiltinResourceManager();
  // Before the table is filled only the two early shaders may be asked for; nothing is there.
  EXPECT_EQ(builtins.GetResource(kShader, "Internal-Halo.shader"), nullptr);
  EXPECT_EQ(builtins.GetResource(kFont, "Arial.ttf"), nullptr);

  builtins.InitializeResources();
  m_Source.AddRecipe(IDOf(10102), [](SInt32 id) { return NewObjectOfClass(kFont, id); });
  Object* font = builtins.GetResource(kFont, "Arial.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetInstanceID(), IDOf(10102));
  EXPECT_EQ(builtins.GetResource(kFont, "Arial.ttf"), font);  // loaded once, then live
  EXPECT_EQ(m_Source.LoadCount(IDOf(10102)), 1);

  EXPECT_EQ(builtins.GetResource(999, "Arial.ttf"), nullptr);    // unregistered class
  EXPECT_EQ(builtins.GetResource(kFont, "arial.ttf"), nullptr);  // names are exact
  EXPECT_EQ(builtins.GetResource(kShader, "Missing.shader"), nullptr);
  EXPECT_TRUE(m_Log.Records().empty());
}

TEST_F(BuiltinResourceManagerTest, AnAssetThatCannotBeLoadedAsItsClassIsReportedEachTime) {
  BuiltinResourceManager& builtins = GetBuiltinResourceManager();
  builtins.InitializeResources();
  // The file holds a texture where the material should be; the mesh is missing altogether.
  m_Source.AddRecipe(IDOf(10302), [](SInt32 id) { return NewObjectOfClass(kTexture2D, id); });
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(builtins.GetResource(kMaterial, "Default-Diffuse.mat"), nullptr);
    EXPECT_EQ(builtins.GetResource(43, "Cube.fbx"), nullptr);
  }
  EXPECT_EQ(m_Source.LoadCount(IDOf(10202)), 2);  // each call tries again
  EXPECT_EQ(
      m_Log.Count("The resource Default-Diffuse.mat could not be loaded from the resource file!"),
      2);
  EXPECT_EQ(m_Log.Count("The resource Cube.fbx could not be loaded from the resource file!"), 2);
  for (const LogRecord& record : m_Log.Records()) {
    EXPECT_EQ(record.file, "Runtime/Misc/BuiltinResourceManager");
    EXPECT_EQ(record.mode, 1);
  }
}

}  // namespace
