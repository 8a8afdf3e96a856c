// The GUI's text cache on the built-in font: one entry and one hidden mesh per request, a new
// entry per differing setting, the any-alignment request, the six-frame collection on the time
// manager's frame count, overrides of a font that is not dynamic dropped from the key with the
// warning once, and CleanupAll.
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "imgui/GUIDrawing.h"
#include "imgui/TextMeshGenerator2.h"
#include "imgui/TextUtil.h"
#include "input/InputClasses.h"
#include "input/TimeManager.h"
#include "mesh/Mesh.h"
#include "mesh/MeshClasses.h"
#include "shaders/ShadersClasses.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "textures/TexturesClasses.h"

namespace {

std::vector<uint16_t> CodeUnits(const char* text) {
  std::vector<uint16_t> units;
  for (const char* c = text; *c != 0; ++c) units.push_back(static_cast<uint8_t>(*c));
  return units;
}

class TextMeshGenerator2Test : public testing::Test {
 protected:
  void SetUp() override {
    StartObjectModelForTests([] {
      RegisterTexturesClasses();
      RegisterMeshClasses();
      RegisterShadersClasses();
      RegisterTextClasses();
      RegisterInputClasses();
    });
    time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManagerSlot, time);
    font = GetGUIDefaultFont();
    ASSERT_NE(font, nullptr);
    ASSERT_FALSE(font->IsDynamic());
  }
  void TearDown() override {
    TextMeshGenerator2::CleanupAll();
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroyObjectNow(time);
  }
  TextMeshGenerator2* Get(const char* text, int alignment = 0, float wrap = 0, int size = 0) {
    const std::vector<uint16_t> units = CodeUnits(text);
    return TextMeshGenerator2::Get(units.data(), static_cast<int>(units.size()), font, alignment,
                                   wrap, 16, size, 0);
  }
  void StepTo(int frame) {
    while (time->GetFrameCount() < frame) time->Update();
  }

  TimeManager* time = nullptr;
  Font* font = nullptr;
};

TEST_F(TextMeshGenerator2Test, OneEntryAndMeshPerRequest) {
  TextMeshGenerator2* first = Get("Fire");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Get("Fire"), first);
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 1u);
  Mesh* mesh = first->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetHideFlags(), 13);
  EXPECT_EQ(mesh->GetVertexCount(), 4u * 5) << "a quad per code unit and one for the end";

  // A different wrap width, text or alignment: a new entry each.
  EXPECT_NE(Get("Fire", 0, 100), first);
  EXPECT_NE(Get("Fir"), first);
  TextMeshGenerator2* centred = Get("Fire", 4);
  EXPECT_NE(centred, first);
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 4u);
  EXPECT_NE(centred->GetMesh(), mesh);
  // A null font is the built-in one.
  const std::vector<uint16_t> units = CodeUnits("Fire");
  EXPECT_EQ(TextMeshGenerator2::Get(units.data(), 4, nullptr, 0, 0, 16, 0, 0), first);

  TextMeshGenerator2::CleanupAll();
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0u);
}

TEST_F(TextMeshGenerator2Test, AnyAlignmentTakesTheFirstEntryOrLaysOutUpperLeft) {
  TextMeshGenerator2* centred = Get("Aim", 4);
  Get("Aim", 2);
  EXPECT_EQ(Get("Aim", TextMeshGenerator2::kAnyAlignment), centred);
  TextMeshGenerator2* fresh = Get("Run", TextMeshGenerator2::kAnyAlignment);
  EXPECT_EQ(fresh->GetLayout().GetBounds().x, 0.0f) << "laid out as the left column";
  EXPECT_EQ(Get("Run", 0), fresh) << "stored as alignment 0";
}

TEST_F(TextMeshGenerator2Test, EntriesUnusedForSixFramesAreCollected) {
  StepTo(3);
  TextMeshGenerator2* kept = Get("kept");
  TextMeshGenerator2* once = Get("once");  // new: stamped 0, never asked for again
  EXPECT_EQ(once->GetLastUsedFrame(), 0);
  StepTo(10);
  EXPECT_EQ(Get("kept"), kept);
  EXPECT_EQ(kept->GetLastUsedFrame(), 10);
  for (int frame = 10; frame <= 15; ++frame) {
    StepTo(frame);
    TextMeshGenerator2::GarbageCollect();
    ASSERT_EQ(TextMeshGenerator2::GetEntryCount(), 1u) << "frame " << frame;
  }
  StepTo(16);
  TextMeshGenerator2::GarbageCollect();
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0u);
}

TEST_F(TextMeshGenerator2Test, OverridesOfAFixedFontLeaveTheKeyWithOneWarning) {
  LogCapture log;
  TextMeshGenerator2* sized = Get("Go", 0, 0, 24);
  EXPECT_TRUE(log.Contains("Font size and style overrides are only supported for dynamic fonts."));
  log.Clear();
  EXPECT_EQ(Get("Go", 0, 0, 0), sized);
  EXPECT_EQ(Get("Go", 0, 0, 24), sized);
  EXPECT_FALSE(log.Contains("Font size and style overrides")) << "a hit does not warn";
}

