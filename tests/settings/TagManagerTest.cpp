// Tags and layers: the built-in tables, registration of duplicates with their exact log lines,
// and the tag manager's stored form against struct-made images.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SettingsTestSupport.h"
#include "serialize/TypeTree.h"
#include "settings/TagManager.h"

using namespace settings_test;

namespace {

class TagManagerTest : public testing::Test {
 protected:
  // The object model is started once for the suite. The tag and layer tables are reached through
  // free functions and outlive a test, so SetUp fills them with the defaults before each one.
  static void SetUpTestSuite() { StartObjectModel(); }
  void SetUp() override { RegisterDefaultTagsAndLayers(); }
};

TEST_F(TagManagerTest, BuiltInTagsAndLayers) {
  const std::pair<const char*, int> tags[] = {
      {"Untagged", 0},   {"Respawn", 1}, {"Finish", 2},        {"EditorOnly", 3},
      {"MainCamera", 5}, {"Player", 6},  {"GameController", 7}};
  for (const auto& [name, id] : tags) {
    EXPECT_EQ(StringToTag(name), id);
    EXPECT_EQ(TagToString(id), name);
  }
  // Id 4 is a gap between EditorOnly (3) and MainCamera (5). An unused id reads as an empty name,
  // while an unknown name reads as -1.
  EXPECT_EQ(TagToString(4), "");
  EXPECT_EQ(StringToTag("Enemy"), -1);

  const char* const layers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water"};
  LogCapture log;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LayerToString(i), layers[i]);
  EXPECT_EQ(LayerToString(31), "");
  EXPECT_EQ(StringToLayer("Water"), 4);
  EXPECT_EQ(StringToLayer("Ground"), -1);
  EXPECT_EQ(GetDefaultLayer(), 0);
  // Layers 3 and 31 have no name but are valid indices, so looking them up logs nothing.
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(TagManagerTest, OutOfRangeLayerIsAnError) {
  LogCapture log;
  EXPECT_EQ(LayerToString(32), "");
  // As an unsigned value -1 becomes 4294967295, so it is reported through the same upper bound as
  // 32.
  EXPECT_EQ(LayerToString(static_cast<UInt32>(-1)), "");
  ASSERT_EQ(log.Records().size(), 2u);
  for (const LogRecord& record : log.Records()) {
    EXPECT_EQ(record.message, "Layer index out of bounds");
    EXPECT_EQ(record.file, "Runtime/BaseClasses/Tags");
    EXPECT_EQ(record.line, 138);
    EXPECT_EQ(record.mode, kLogModeError);
  }
}

TEST_F(TagManagerTest, DuplicatesAreLoggedAndTheFirstRegistrationWins) {
  // Id and name are checked separately. Id 5 belongs to MainCamera, so "Boss" gives only the "for
  // name" message; "Player" exists under 6, so id 20000 gives only the other one; "Finish" on id 1
  // breaks both rules and logs the name clash first.
  struct Case {
    bool layer;
    UInt32 id;
    const char* name;
    std::vector<std::pair<std::string, int>> messages;  // text and line
  } cases[] = {
      {false, 5, "Boss", {{"Default GameObject Tag for name: Boss already registered", 58}}},
      {false, 20000, "Player", {{"Default GameObject Tag: Player already registered", 55}}},
      {false,
       1,
       "Finish",
       {{"Default GameObject Tag: Finish already registered", 55},
        {"Default GameObject Tag for name: Finish already registered", 58}}},
      {true, 9, "Default", {{"Default GameObject BitMask: Default already registered", 157}}},
      {true, 4, "Lava", {{"Default GameObject BitMask for name: Lava already registered", 162}}},
      {true,
       2,
       "Water",
       {{"Default GameObject BitMask: Water already registered", 157},
        {"Default GameObject BitMask for name: Water already registered", 162}}},
  };
  for (const Case& c : cases) {
    // The tables are reset before the capture starts, so a case neither collides with the entries
    // of the case before it nor sees other log lines.
    RegisterDefaultTagsAndLayers();
    LogCapture log;
    if (c.layer)
      RegisterLayer(c.id, c.name);
    else
      RegisterTag(c.id, c.name);
    const std::vector<LogRecord> records = log.Records();
    // The loop below indexes c.messages by the record number, so a differing count has to end the
    // test here.
    ASSERT_EQ(records.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].message, c.messages[i].first);
      EXPECT_EQ(records[i].line, c.messages[i].second);
      EXPECT_EQ(records[i].mode, kLogModeLog);
      EXPECT_EQ(records[i].file, "Runtime/BaseClasses/Tags");
    }
  }
  // The earlier entries stay.
  RegisterDefaultTagsAndLayers();
  LogCapture log;
  // Each direction of the table keeps its own first entry: id 5 still reads MainCamera, yet the
  // new name Boss leads to 5.
  RegisterTag(5, "Boss");
  RegisterLayer(9, "Default");
  EXPECT_EQ(TagToString(5), "MainCamera");
  EXPECT_EQ(StringToTag("Boss"), 5);  // the name was new
  EXPECT_EQ(LayerToString(9), "Default");
  EXPECT_EQ(StringToLayer("Default"), 0);
  // A layer that does not exist gets no name.
  RegisterLayer(32, "Beyond");
  EXPECT_EQ(StringToLayer("Beyond"), -1);
  // Empty names never report a duplicate name.
  RegisterTag(20001, "");
  RegisterTag(20002, "");
  // The two spaces in the text are where the empty name would stand.
  EXPECT_EQ(log.Count("Default GameObject Tag:  already registered"), 0);
}

