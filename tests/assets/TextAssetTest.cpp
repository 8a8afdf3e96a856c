// Text assets: the text setter's byte rule, the fresh state, the stored field order, and the
// text-based stand-ins built on TextAsset.
#include <gtest/gtest.h>

#include "AssetsTestSupport.h"
#include "assets/TextAsset.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

// The cast gives null when the created object is not a TextAsset, so callers assert on the result
// before using it.
TextAsset* NewTextAsset(int classID = TextAsset::kClassID) {
  return dynamic_cast<TextAsset*>(
      Object::CreateObjectOfClass(classID, 0, kMemTextAsset, kCreateObjectLocked));
}

// Text that is valid UTF-8 is kept whole. Once any part is invalid, the bytes from 0x7F up are
// dropped throughout, unless keepBytes is set: "ab", FF, "cd", 7F, "e" becomes "abcde", losing the
// DEL that would have stayed in valid text.
TEST(TextAssetTest, SetScriptTextStripsHighBytesOnlyFromTextTheRuntimeRefuses) {
  const struct {
    const char* name;
    std::string text;
    bool keepBytes;
    std::string expected;
  } cases[] = {
      {"ascii", "plain text\n", false, "plain text\n"},
      {"valid utf-8 stays whole", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", false,
       "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"stray byte",
       "ab\xFF"
       "cd\x7F"
       "e",
       false, "abcde"},
      {"stray byte kept",
       "ab\xFF"
       "cd\x7F"
       "e",
       true,
       "ab\xFF"
       "cd\x7F"
       "e"},
      {"cut sequence", "x\xC3", false, "x"},
      {"overlong", "\xC0\xAF/", false, "/"},
      {"surrogate", "a\xED\xA0\x80z", false, "az"},
      {"above U+10FFFF", "\xF4\x90\x80\x80!", false, "!"},
      {"DEL alone is valid", "a\x7F", false, "a\x7F"},
      // The runtime reads a zero-terminated text: what follows the first zero is not judged.
      {"bytes after a zero", std::string("ok\0\xFF", 4), false, std::string("ok\0\xFF", 4)},
      {"empty", "", false, ""},
  };
  TextAsset* asset = NewTextAsset();
  ASSERT_NE(asset, nullptr);
  // One asset serves all the cases, so each call also has to replace the previous text completely;
  // the final empty case shows that it can be cleared.
  for (const auto& c : cases) {
    // The setter reports success even when it had to strip bytes.
    EXPECT_TRUE(asset->SetScriptText(c.text, c.keepBytes)) << c.name;
    EXPECT_EQ(asset->GetScriptText(), c.expected) << c.name;
  }
  asset->SetScriptText(std::string("\xFFq"));  // the one-argument form does not keep bytes
  EXPECT_EQ(asset->GetScriptText(), "q");
  DestroyObjectNow(asset);
}

TEST(TextAssetTest, FreshAssetIsEmptyAndReadsScriptBeforePath) {
  TextAsset* asset = NewTextAsset();
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->GetClassIDVirtual(), 49);
  EXPECT_STREQ(asset->GetClassName(), "TextAsset");
  EXPECT_EQ(Object::GetSuperClassID(49), 130);
  EXPECT_TRUE(asset->GetScriptText().empty());
  EXPECT_TRUE(asset->GetPathName().empty());
  EXPECT_TRUE(asset->GetIdentifyingName().empty());
  EXPECT_EQ(WriteObject(*asset), Golden("textasset_empty"));

  const Bytes& golden = Golden("textasset_notes");
  // Golden gives an empty image for an unknown name, so this stops the test before it reads from
  // nothing.
  ASSERT_FALSE(golden.empty());
  // An end position equal to the image size shows that the read consumed the whole image, with no
  // stored field left over.
  EXPECT_EQ(ReadObject(golden, *asset), golden.size());
  EXPECT_STREQ(asset->GetName(), "notes");
  EXPECT_EQ(asset->GetScriptText(), "line one\nline\xFF");  // reading keeps every byte
  EXPECT_EQ(asset->GetPathName(), "Assets/notes.txt");
  // Writing the loaded object must give the same bytes again, including the FF that SetScriptText
  // would have stripped.
  EXPECT_EQ(WriteObject(*asset), golden);

  TypeTree tree;
  GenerateTypeTree(*asset, &tree);
  EXPECT_EQ(tree.m_Type, "TextAsset");
  ASSERT_EQ(tree.m_Children.size(), 3u);
  // Children are compared by position, so this array fixes the stored order as well as the names.
  const char* names[] = {"m_Name", "m_Script", "m_PathName"};
  for (size_t i = 0; i < 3; ++i) {
    auto it = std::next(tree.m_Children.begin(), static_cast<long>(i));
    EXPECT_EQ(it->m_Name, names[i]);
    EXPECT_EQ(it->m_Type, "string");
    // Only the lowest flag bit is compared; other bits may be set without failing the test.
    EXPECT_EQ(it->m_MetaFlag & 1u, 1u) << names[i];
  }
  DestroyObjectNow(asset);
}

// Objects of both classes are created by ID and used through a TextAsset pointer, so the setter
// and the reading code are exercised on the derived objects.
TEST(TextAssetTest, ShaderAndScriptAssetsAreTextAssets) {
  for (const int classID : {48, 115}) {
    EXPECT_TRUE(Object::IsDerivedFromClassID(classID, TextAsset::kClassID)) << classID;
    TextAsset* asset = NewTextAsset(classID);
    ASSERT_NE(asset, nullptr) << classID;
    EXPECT_EQ(asset->GetClassIDVirtual(), classID);
    // The trailing FF makes the text invalid; the rest is plain ASCII below 0x7F, so it is the one
    // byte lost.
    asset->SetScriptText("Shader \"Unlit\" {}\xFF");
    EXPECT_EQ(asset->GetScriptText(), "Shader \"Unlit\" {}");
    const Bytes& golden = Golden("textasset_notes");
    // The image was made for a plain text asset. Ending at its size shows that these classes read
    // the same number of bytes.
    EXPECT_EQ(ReadObject(golden, *asset), golden.size());
    EXPECT_EQ(asset->GetPathName(), "Assets/notes.txt");
    DestroyObjectNow(asset);
  }
}

}  // namespace