TEST_F(TextMeshGenerator2Test, MeshesHoldAQuadPerCodeUnitInTheirIndexOrder) {
  // The empty text: one degenerate quad, no indices, one position.
  const GUITextLayout& empty = Get("")->GetLayout();
  EXPECT_EQ(empty.GetVertices().size(), 4u);
  EXPECT_TRUE(empty.GetIndices().empty());
  EXPECT_EQ(empty.GetCursorPositions().size(), 1u);
  EXPECT_EQ(empty.GetBounds(), Rectf(0, 0, 0, empty.GetLineHeight()));

  // "a b": glyph quads 0 and 2, each (b + 1, b + 2, b), (b + 2, b + 3, b); the space's quad 1 has
  // no indices.
  TextMeshGenerator2* ab = Get("a b");
  const std::vector<uint16_t>& indices = ab->GetLayout().GetIndices();
  const std::vector<uint16_t> expected = {1, 2, 0, 2, 3, 0, 9, 10, 8, 10, 11, 8};
  EXPECT_EQ(indices, expected);
  EXPECT_EQ(ab->GetMesh()->GetVertexCount(), 16u);

  // Past 16382 code units the rest is not laid out: 4 · (n + 1) vertices must stay 16-bit.
  std::vector<uint16_t> longText(20000, 'x');
  TextMeshGenerator2* cut = TextMeshGenerator2::Get(longText.data(), 20000, font, 0, 0, 16, 0, 0);
  EXPECT_EQ(cut->GetLayout().GetLaidOutLength(), 16382);
  EXPECT_EQ(cut->GetLayout().GetVertices().size(), 4u * 16383);
  EXPECT_EQ(cut->GetLayout().GetCursorPosition(Rectf(0, 0, 0, 0), 19999),
            cut->GetLayout().GetCursorPosition(Rectf(0, 0, 0, 0), 16382));
}

// Character indices from points by binary search over the pen positions: the middle between two
// pens decides, the line's ends stand against sentinels 10000 pixels out, and a point that no
// line holds falls back to the last index searched (0 above the text).
TEST_F(TextMeshGenerator2Test, CursorIndicesComeFromTheNearestPenOnTheLine) {
  const GUITextLayout& layout = Get("ab\ncd")->GetLayout();
  const Rectf box(0, 0, 0, 0);
  const float lh = layout.GetLineHeight();
  const Vector2f a = layout.GetCursorPosition(box, 0), b = layout.GetCursorPosition(box, 1);
  const Vector2f c = layout.GetCursorPosition(box, 3);
  const float line0 = a.y + 0.5f * lh, line1 = c.y + 0.5f * lh;
  struct Case {
    Vector2f point;
    int index;
  };
  const Case cases[] = {
      {{-500, line0}, 0},                    // before the line: its first index
      {{(a.x + b.x) / 2 - 0.5f, line0}, 0},  // nearer the first pen
      {{(a.x + b.x) / 2 + 0.5f, line0}, 1},  // nearer the second
      {{5000, line0}, 2},                    // past the end of line 0: before the line feed
      {{-500, line1}, 3},
      {{5000, line1}, 5},  // the end of the text
      {{0, -10 * lh}, 0},  // above every line
  };
  for (const Case& test : cases)
    EXPECT_EQ(layout.GetCursorIndex(box, test.point), test.index)
        << "at " << test.point.x << ", " << test.point.y;
}

// A changed font (its load hook outside a file load) empties the cache, whose quads it made.
TEST_F(TextMeshGenerator2Test, AChangedFontEmptiesTheCache) {
  Get("Fire");
  Get("Aim", 4);
  ASSERT_EQ(TextMeshGenerator2::GetEntryCount(), 2u);
  font->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 2u) << "a file load changes no live font";
  font->AwakeFromLoad(kAwakeCreatedAtRuntime);
  EXPECT_EQ(TextMeshGenerator2::GetEntryCount(), 0u);
}

// Texts from managed strings are borrowed; an entry keeps its own copy, 16-byte aligned.
TEST(UTF16StringTest, BorrowedAndOwnedTexts) {
  const std::vector<uint16_t> units = CodeUnits("Squad");
  const UTF16String borrowed(units.data(), 5);
  EXPECT_EQ(borrowed.text, units.data());
  EXPECT_EQ(borrowed.length, 5);
  EXPECT_FALSE(borrowed.owns);
  for (const UTF16String& empty : {UTF16String(nullptr, 3), UTF16String(units.data(), 0)}) {
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(UTF16String(empty).owns) << "a copy of the empty text owns nothing";
  }

  UTF16String copy(borrowed);
  EXPECT_TRUE(copy.owns);
  EXPECT_NE(copy.text, units.data());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.text) % 16, 0u);
  EXPECT_EQ(std::vector<uint16_t>(copy.text, copy.text + copy.length), units);
  copy.CopyFrom(copy.text + 1, 3);  // from its own buffer
  EXPECT_EQ(std::vector<uint16_t>(copy.text, copy.text + copy.length), CodeUnits("qua"));
  copy = UTF16String();
  EXPECT_FALSE(copy.owns);
  EXPECT_EQ(copy.length, 0);
}

}  // namespace
