// GUI textures: the screen rectangle from position, scale and inset, the nine-slice grid with
// its snapping, drawing read back from the device, the property sheet rebuilt for a new texture
// size, and DrawGUITexture's y-down rectangles.
#include <cstring>

#include "GUILayerTestKit.h"
#include "camera/CameraUtility.h"
#include "gfx/GfxDevice.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "shaderlab/PropertySheet.h"
#include "textures/Texture2D.h"

namespace {

class GUITextureTest : public GUILayerTest {
 protected:
  // A point-filtered texture of the given width whose rows, bottom first, have one colour each.
  Texture2D& MakeTexture(int width, const std::vector<std::array<uint8_t, 4>>& rows) {
    Texture2D* texture = NewObject<Texture2D>();
    objects.push_back(texture->GetInstanceID());
    texture->Reset();
    const int height = static_cast<int>(rows.size());
    texture->InitTexture(width, height, kTexFormatRGBA32);
    texture->GetSettings().m_FilterMode = 0;
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) std::memcpy(data + (y * width + x) * 4, rows[y].data(), 4);
    texture->UpdateImageData();
    return *texture;
  }
};

using RGBA = std::array<int, 4>;

TEST_F(GUITextureTest, ScreenRectangleIsTransformPlusInsetWithoutTheCameraOrigin) {
  auto& element = MakeElement<GUITexture>("GUITexture", Vector3f(0.5f, 0.5f, 0));
  element.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 1));
  element.m_PixelInset = Rectf(-32, -32, 64, 64);
  const Rectf r = element.GetScreenRect(Rectf(100, 100, 320, 480));
  EXPECT_EQ(r.x, 128);
  EXPECT_EQ(r.y, 208);
  EXPECT_EQ(r.x + r.width, 192);
  EXPECT_EQ(r.y + r.height, 272);
  EXPECT_TRUE(element.HitTest(Vector2f(128, 208), Rectf(0, 0, 320, 480)));
  EXPECT_FALSE(element.HitTest(Vector2f(192, 240), Rectf(0, 0, 320, 480)));
}

TEST_F(GUITextureTest, NineSliceKeepsBorderPixelsAndSnapsCorners) {
  GUITextureVertex v[16];
  uint16_t indices[54];
  GUIBorders borders;
  borders.left = borders.right = borders.top = borders.bottom = 8;
  const ColorRGBA32 color(1, 2, 3, 4);
  BuildGUINineSlice(Rectf(10.4f, 20.5f, 100, 50), 16, 16, Rectf(0, 0, 1, 1), borders, color, v,
                    indices);
  const float xs[4] = {10, 18, 102, 110}, us[4] = {0, 0.5f, 0.5f, 1};
  const float ys[4] = {21, 29, 63, 71}, vs[4] = {0, 0.5f, 0.5f, 1};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const GUITextureVertex& p = v[row * 4 + column];
      EXPECT_EQ(p.position.x, xs[column]) << row << " " << column;
      EXPECT_EQ(p.position.y, ys[row]) << row << " " << column;
      EXPECT_EQ(p.uv.x, us[column]);
      EXPECT_EQ(p.uv.y, vs[row]);
      EXPECT_EQ(p.color, color);
    }
  const uint16_t first[6] = {0, 4, 1, 1, 4, 5}, last[6] = {10, 14, 11, 11, 14, 15};
  EXPECT_EQ(std::memcmp(indices, first, sizeof(first)), 0);
  EXPECT_EQ(std::memcmp(indices + 48, last, sizeof(last)), 0);

  // Without borders the grid is still 4 x 4, with degenerate cells.
  BuildGUINineSlice(Rectf(0, 0, 10, 10), 16, 16, Rectf(0, 0, 1, 1), GUIBorders(), color, v,
                    indices);
  EXPECT_EQ(v[1].position.x, 0);
  EXPECT_EQ(v[2].position.x, 10);
}

