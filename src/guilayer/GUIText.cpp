/*
 * Lays out a text string and either measures it or draws it. Both paths first settle on a font and
 * material, falling back to the built-in ones, then configure a TextGenerator through
 * SetUpGenerator. Pixel-correct text is placed on whole pixels and ignores the transform's scale;
 * other text is placed in viewport fractions and scaled by it. The placement arithmetic appears in
 * both GetScreenRect and RenderGUIElement.
 */
#include "guilayer/GUIText.h"

#include <cmath>

#include "camera/CameraUtility.h"
#include "camera/RenderManager.h"
#include "core/Logging.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "shaders/Material.h"
#include "text/Font.h"
#include "text/TextGenerator.h"

IMPLEMENT_OBJECT_CLASS(GUIText, false)

namespace {

PPtr<Font> gBuiltinFont;
bool gBuiltinFontReported = false;

// The built-in font with a material, fetched once; a missing font or material is logged once.
Font* BuiltinFontWithMaterial() {
  // The cache is filled only after both font and material were found, so a hit skips the material
  // check.
  if (Font* font = gBuiltinFont.Dereference()) return font;
  Font* font = GetBuiltinFont();
  const char* missing = font == nullptr ? "Couldn't load default font!"
                        : font->m_DefaultMaterial.Dereference() == nullptr
                            ? "Couldn't load default font material!"
                            : nullptr;
  if (missing != nullptr) {
    // Only the message is limited to once: the look-up is tried again on every call until it
    // succeeds.
    if (!gBuiltinFontReported) LogInfo(missing);
    gBuiltinFontReported = true;
    return nullptr;
  }
  gBuiltinFont = font;
  return font;
}

struct TransformValues {
  Vector3f position{0, 0, 0};
  Vector3f scale{1, 1, 1};
};

// Without a Transform the defaults stand: the origin and unit scale.
TransformValues ReadTransform(Korva::Component& component) {
  TransformValues values;
  if (Transform* transform = component.QueryComponent<Transform>()) {
    values.position = transform->GetPosition();
    values.scale = transform->GetWorldScaleLossy();
  }
  return values;
}

}  // namespace

// Forgets the reported flag too, so a font still missing afterwards is logged again.
void ResetGUITextFontCache() {
  gBuiltinFont = nullptr;
  gBuiltinFontReported = false;
}

GUIText::~GUIText() = default;

void GUIText::Reset() {
  Super::Reset();
  m_Text.clear();
  m_Anchor = 0;
  m_Alignment = 0;
  m_PixelOffset = Vector2f(0, 0);
  m_LineSpacing = 1.0f;
  m_TabSize = 4.0f;
  m_Font = nullptr;
  m_Material = nullptr;
  m_FontSize = 0;
  m_FontStyle = 0;
  m_PixelCorrect = true;
}

bool GUIText::GetFontAndMaterial(Font*& font, Korva::Material*& material) {
  font = m_Font.Dereference();
  material = m_Material.Dereference();
  // The element's own material wins, then its font's default. Font and material fall back
  // separately below, so an element may keep its font and borrow only the built-in material.
  if (material == nullptr && font != nullptr) material = font->m_DefaultMaterial.Dereference();
  if (font == nullptr || material == nullptr) {
    Font* builtin = BuiltinFontWithMaterial();
    if (builtin == nullptr) {
      font = nullptr;
      material = nullptr;
      return false;
    }
    if (font == nullptr) font = builtin;
    if (material == nullptr) material = builtin->m_DefaultMaterial.Dereference();
  }
  // Checked again because a cached built-in font is returned without looking at its material.
  return font != nullptr && material != nullptr;
}

Font* GUIText::GetFont() {
  if (Font* font = m_Font.Dereference()) return font;
  // Unlike GetFontAndMaterial, this accepts a built-in font that has no material.
  return GetBuiltinFont();
}

Korva::Material* GUIText::GetMaterial() {
  Font* font = nullptr;
  Korva::Material* material = nullptr;
  GetFontAndMaterial(font, material);
  return material;
}

void GUIText::SetMaterial(Korva::Material* material) { m_Material = material; }

void GUIText::SetFont(Font* font) { m_Font = font; }

