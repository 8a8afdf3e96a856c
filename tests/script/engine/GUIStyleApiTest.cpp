// GUI styles from scripts: the managed settings copied into the native record field by field,
// measuring through the calls against the native style, the default font and a freed record, and
// the skin's renamed field.
#include <cstdlib>
#include <sstream>

#include "ScriptEngineTestRuntime.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "script/ScriptingUtilities.h"
#include "serialize/TransferNameConversions.h"
#include "text/Font.h"
#include "text/TextGenerator.h"
#include "textures/Texture2D.h"

namespace {

// Lets scripts configure, measure and free GUI styles, and checks the outcome against native
// GUIStyle records. The managed side answers in text: either a record's address, which Record
// turns back into a pointer, or a row of measurements, which is parsed and compared with a native
// style given the same settings. The last test runs no script and looks only at the table of
// renamed fields.
class GUIStyleApiTest : public ScriptEngineTest {};

// Reads the address as a decimal number. Text that doesn't start with a number parses as 0 and
// gives a null pointer, so callers must pass the address of a live record.
GUIStyle* Record(const std::string& text) {
  return reinterpret_cast<GUIStyle*>(
      static_cast<uintptr_t>(std::strtoll(text.c_str(), nullptr, 10)));
}

TEST_F(GUIStyleApiTest, SettingsReachTheNativeRecord) {
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  Font* font = GetBuiltinFont();
  ASSERT_NE(font, nullptr);
  const std::string pointer = CallStaticText("GUIStyleCalls", "Configured",
                                             {GetMonoWrapper(texture), GetMonoWrapper(font)});
  const GUIStyle& style = *Record(pointer);
  EXPECT_EQ(style.states[GUIStyle::kNormal].textColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
  // Instance id 0 is the empty reference: the normal state has no background, while the hover
  // state has the texture.
  EXPECT_EQ(style.states[GUIStyle::kNormal].background.GetInstanceID(), 0);
  EXPECT_EQ(style.states[GUIStyle::kHover].background.GetInstanceID(), texture->GetInstanceID());
  EXPECT_EQ(style.states[GUIStyle::kHover].textColor, ColorRGBAf(0, 0, 0, 1));
  EXPECT_EQ(style.states[GUIStyle::kOnFocused].textColor, ColorRGBAf(1, 1, 1, 1));
  // Each of the four offsets is checked on a different side with a different value, left 1, right
  // 2, top 3 and bottom 4, so mixed-up sides or fields would show. The left sides of the other
  // three must have stayed 0.
  EXPECT_EQ(style.border.left, 1);
  EXPECT_EQ(style.padding.right, 2);
  EXPECT_EQ(style.margin.top, 3);
  EXPECT_EQ(style.overflow.bottom, 4);
  EXPECT_EQ(style.padding.left + style.margin.left + style.overflow.left, 0);
  EXPECT_EQ(style.font.GetInstanceID(), font->GetInstanceID());
  EXPECT_EQ(style.imagePosition, GUIStyle::kImageAbove);
  EXPECT_EQ(style.alignment, 4);
  EXPECT_TRUE(style.wordWrap);
  EXPECT_EQ(style.clipping, GUIStyle::kOverflow);
  EXPECT_EQ(style.contentOffset, Vector2f(5, 6));
  EXPECT_EQ(style.clipOffset, Vector2f(7, 8));
  EXPECT_EQ(style.fixedWidth, 9);
  EXPECT_EQ(style.fixedHeight, 10);
  EXPECT_EQ(style.fontSize, 11);
  EXPECT_EQ(style.fontStyle, 2);
  DestroyObjectNow(texture);
}

TEST_F(GUIStyleApiTest, MeasuringThroughTheCallsMatchesTheNativeStyle) {
  // The values are read in the order the script writes them, so a field added or moved there
  // shifts all that follow.
  std::istringstream in(
      CallStaticText("GUIStyleCalls", "Measured", {MonoStringNew("Hello world")}));
  std::string pointer;
  float width, height, calcHeight, minWidth, maxWidth, lineHeight, endX, endY;
  int index;
  in >> pointer >> width >> height >> calcHeight >> minWidth >> maxWidth >> lineHeight >> endX >>
      endY >> index;
  // These settings must mirror those of the script's style. The padding takes 3 + 5 = 8 across and
  // 2 + 4 = 6 down.
  GUIStyle expected;
  expected.padding.left = 3;
  expected.padding.right = 5;
  expected.padding.top = 2;
  expected.padding.bottom = 4;
  expected.clipping = GUIStyle::kClip;
  std::vector<uint16_t> units;
  // The text is plain ASCII, so each byte becomes one 16-bit unit; the cast keeps the widening
  // unsigned.
  for (char c : std::string("Hello world")) units.push_back(static_cast<uint8_t>(c));
  GUIContentView content;
  // The view holds just a pointer and a length, so units must stay alive and unchanged while the
  // style measures.
  content.text = units.data();
  content.length = static_cast<int>(units.size());
  const Vector2f size = expected.CalcSize(content);
  // More than the 8 units of side padding, so the text itself was measured and the comparisons
  // below aren't between empty results.
  EXPECT_GT(size.x, 8);
  EXPECT_EQ(width, size.x);
  EXPECT_EQ(height, size.y);
  EXPECT_EQ(calcHeight, expected.CalcHeight(content, 100));
  EXPECT_EQ(minWidth, size.x);
  EXPECT_EQ(maxWidth, size.x);
  // Rounds to the nearest whole number: 15.4 would give 15 and 15.5 would give 16.
  EXPECT_EQ(lineHeight, std::floor(GetBuiltinFont()->GetLineSpacing() + 0.5f));
  // The end of the text lies at the left padding plus the text's own width, which is the full
  // width less 8. A width of 80 would put it at 3 + 72 = 75.
  EXPECT_NEAR(endX, 3 + size.x - 8, 0.5f) << "the pen keeps fractional kerning; widths are whole";
  EXPECT_EQ(endY, 2);
  // The index after the last of the 11 characters of "Hello world".
  EXPECT_EQ(index, 11);
}

TEST_F(GUIStyleApiTest, FreedRecordRaisesAndNullDefaultFontIsTheBuiltInOne) {
  EXPECT_EQ(CallStaticText("GUIStyleCalls", "Freed", {}), "NullReferenceException: ");
  Font* font = GetBuiltinFont();
  // Emptied first, so the built-in font found below must come from the script's call with null.
  GetGUIDrawingState().defaultFont = PPtr<Font>();
  CallStatic("GUIStyleCalls", "DefaultFont", {nullptr});
  EXPECT_EQ(GetGUIDrawingState().defaultFont.GetInstanceID(), font->GetInstanceID());
  EXPECT_EQ(CallStaticText("GUIStyleCalls", "Flags", {}), "0 False");
}

// Skins stored before the custom styles' field took its current name read into it: the binary
// reader goes by position, and the rename is on record for readers that go by name.
TEST_F(GUIStyleApiTest, TheSkinsOlderCustomStylesNameIsOnRecord) {
  const auto& renames = TransferNameConversions::Get().GetRenameMap();
  // The key is the class with the field's current name, and the entry holds the older names it is
  // also read under.
  auto found = renames.find({"GUISkin", "m_CustomStyles"});
  ASSERT_NE(renames.end(), found);
  EXPECT_EQ(1u, found->second.count("customStyles"));
}

}  // namespace