TEST_F(GUITextureTest, DrawsItsPixelsTintedByItsColour) {
  MakeCamera("c");
  Texture2D& white = MakeTexture(2, {{255, 255, 255, 255}, {255, 255, 255, 255}});
  auto& element = MakeElement<GUITexture>("GUITexture", Vector3f(0.5f, 0.5f, 0));
  element.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 1));
  element.m_PixelInset = Rectf(-8.4f, -4.5f, 16, 8);
  element.SetTexture(&white);
  manager->RenderCameras();
  // x from 32 - 8.4 = 23.6 (pixel 24) to 39.6 (40); y from 24 - 4.5 = 19.5 (20) to 27.5 (28).
  EXPECT_EQ(Pixel(24, 20), (RGBA{255, 255, 255, 255})) << "grey 0.5 doubled: the texture as is";
  EXPECT_EQ(Pixel(39, 27), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(23, 20), (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(40, 27), (RGBA{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(24, 28), (RGBA{0, 0, 0, 255}));

  element.SetColor(ColorRGBAf(0.5f, 0, 0.25f, 0.5f));
  manager->RenderCameras();
  EXPECT_EQ(Pixel(30, 24), (RGBA{255, 0, 128, 255}));

  // A texture of another size behind the same reference: the next draw rebuilds the sheet,
  // which scales a size that is not a power of two to its share of the padded device copy.
  const ShaderLab::PropertyName st("_MainTex_ST");
  EXPECT_EQ(element.GetPropertySheet()->FindVector(st)->x, 1.0f);
  white.InitTexture(3, 6, kTexFormatRGBA32);
  std::memset(white.GetRawImageData(), 255, 3 * 6 * 4);
  white.UpdateImageData();
  manager->RenderCameras();
  EXPECT_EQ(element.GetPropertySheet()->FindVector(st)->x, 0.75f);
  EXPECT_EQ(element.GetPropertySheet()->FindVector(st)->y, 0.75f);
  EXPECT_EQ(Pixel(30, 24), (RGBA{255, 0, 128, 255}));

  element.SetTexture(nullptr);
  manager->RenderCameras();
  EXPECT_EQ(Pixel(30, 24), (RGBA{0, 0, 0, 255})) << "no texture draws nothing";
}

TEST_F(GUITextureTest, DrawGUITextureMapsTheSourceTopToTheRectangleTop) {
  Texture2D& texture = MakeTexture(1, {{0, 255, 0, 255}, {255, 0, 0, 255}});  // green, red on top
  GfxDevice& device = GetGfxDevice();
  const float black[4] = {0, 0, 0, 1};
  device.SetViewport(0, 0, kWidth, kHeight);
  device.Clear(kGfxClearAll, black, 1, 0);
  // y-down pixel space: y 0 is the window's top row.
  Matrix4x4f projection;
  projection.SetOrtho(0, kWidth, kHeight, 0, -1, 100);
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  EXPECT_TRUE(DrawGUITexture(Rectf(0, 0, 16, 16), &texture, ColorRGBA32(128, 128, 128, 128)));
  EXPECT_EQ(Pixel(4, kHeight - 2), (RGBA{255, 0, 0, 255})) << "the texture's top row on top";
  EXPECT_EQ(Pixel(4, kHeight - 14), (RGBA{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(20, kHeight - 2), (RGBA{0, 0, 0, 255}));

  GUIBorders borders;
  borders.top = 1;
  EXPECT_TRUE(
      DrawGUITexture(Rectf(32, 0, 16, 16), &texture, borders, ColorRGBA32(128, 128, 128, 128)));
  EXPECT_EQ(Pixel(40, kHeight - 1), (RGBA{255, 0, 0, 255})) << "the top border row";
  EXPECT_EQ(Pixel(40, kHeight - 8), (RGBA{0, 255, 0, 255})) << "the stretched rest";

  EXPECT_FALSE(DrawGUITexture(Rectf(0, 0, 4, 4), nullptr, ColorRGBA32(1, 1, 1, 1)));
  EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
}

}  // namespace