void GUIText::SetUpGenerator(TextGenerator& generator, Font& font) {
  if ((m_FontSize != 0 || m_FontStyle != 0) && !font.IsDynamic()) {
    LogError("Font size and style overrides are only supported for dynamic fonts.",
             GetInstanceID());
    // Clearing the overrides on the element itself keeps the error from repeating on every measure
    // and draw.
    m_FontSize = 0;
    m_FontStyle = 0;
  }
  generator.SetFont(&font);
  generator.SetText(m_Text);
  generator.offsetZ = 0.0f;
  generator.alignment = m_Alignment;
  generator.anchor = m_Anchor;
  generator.characterSize = !m_PixelCorrect && !font.IsGridFont() ? 0.1f : 1.0f;
  generator.lineSpacing = m_LineSpacing;
  // The tab size counts font tab units: 4 with a unit width of 8 gives 32.
  generator.tabWidth = m_TabSize * font.GetTabUnitWidth();
  generator.pixelCorrect = m_PixelCorrect;
  generator.fontSize = m_FontSize;
  generator.fontStyle = m_FontStyle;
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect) {
  Font* font = nullptr;
  Korva::Material* material = nullptr;
  // HitTest cannot succeed on this empty rectangle, since no x is both at least 0 and below 0.
  if (m_Text.empty() || !GetFontAndMaterial(font, material)) return Rectf(0, 0, 0, 0);
  TextGenerator generator;
  SetUpGenerator(generator, *font);
  AABB bounds;
  generator.GetBounds(bounds);
  const Vector3f c = bounds.m_Center, e = bounds.m_Extent;
  const TransformValues t = ReadTransform(*this);
  RenderManager* manager = GetRenderManagerPtr();
  const Rectf window = manager != nullptr ? manager->GetWindowRectangle() : Rectf(0, 0, 0, 0);
  if (m_PixelCorrect) {
    const float s = 1.0f / font->GetGridPixelScale();
    // Adding 0.5 before the floor rounds to the nearest pixel: width 800, position 0.5 and offset
    // 10.3 give 410.8, so 410.
    const float left = std::floor(window.width * t.position.x + m_PixelOffset.x + 0.5f);
    const float bottom = std::floor(window.height * t.position.y + m_PixelOffset.y + 0.5f);
    // Bounds hold a centre and half-sizes, hence centre minus extent for the corner and twice the
    // extent for the size. With a grid pixel scale of 2, s is 0.5 and an extent of 40 becomes 40
    // pixels wide.
    return Rectf(left + (c.x - e.x) * s, bottom + (c.y - e.y) * s, 2 * e.x * s, 2 * e.y * s);
  }
  const float sx = 0.05f * t.scale.x, sy = 0.05f * t.scale.y;
  const float cx = c.x * sx + t.position.x + m_PixelOffset.x / cameraRect.width;
  const float cy = c.y * sy + t.position.y + m_PixelOffset.y / cameraRect.height;
  // Everything up to here is in viewport fractions. At scale 1 an extent of 2 becomes 0.1, so the
  // width is 0.2 of the window, or 160 pixels of 800.
  return Rectf((cx - e.x * sx) * window.width, (cy - e.y * sy) * window.height,
               2 * e.x * sx * window.width, 2 * e.y * sy * window.height);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect) {
  Font* font = nullptr;
  Korva::Material* material = nullptr;
  if (m_Text.empty() || !GetFontAndMaterial(font, material)) return;
  TextGenerator generator;
  SetUpGenerator(generator, *font);
  generator.CacheFont();
  const uint32_t units = static_cast<uint32_t>(generator.GetCodeUnits().size());
  if (units == 0) return;

  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  // Reserves a quad for each code unit, 4 vertices and 6 indices: 5 units take 20 and 30. Failure
  // returns before the device matrices are saved, so there is nothing to restore.
  if (!vbo.GetChunk(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, 4 * units, 6 * units,
                    kDrawIndexedTriangles, &vertices, &indices))
    return;
  int vertexCount = 0, indexCount = 0;
  AABB bounds;
  generator.Generate(static_cast<TextVertex*>(vertices), static_cast<uint16_t*>(indices),
                     vertexCount, indexCount, bounds);
  // Generate reports how much it really wrote, which may be less than was reserved; only that much
  // is handed over.
  vbo.ReleaseChunk(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));

  SavedDeviceMatrices saved;
  // No return may be added between here and the restore at the end, or later drawing would inherit
  // the text's matrices.
  SaveDeviceMatrices(saved);
  const TransformValues t = ReadTransform(*this);
  Matrix4x4f world;
  if (m_PixelCorrect) {
    // The projection spans the camera rectangle's size starting at zero, so one world unit is one
    // pixel.
    LoadRectOrthoProjection(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    const float s = 1.0f / font->GetGridPixelScale();
    // Rounds the same way as GetScreenRect, so the origin lands on a whole pixel.
    world.SetTranslate(
        Vector3f(std::floor(t.position.x * cameraRect.width + m_PixelOffset.x + 0.5f),
                 std::floor(t.position.y * cameraRect.height + m_PixelOffset.y + 0.5f), 0));
    world.Scale(Vector3f(s, s, 1));
  } else {
    Matrix4x4f projection;
    // A unit square fills the viewport, so positions are used as they are and pixel offsets are
    // divided by the camera size: 16 pixels of 800 become 0.02.
    projection.SetOrtho(0, 1, 0, 1, -1, 100);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::kIdentity);
    world.SetTranslate(Vector3f(t.position.x + m_PixelOffset.x / cameraRect.width,
                                t.position.y + m_PixelOffset.y / cameraRect.height, 0));
    // The 0.05 factor must stay equal to the one in GetScreenRect, or the measured size would no
    // longer follow the drawn one.
    world.Scale(Vector3f(0.05f * t.scale.x, 0.05f * t.scale.y, 1));
  }
  device.SetWorldMatrix(world);
  Shader* shader = material->GetShader();
  // A material without a shader gives zero passes: nothing is drawn, yet the matrices are still
  // restored.
  const int passes = shader != nullptr ? shader->GetPassCount() : 0;
  for (int pass = 0; pass < passes; ++pass)
    if (const ChannelBindings* bindings = material->SetPassWithShader(pass, shader, 0))
      vbo.DrawChunk(*bindings, static_cast<uint32_t>(indexCount / 3));
  RestoreDeviceMatrices(saved);
}
