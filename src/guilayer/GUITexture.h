// GUITexture (class 131): a GUI element that draws a texture as a screen rectangle, optionally as
// a nine-slice (fixed pixel borders, stretched centre). The rectangle is the Transform (position
// as viewport fraction, scale as a fraction of the screen) plus a pixel inset, its corners
// snapped to whole pixels; the colour tints the vertices. DrawGUITexture draws the same
// rectangles for callers working in y-down GUI coordinates.
#pragma once

#include <cstdint>

#include "baseclasses/PPtr.h"
#include "guilayer/GUIElement.h"
#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "math/Vector3f.h"

class Texture;
class Shader;
namespace Korva {
class Material;
}
namespace ShaderLab {
class PropertySheet;
}

// A drawn rectangle's vertex: position, colour bytes, one texture coordinate (channel mask 13).
struct GUITextureVertex {
  Vector3f position;
  ColorRGBA32 color;
  Vector2f uv;
};
static_assert(sizeof(GUITextureVertex) == 24, "the GUI texture vertex layout");

// Texture borders of a nine-slice, in pixels.
struct GUIBorders {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool IsZero() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

class GUITexture : public GUIElement {
  DECLARE_OBJECT_CLASS(GUITexture, GUIElement, 131)
 public:
  static constexpr int kVertexCount = 16;
  static constexpr int kIndexCount = 54;

  GUITexture(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}
  ~GUITexture() override;

  static void CleanupClass();

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void RenderGUIElement(const Rectf& cameraRect) override;
  Rectf GetScreenRect(const Rectf& cameraRect) override;

  Texture* GetTexture() const;
  // Stores the texture, caches its image size and mip skip, rebuilds the property sheet.
  void SetTexture(Texture* texture);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);
  ShaderLab::PropertySheet* GetPropertySheet() const { return m_Sheet; }

  PPtr<Texture> m_Texture;
  ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
  Rectf m_PixelInset{0, 0, 0, 0};
  GUIBorders m_Borders;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void BuildPropertySheet();
  void CacheTextureSize(Texture* texture);

  ShaderLab::PropertySheet* m_Sheet = nullptr;
  int m_ImageWidth = 0;
  int m_ImageHeight = 0;
  int m_MipSkip = 0;
};

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Texture, "m_Texture", 2048);
  transfer.Transfer(m_Color, "m_Color", 2048);
  transfer.Transfer(m_PixelInset, "m_PixelInset");
  transfer.Transfer(m_Borders.left, "m_LeftBorder");
  transfer.Transfer(m_Borders.right, "m_RightBorder");
  transfer.Transfer(m_Borders.top, "m_TopBorder");
  transfer.Transfer(m_Borders.bottom, "m_BottomBorder");
}

// The nine-slice grid of a rectangle (x, y, w, h; y up): 16 vertices, row by row from the
// bottom, and 54 indices. Corners are snapped to whole pixels; the borders keep their pixel
// size and the texture rectangle's matching share (border / texture size).
void BuildGUINineSlice(const Rectf& rect, int textureWidth, int textureHeight, const Rectf& source,
                       const GUIBorders& borders, ColorRGBA32 color, GUITextureVertex* vertices,
                       uint16_t* indices);

// The text of the built-in "Internal-GUITexture.shader": the texture times twice the vertex
// colour (the default grey 0.5 draws it unchanged), blended over what is drawn, on top of the
// scene. The built-in resources file holds it; without one it is parsed at first need.
extern const char* const kGUITextureShaderText;
// The material GUI textures draw with ("Internal-GUITexture.shader"), made on first need.
Korva::Material* GetGUITextureMaterial();

// Draws a texture into a y-down screen rectangle with the current matrices: the source
// rectangle's top edge at the rectangle's top; nine-sliced when a border is set. Null material:
// the GUI texture material. False when nothing was drawn ("DrawGUITexture: texture is null" for
// a null texture).
bool DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source,
                    const GUIBorders& borders, ColorRGBA32 color,
                    Korva::Material* material = nullptr);
bool DrawGUITexture(const Rectf& screenRect, Texture* texture, const GUIBorders& borders,
                    ColorRGBA32 color, Korva::Material* material = nullptr);
bool DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color,
                    Korva::Material* material = nullptr);