TEST_F(TagManagerTest, ReadingReplacesTheTablesAndWritingEndsWithAnEmptyTag) {
  ScopedObject<TagManager> manager;
  // This tag is not in the stored image; its absence after the read shows that reading replaces
  // the tables and does not merge into them.
  RegisterTag(20005, "Stale");
  const Bytes& stored = Golden("tagmanager_stored");
  ASSERT_FALSE(stored.empty());
  LogCapture log;
  EXPECT_EQ(ReadObject(stored, *manager), stored.size());
  EXPECT_EQ(StringToTag("Enemy"), 20000);
  // The stored list is numbered from 20000, so its closing empty name lands on 20001, right after
  // Enemy.
  EXPECT_EQ(StringToTag(""), 20001);
  EXPECT_EQ(TagToString(20005), "");
  EXPECT_EQ(LayerToString(4), "Water");  // the stored built-in name is ignored
  EXPECT_EQ(LayerToString(8), "Ground");
  EXPECT_EQ(LayerToString(9), "Default");
  EXPECT_EQ(StringToLayer("Default"), 0);
  ASSERT_EQ(log.Count("Default GameObject BitMask: Default already registered"), 1);
  // The duplicate met while reading is logged against the manager being read.
  EXPECT_EQ(log.Records()[0].instanceID, manager->GetInstanceID());
  EXPECT_EQ(WriteObject(*manager), Golden("tagmanager_written"));

  // A list whose last name is not empty gets one appended; an empty one becomes [""].
  RegisterTag(20002, "Ally");
  ScopedObject<TagManager> copy;
  // The list now ends with Ally at 20002, so the written form carries one more, empty entry, which
  // the read puts at 20003.
  ASSERT_GT(ReadObject(WriteObject(*manager), *copy), 0u);
  EXPECT_EQ(StringToTag("Ally"), 20002);
  EXPECT_EQ(TagToString(20003), "");
  RegisterDefaultTagsAndLayers();
  RegisterTag(30001, "OutOfRange");
  EXPECT_EQ(WriteObject(*manager), Golden("tagmanager_defaults"));
}

TEST_F(TagManagerTest, TypeTreeNamesTheLayerFields) {
  ScopedObject<TagManager> manager;
  TypeTree tree;
  GenerateTypeTree(*manager, &tree);
  // One child for the tags and one for each of the 32 layers. The names change from "Builtin" to
  // "User" between layers 7 and 8.
  ASSERT_EQ(tree.m_Children.size(), 33u);
  EXPECT_EQ(tree.FindChild("tags")->m_MetaFlag & 2048u, 2048u);
  EXPECT_EQ(tree.FindChild("Builtin Layer 7")->m_MetaFlag & 16u, 16u);
  EXPECT_EQ(tree.FindChild("User Layer 8")->m_MetaFlag & 16u, 0u);
  EXPECT_NE(tree.FindChild("User Layer 31"), nullptr);
  EXPECT_EQ(tree.FindChild("Builtin Layer 8"), nullptr);
}

}  // namespace
