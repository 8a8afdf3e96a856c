// Clipping by the clip texture, read back from both devices (ES 2.0 through the GUI shaders'
// programs, ES 1.1 through their second texture stage): nested groups cut exactly at the inner
// rectangle, a rotated GUI matrix cut along the rotated rectangle (numpy's reference), empty
// clips drawing nothing, fractional rectangles under a scaled matrix, text and the blit
// material clipped alike; the clip texture's texels; the ES 2.0 programs under glslang.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "GUIPixelsContext.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GraphicsCaps.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUITextLayout.h"
#include "imgui/InputEvent.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
#include "math/Quaternionf.h"
#include "mesh/MeshClasses.h"
#include "platform/ScreenManager.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/Font.h"
#include "text/TextClasses.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

[[maybe_unused]] const bool g_ClipPixelsEnvironment = StartObjectModelForBinary([] {
  RegisterTexturesClasses();
  RegisterMeshClasses();
  RegisterShadersClasses();
  RegisterTextClasses();
  RegisterInputClasses();
});

constexpr int kWidth = 128;
constexpr int kHeight = 96;

// One screen of pixels as '1' (lit) and '0' (black), rows from the top.
using Mask = std::vector<std::string>;

class GUIClipPixelsTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui.Start(GetParam(), kWidth, kHeight));
    white = NewObject<Texture2D>();
    white->Reset();
    white->InitTexture(2, 2, kTexFormatRGBA32);
    std::memset(white->GetRawImageData(), 255, 16);
    white->GetSettings().m_FilterMode = 0;
    white->UpdateImageData();
    // The built-in font outlives the devices of this binary: its atlas goes up to this one.
    if (Font* font = GetGUIDefaultFont())
      if (auto* atlas = dynamic_cast<Texture2D*>(font->m_Texture.Dereference()))
        atlas->UpdateImageData();
  }
  void TearDown() override {
    DestroyObjectNow(white);
    gui.Stop();
  }

  // A repaint pass over a black screen, the GUI matrix set first when given.
  void BeginRepaint(const Matrix4x4f* matrix = nullptr) {
    const float black[4] = {0, 0, 0, 1};
    GetGfxDevice().Clear(kGfxClearAll, black, 1, 0);
    repaint.type = InputEvent::kRepaint;
    GetGUIClipState().Begin(repaint, repaint.type);
    if (matrix != nullptr) GetGUIClipState().SetMatrix(repaint, repaint.type, *matrix);
  }
  void Push(const Rectf& rect) {
    GetGUIClipState().Push(repaint, repaint.type, rect, Vector2f(0, 0), Vector2f(0, 0), false);
  }
  // A white quad over the local rectangle, through the material (the blend material when null).
  void Fill(const Rectf& rect, Korva::Material* material = nullptr) {
    ASSERT_TRUE(DrawGUITexture(rect, white, ColorRGBA32(255, 255, 255, 255),
                               material != nullptr ? material : GetGUIBlendMaterial()));
  }
  Mask ReadMask() {
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    GetGfxDevice().CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
    Mask mask(kHeight, std::string(kWidth, '0'));
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (pixels[((kHeight - 1 - y) * kWidth + x) * 4] > 127) mask[y][x] = '1';
    return mask;
  }
  static Mask RectangleMask(int left, int top, int right, int bottom) {
    Mask mask(kHeight, std::string(kWidth, '0'));
    for (int y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
      for (int x = std::max(left, 0); x < std::min(right, kWidth); ++x) mask[y][x] = '1';
    return mask;
  }
  // Every pixel equal, except where the reference says either answer is right ('?').
  static void ExpectMask(const Mask& actual, const Mask& expected) {
    ASSERT_EQ(expected.size(), actual.size());
    int wrong = 0;
    for (size_t y = 0; y < expected.size(); ++y)
      for (size_t x = 0; x < expected[y].size(); ++x)
        if (expected[y][x] != '?' && expected[y][x] != actual[y][x] && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << actual[y][x];
    EXPECT_EQ(wrong, 0);
  }

  GUIPixelsContext gui;
  Texture2D* white = nullptr;
  InputEvent repaint;
};

TEST_P(GUIClipPixelsTest, NestedGroupsCutExactlyAtTheInnerRectangle) {
  BeginRepaint();
  Push(Rectf(10, 20, 100, 50));
  Push(Rectf(-5, 0, 30, 30));  // absolute (10, 20, 25, 30): x 10 to 35, y 20 to 50
  Fill(Rectf(-100, -100, 400, 400));
  ExpectMask(ReadMask(), RectangleMask(10, 20, 35, 50));

  // The outer group alone, a quad sticking out on every side: cut to (10, 20)-(110, 70).
  BeginRepaint();
  Push(Rectf(10, 20, 100, 50));
  Fill(Rectf(-3, -3, 120, 80));
  ExpectMask(ReadMask(), RectangleMask(10, 20, 110, 70));
}

TEST_P(GUIClipPixelsTest, RotatedMatrixCutsAlongTheRotatedRectangle) {
  // 30 degrees about the screen's centre: no scissor rectangle can hold this cut.
  Matrix4x4f toPivot, rotate, fromPivot;
  toPivot.SetTranslate(Vector3f(64, 48, 0));
  rotate.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI / 6),
                Vector3f(1, 1, 1));
  fromPivot.SetTranslate(Vector3f(-64, -48, 0));
  Matrix4x4f matrix = toPivot;
  matrix *= rotate;
  matrix *= fromPivot;
  BeginRepaint(&matrix);
  Push(Rectf(10, 20, 100, 50));
  Push(Rectf(-5, 0, 30, 30));
  Fill(Rectf(-100, -100, 400, 400));

  const std::string command = "/usr/bin/python3 " + std::string(KORVA_SOURCE_DIR) +
                              "/tests/imgui/gui_clip_reference.py 128 96 30 64 48 10 20 25 30";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  Mask expected;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    expected.emplace_back(line, std::strcspn(line, "\n"));
  ASSERT_EQ(pclose(pipe), 0) << "the reference needs python3-numpy";
  ExpectMask(ReadMask(), expected);
}

