// The rename registries hold their entries by string content, in registration order per key.
#include <gtest/gtest.h>

#include <string>

#include "serialize/TransferNameConversions.h"

namespace {

// Fills the conversion and rename registries and reads them back, so that lookups are shown to go
// by string content and not by pointer. Type conversions run from a stored type name to its target
// types, while renames run from a class and its current field name to the older names.
TEST(TransferNameConversionsTest, DefaultConversionsKeepTheirOrderPerStoredName) {
  RegisterDefaultAllowTypeNameConversions();
  auto& conversions = TransferNameConversions::Get().GetAllowTypeNameConversions();
  const std::string stored = "PPtr<FileTexture>";  // another buffer than the literal
  auto range = conversions.equal_range(stored.c_str());
  std::vector<std::string> targets;
  for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second);
  EXPECT_EQ(targets, std::vector<std::string>({"PPtr<Texture2D>", "PPtr<Texture>"}));
  EXPECT_EQ(conversions.count("Vector3f"), 2u);
  EXPECT_EQ(conversions.count("TypelessData"), 1u);

  RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
  RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
  auto& renames = TransferNameConversions::Get().GetRenameMap();
  const std::string className = "Camera", field = "orthographic";
  // The key is a pair of char pointers into two fresh strings, so their addresses differ from the
  // registered literals and only a comparison of the characters can find the entry.
  auto found = renames.find(std::make_pair(className.c_str(), field.c_str()));
  ASSERT_NE(found, renames.end());
  ASSERT_EQ(found->second.size(), 1u);
  EXPECT_STREQ(*found->second.begin(), "is ortho graphic");
  EXPECT_STREQ(renames.begin()->first.first, "Animation");  // ordered by class name
}

}  // namespace
