// A label's text on both devices, read back and compared with numpy's composition of the built-in
// font's atlas glyphs at the pens its advances and kerning give, the pens cross-checked with
// hb-shape on the face the font was baked from (gui_text_reference.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GUIPixelsContext.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GraphicsCaps.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/InputEvent.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "mesh/MeshClasses.h"
#include "platform/ScreenManager.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

// Nothing reads the value; the variable exists so that its initialiser runs the registration for
// the whole binary, outside the fixture.
[[maybe_unused]] const bool g_TextPixelsEnvironment = StartObjectModelForBinary([] {
  RegisterTexturesClasses();
  RegisterMeshClasses();
  RegisterShadersClasses();
  RegisterTextClasses();
  RegisterInputClasses();
});

constexpr int kScreenWidth = 128;
constexpr int kScreenHeight = 32;

// The parameter picks the device that Start brings up; the suite's name generator below calls 2
// GLES20 and 1 GLES11.
class GUITextPixelsTest : public testing::TestWithParam<int> {
 protected:
  // A fatal failure here skips the test body, but gtest still calls TearDown, so Stop also follows
  // a Start that returned false.
  void SetUp() override { ASSERT_TRUE(gui.Start(GetParam(), kScreenWidth, kScreenHeight)); }
  void TearDown() override { gui.Stop(); }

  GUIPixelsContext gui;
};

TEST_P(GUITextPixelsTest, LabelTextIsTheAtlasGlyphsAtTheFontsPens) {
  Font* font = GetGUIDefaultFont();
  ASSERT_NE(font, nullptr);
  // The cast gives null both for a missing texture and for one of another class; the raw texels
  // read further down need a Texture2D.
  auto* atlas = dynamic_cast<Texture2D*>(font->m_Texture.Dereference());
  ASSERT_NE(atlas, nullptr);
  // The built-in font outlives the devices of this binary: its atlas goes up to this one.
  atlas->UpdateImageData();
  // Pairs the face kerns (AV, VA, AW, WA, AY, To) and a space.
  const std::string label = "AVAWAY To";
  // The label is plain ASCII, so widening each char gives one UTF-16 unit. content.text points
  // into this vector, which has to stay alive and unresized until Draw returns.
  std::vector<uint16_t> units(label.begin(), label.end());
  GUIContentView content;
  content.text = units.data();
  content.length = static_cast<int>(units.size());
  GUIStyle style;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
  // The box ends at x = 123 and y = 29, inside the 128 by 32 screen.
  const Rectf box(3, 5, 120, 24);

  // White text over opaque black leaves the glyph's coverage in the red byte, so one channel is
  // enough for the comparison.
  const float black[4] = {0, 0, 0, 1};
  GetGfxDevice().Clear(kGfxClearAll, black, 1, 0);
  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  // Draw has no event parameter, so the repaint event has to be handed to the clip state first.
  GetGUIClipState().Begin(repaint, repaint.type);
  style.Draw(box, content, false, false, false, false);
  std::vector<uint8_t> screen(kScreenWidth * kScreenHeight * 4);
  ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kScreenWidth, kScreenHeight, screen.data()));

  // mkstemp writes the chosen name over the X's, so path must be a writable array. The descriptor
  // is closed at once because the stream reopens the file by name.
  char path[] = "/tmp/korva-gui-text-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block ends the stream's life, which flushes and closes the file before the script
    // opens it.
    std::ofstream out(path);
    out << "face " << KORVA_BUILTIN_FONT_FACE << ' ' << font->GetFontSize() << '\n';
    out << "screen " << kScreenWidth << ' ' << kScreenHeight << '\n';
    // Captured rows run bottom to top, so the file's first row is captured row 31: pixel (5, 0) is
    // byte (31 · 128 + 5) · 4 = 15892.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x)
        out << static_cast<int>(screen[((kScreenHeight - 1 - y) * kScreenWidth + x) * 4]) << ' ';
      out << '\n';
    }
    const int aw = atlas->GetDataWidth(), ah = atlas->GetDataHeight();
    const uint8_t* texels = atlas->GetRawImageData();
    out << "atlas " << aw << ' ' << ah << '\n';
    for (int y = 0; y < ah; ++y) {
      for (int x = 0; x < aw; ++x) out << static_cast<int>(texels[y * aw + x]) << ' ';
      out << '\n';
    }
    out << "text";
    for (uint16_t c : units) out << ' ' << c;
    out << "\norigin " << box.x << ' ' << box.y << '\n';
    std::set<uint16_t> seen;
    for (size_t i = 0; i < units.size(); ++i) {
      const uint16_t c = units[i];
      // Pairs are written ahead of the repeat check: the third unit, A, has been seen by then, but
      // its pair (V, A) still has to reach the script.
      if (i > 0)
        if (const Font::KerningPair* pair = font->FindKerningPair(units[i - 1], c))
          out << "kern " << pair->left << ' ' << pair->right << ' ' << pair->offset << '\n';
      if (!seen.insert(c).second) continue;
      Rectf vert, uv;
      bool flipped = false;
      font->GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
      // The glyph line has no field for a transposed glyph, so the script could not tell one from
      // an upright glyph.
      ASSERT_FALSE(flipped);
      out << "glyph " << c << ' ' << vert.x << ' ' << vert.y << ' ' << vert.width << ' '
          << -vert.height << ' ' << uv.x * aw << ' ' << uv.y * ah << ' '
          << font->GetCharacterWidth(c) << '\n';
    }
  }
  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/imgui/gui_text_reference.py " + path;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> results;
  // fgets would split a line of more than 255 characters into two entries, and the count of four
  // below would then fail.
  char line[256];
  while (fgets(line, sizeof(line), pipe) != nullptr) results.emplace_back(line);
  const int status = pclose(pipe);
  // The script has ended once pclose returns, so its input can go. Removing it ahead of the
  // assertions means a failed comparison leaves no file behind, unless the variable is set, even
  // to an empty value.
  if (std::getenv("KORVA_KEEP_TEXT_INPUT") == nullptr) std::remove(path);
  ASSERT_EQ(status, 0) << "the reference needs python3-numpy and hb-shape";
  ASSERT_EQ(results.size(), 4u);
  // The blend of an 8-bit alpha rounds once on either device.
  EXPECT_LE(std::atoi(results[0].c_str()), 2) << "largest difference " << results[0];
  // A blank screen would match a blank reference, so the reference must have a minimum of lit
  // pixels.
  EXPECT_GT(std::atoi(results[1].c_str()), 40) << "lit pixels of the reference";
  EXPECT_LE(std::atof(results[2].c_str()), 1.0) << "pens without kerning against hb-shape";
  EXPECT_LE(std::atof(results[3].c_str()), 1.0) << "kerned pens against hb-shape";
}

INSTANTIATE_TEST_SUITE_P(Devices, GUITextPixelsTest, testing::Values(2, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 2 ? std::string("GLES20") : std::string("GLES11");
                         });

}  // namespace