TEST_P(GUIClipPixelsTest, EmptyClipsDrawNothing) {
  struct Row {
    Rectf outer, inner;
  };
  const Row rows[] = {
      {Rectf(20, 20, 0, 30), Rectf(-50, -50, 200, 200)},  // zero width at x 20
      {Rectf(0, 20, 60, 0), Rectf(-50, -50, 200, 200)},   // zero height at x 0
      {Rectf(10, 10, 40, 40), Rectf(60, 0, 30, 30)},      // wholly right of its parent
      {Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0)},             // zero everything at the origin
  };
  for (const Row& row : rows) {
    BeginRepaint();
    Push(row.outer);
    Push(row.inner);
    Fill(Rectf(-100, -100, 400, 400));
    ExpectMask(ReadMask(), RectangleMask(0, 0, 0, 0));
  }
}

TEST_P(GUIClipPixelsTest, FractionalRectanglesUnderAScaledMatrix) {
  // Local v lands on matrix · (v + scroll offset + the rounded origin): (5.25, 3.75) rounds to
  // (5, 4), so local (0, 0)-(4, 3) lands on (10, 8)-(18, 14) at scale 2.
  Matrix4x4f scale;
  scale.SetScale(Vector3f(2, 2, 1));
  BeginRepaint(&scale);
  Push(Rectf(5.25f, 3.75f, 20, 10));
  Fill(Rectf(0, 0, 4, 3));
  ExpectMask(ReadMask(), RectangleMask(10, 8, 18, 14));

  // The clip follows the same mapping: a quad larger than the group stops at its right and
  // bottom edges, local 20 and 10, which the scale puts at pixels 50 and 28.
  BeginRepaint(&scale);
  Push(Rectf(5, 4, 20, 10));
  Fill(Rectf(-10, -10, 100, 100));
  ExpectMask(ReadMask(), RectangleMask(10, 8, 50, 28));
}

TEST_P(GUIClipPixelsTest, TextAndTheBlitMaterialAreClippedToo) {
  BeginRepaint();
  Push(Rectf(30, 10, 40, 30));
  Fill(Rectf(-30, -10, 128, 96), GetGUIBlitMaterial());
  ExpectMask(ReadMask(), RectangleMask(30, 10, 70, 40));

  // A text run much wider than its group: no glyph pixel outside the group's 8-pixel column.
  Font* font = GetGUIDefaultFont();
  ASSERT_NE(font, nullptr);
  std::vector<uint16_t> text;
  for (int i = 0; i < 20; ++i) text.push_back('M');
  TextMeshGenerator2* entry =
      TextMeshGenerator2::Get(text.data(), static_cast<int>(text.size()), font, 0, 0, 16, 0, 0);
  ASSERT_NE(entry, nullptr);
  BeginRepaint();
  Push(Rectf(20, 10, 8, 40));
  DrawGUIText(*entry, -20, 0, ColorRGBAf(1, 1, 1, 1));
  const Mask drawn = ReadMask();
  int inside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (drawn[y][x] != '1') continue;
      EXPECT_TRUE(x >= 20 && x < 28 && y >= 10 && y < 50) << "glyph pixel at " << x << ", " << y;
      ++inside;
    }
  EXPECT_GT(inside, 8) << "the glyphs inside the group are drawn";
}

TEST_P(GUIClipPixelsTest, ClipTextureIsOpaqueInsideATransparentRim) {
  Texture2D* texture = InitializeGUIClipTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetDataWidth(), 16);
  EXPECT_EQ(texture->GetDataHeight(), 16);
  EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
  EXPECT_EQ(texture->GetSettings().m_FilterMode, 0) << "point";
  EXPECT_EQ(texture->GetSettings().m_WrapMode, 1) << "clamp";
  const uint8_t* alpha = texture->GetRawImageData();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
      EXPECT_EQ(alpha[y * 16 + x], rim ? 0 : 255) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, GUIClipPixelsTest, testing::Values(2, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 2 ? std::string("GLES20") : std::string("GLES11");
                         });

// The GUI shaders' ES 2.0 programs, each stage as strict GLSL ES 1.00.
TEST(GUIShaderTextTest, ProgramsCompileUnderGlslang) {
  const std::string folder = std::string(KORVA_BINARY_DIR) + "/imgui-glsl";
  std::system(("mkdir -p " + folder).c_str());
  for (const GUIShaderText& shader : kGUIShaderTexts) {
    const std::string text = shader.text;
    const size_t begin = text.find("\"!!GLES\n");
    ASSERT_NE(begin, std::string::npos) << shader.name;
    const size_t end = text.find('"', begin + 1);
    const std::string program = text.substr(begin + 8, end - begin - 8);
    EXPECT_NE(program.find("_GUIClipTexture"), std::string::npos) << shader.name;
    for (const char* stage : {"VERTEX", "FRAGMENT"}) {
      const bool vertex = std::strcmp(stage, "VERTEX") == 0;
      const std::string path = folder + "/" + shader.name + (vertex ? ".vert" : ".frag");
      std::ofstream(path) << "#version 100\n"
                          << (vertex ? "" : "precision mediump float;\n") << "#define " << stage
                          << "\n"
                          << program;
      const std::string command = "glslangValidator " + path + " > " + path + ".log 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << shader.name << " " << stage;
    }
  }
}

}  // namespace
