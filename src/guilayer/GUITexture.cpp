/*
 * Draws textures as pixel-snapped screen rectangles through the device's streaming vertex buffer,
 * with one shared material unless a caller brings its own. An element keeps a property sheet
 * derived from its texture, image size and mip skip; loading and the setters rebuild it, and
 * rendering rebuilds it again when the size or skip has changed. Rendering then writes a
 * nine-slice grid into a buffer chunk and draws it once per shader pass with that sheet. The free
 * drawing functions need no element: they bind the texture in the material's own sheet and lay the
 * grid out for a y that grows downwards.
 */
#include "guilayer/GUITexture.h"

#include <array>
#include <cmath>
#include <cstring>

#include "camera/CameraUtility.h"
#include "core/Logging.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnv.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "text/BuiltinShaderMaterial.h"
#include "textures/Texture.h"

IMPLEMENT_OBJECT_CLASS(GUITexture, false)

const char* const kGUITextureShaderText = R"(Shader "Hidden/Korva/GUITexture" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Tags { "Queue" = "Overlay" }
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary double, texture * primary double }
    }
  }
})";

namespace {

// Chunk memory is written through GUITextureVertex, so this mask has to match that struct: 12
// bytes of position, 4 of colour and 8 of texture coordinate, 24 in all.
constexpr UInt32 kGUITextureChannels =
    kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
// For each cell with lower left corner vertex c (row by row): c, c + 4, c + 1, c + 1, c + 4,
// c + 5.
constexpr std::array<uint16_t, GUITexture::kIndexCount> MakeNineSliceIndices() {
  std::array<uint16_t, GUITexture::kIndexCount> indices{};
  // Vertices 3, 7 and 11 end their rows and 12 to 15 form the top row, so no cell starts at them.
  // The centre cell has c = 5 and yields 5, 9, 6, 6, 9, 10.
  const uint16_t corners[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  for (int cell = 0; cell < 9; ++cell) {
    const uint16_t c = corners[cell];
    const uint16_t quad[6] = {c,
                              static_cast<uint16_t>(c + 4),
                              static_cast<uint16_t>(c + 1),
                              static_cast<uint16_t>(c + 1),
                              static_cast<uint16_t>(c + 4),
                              static_cast<uint16_t>(c + 5)};
    for (int k = 0; k < 6; ++k) indices[cell * 6 + k] = quad[k];
  }
  return indices;
}
constexpr std::array<uint16_t, GUITexture::kIndexCount> kNineSliceIndices = MakeNineSliceIndices();

PPtr<Korva::Material> gMaterial;
const ShaderLab::PropertyName& MainTex() {
  static const ShaderLab::PropertyName name("_MainTex");
  return name;
}

// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass the bit
// test, hence the check for a positive value.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// An image side's share of its device texture, both shifted by the mip skip.
float ImageShare(int image, int device, int mipSkip) {
  // An image side of 100 in a device side of 128 with a skip of 1 gives 50 / 64 = 0.78125. A
  // device side shifted down to zero yields 1 instead of a division by zero.
  const int shifted = device >> mipSkip;
  return shifted > 0 ? static_cast<float>(image >> mipSkip) / static_cast<float>(shifted) : 1.0f;
}

// Binds the texture as "_MainTex" with offset (0, 0). A two-dimensional texture whose image is
// not a power of two in size samples its padded device copy, scaled down to the image's share.
void BindMainTexture(ShaderLab::PropertySheet& sheet, Texture& texture, int width, int height,
                     int mipSkip) {
  ShaderLab::TexEnv* env = sheet.SetTexture(MainTex(), &texture);
  if (env != nullptr && texture.GetDimension() == 2 &&
      (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
    // Without mip maps there are no levels to skip, so the sizes are compared unshifted whatever
    // skip was passed in.
    const int m = texture.HasMipMap() ? mipSkip : 0;
    const float rx = ImageShare(width, texture.GetGLWidth(), m);
    const float ry = ImageShare(height, texture.GetGLHeight(), m);
    env->SetTextureInfo(static_cast<unsigned>(texture.GetUnscaledTextureID()),
                        texture.GetUVScaleX() * rx, texture.GetUVScaleY() * ry);
  }
  // The sheet's scale multiplies the environment's: "_MainTex_ST" carries the product.
  sheet.SetTextureScale(MainTex(), 1, 1);
  sheet.SetTextureOffset(MainTex(), 0, 0);
}

// Draws the chunk released last, once for each pass that yields channel bindings. With a material,
// the material applies the pass and the sheet argument is ignored; without one, the shader applies
// the pass with the given sheet.
void DrawChunkWithEveryPass(DynamicVBO& vbo, Shader& shader, Korva::Material* material,
                            const ShaderLab::PropertySheet* sheet, uint32_t triangles) {
  const int passes = shader.GetPassCount();
  for (int pass = 0; pass < passes; ++pass) {
    const ChannelBindings* bindings = material != nullptr
                                          ? material->SetPassWithShader(pass, &shader, 0)
                                          : shader.ApplyPass(0, pass, sheet);
    if (bindings != nullptr) vbo.DrawChunk(*bindings, triangles);
  }
}

}  // namespace

// The reference is looked up on each call, so a material that no longer exists is made again here.
// The result can be null, and the callers in this file test for that.
Korva::Material* GetGUITextureMaterial() {
  if (Korva::Material* material = gMaterial.Dereference()) return material;
  Korva::Material* material =
      CreateBuiltinShaderMaterial("Internal-GUITexture.shader", kGUITextureShaderText);
  gMaterial = PPtr<Korva::Material>(material);
  return material;
}

void BuildGUINineSlice(const Rectf& rect, int textureWidth, int textureHeight, const Rectf& source,
                       const GUIBorders& borders, ColorRGBA32 color, GUITextureVertex* vertices,
                       uint16_t* indices) {
  // Both edges are rounded, not the width, so rectangles that share an edge meet on the same
  // pixel. With x = 10.4 and width = 100.3 the edges become 10 and 111.
  const float left = std::floor(rect.x + 0.5f), right = std::floor(rect.x + rect.width + 0.5f);
  const float bottom = std::floor(rect.y + 0.5f), top = std::floor(rect.y + rect.height + 0.5f);
  const float tw = textureWidth > 0 ? static_cast<float>(textureWidth) : 1.0f;
  const float th = textureHeight > 0 ? static_cast<float>(textureHeight) : 1.0f;
  // With edges 10 and 111 and side borders of 8, the columns lie at 10, 18, 103 and 111. On a
  // texture 64 wide with the full source, their u values are 0, 0.125, 0.875 and 1.
  const float xs[4] = {left, left + borders.left, right - borders.right, right};
  const float us[4] = {source.x, source.x + borders.left / tw,
                       source.x + source.width - borders.right / tw, source.x + source.width};
  const float ys[4] = {bottom, bottom + borders.bottom, top - borders.top, top};
  const float vs[4] = {source.y, source.y + borders.bottom / th,
                       source.y + source.height - borders.top / th, source.y + source.height};
  // Vertex row * 4 + column is the numbering the index table relies on; row 0 is the bottom one.
  // The caller provides room for 16 vertices and 54 indices.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      vertices[row * 4 + column] = {Vector3f(xs[column], ys[row], 0), color,
                                    Vector2f(us[column], vs[row])};
  std::memcpy(indices, kNineSliceIndices.data(), sizeof(kNineSliceIndices));
}

GUITexture::~GUITexture() {
  if (m_Sheet != nullptr) m_Sheet->Release();
}

// Only the shared reference is dropped, the material is not destroyed here. The next call of
// GetGUITextureMaterial makes a new one.
void GUITexture::CleanupClass() { gMaterial = nullptr; }

// The sheet and the cached size stay as they are. With no texture set, RenderGUIElement returns
// before it uses them.
void GUITexture::Reset() {
  Super::Reset();
  m_Texture = nullptr;
  m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
  m_PixelInset = Rectf(0, 0, 0, 0);
  m_Borders = GUIBorders();
}

void GUITexture::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loading fills the fields directly, without the setters, so the derived state is made here. The
  // size comes first because BuildPropertySheet reads it.
  CacheTextureSize(m_Texture.Dereference());
  BuildPropertySheet();
}

Texture* GUITexture::GetTexture() const { return m_Texture.Dereference(); }

// A null texture keeps the last known width and height and only clears the skip.
void GUITexture::CacheTextureSize(Texture* texture) {
  if (texture != nullptr) {
    m_ImageWidth = texture->GetDataWidth();
    m_ImageHeight = texture->GetDataHeight();
  }
  m_MipSkip = texture != nullptr && texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

void GUITexture::SetTexture(Texture* texture) {
  m_Texture = texture;
  CacheTextureSize(texture);
  BuildPropertySheet();
}

// The colour takes effect through the vertices RenderGUIElement writes; the sheet does not hold
// it.
void GUITexture::SetColor(const ColorRGBAf& color) {
  m_Color = color;
  BuildPropertySheet();
}

// When the material or the texture is missing, the previous sheet, if there is one, is kept.
// Otherwise the old sheet is released before its pointer is replaced; the element holds the new
// one until the next rebuild or its destructor.
void GUITexture::BuildPropertySheet() {
  Korva::Material* material = GetGUITextureMaterial();
  Texture* texture = m_Texture.Dereference();
  if (material == nullptr || texture == nullptr) return;
  if (m_Sheet != nullptr) m_Sheet->Release();
  m_Sheet = material->GetShader()->MakeProperties();
  BindMainTexture(*m_Sheet, *texture, m_ImageWidth, m_ImageHeight, m_MipSkip);
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect) {
  Vector3f p(0, 0, 0), k(1, 1, 1);
  if (Transform* transform = QueryComponent<Transform>()) {
    p = transform->GetPosition();
    k = transform->GetWorldScaleLossy();
  }
  // The inset's x shifts both edges, while its width moves only the right one. For a camera 800
  // wide, position 0.5, scale 0.25, inset x 10 and inset width 20, left is 310 and right is 530.
  // With a scale of 0 the inset alone sets the size. The camera rectangle's own origin is not
  // added.
  const float left = (p.x - 0.5f * k.x) * cameraRect.width + m_PixelInset.x;
  const float right = (p.x + 0.5f * k.x) * cameraRect.width + m_PixelInset.x + m_PixelInset.width;
  const float bottom = (p.y - 0.5f * k.y) * cameraRect.height + m_PixelInset.y;
  const float top = (p.y + 0.5f * k.y) * cameraRect.height + m_PixelInset.y + m_PixelInset.height;
  return Rectf(left, bottom, right - left, top - bottom);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect) {
  Texture* texture = m_Texture.Dereference();
  if (texture == nullptr) return;
  const int mipSkip = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  // The image size and the global texture limit can change without a setter being called, so the
  // cached values are compared on each draw. A missing sheet also gets another try here.
  if (texture->GetDataWidth() != m_ImageWidth || texture->GetDataHeight() != m_ImageHeight ||
      mipSkip != m_MipSkip || m_Sheet == nullptr) {
    CacheTextureSize(texture);
    BuildPropertySheet();
  }
  Korva::Material* material = GetGUITextureMaterial();
  if (material == nullptr || m_Sheet == nullptr) return;

  GfxDevice& device = GetGfxDevice();
  SavedDeviceMatrices saved;
  // Nothing between this call and RestoreDeviceMatrices may return early, or the pixel projection
  // would stay on the device. That is why a failed GetChunk only skips the drawing.
  SaveDeviceMatrices(saved);
  // The projection starts at (0, 0), matching GetScreenRect, whose result is relative to the
  // camera rectangle's corner.
  LoadRectOrthoProjection(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
  device.SetWorldMatrix(Matrix4x4f::kIdentity);
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  if (vbo.GetChunk(kGUITextureChannels, kVertexCount, kIndexCount, kDrawIndexedTriangles, &vertices,
                   &indices)) {
    // The full grid is written even without borders; the eight outer cells then have no area and
    // the centre covers the rectangle.
    BuildGUINineSlice(GetScreenRect(cameraRect), m_ImageWidth, m_ImageHeight, Rectf(0, 0, 1, 1),
                      m_Borders, ColorRGBA32(m_Color), static_cast<GUITextureVertex*>(vertices),
                      static_cast<uint16_t*>(indices));
    vbo.ReleaseChunk(kVertexCount, kIndexCount);
    // No material is passed, so the texture comes from this element's sheet and the shared
    // material's own properties stay untouched.
    DrawChunkWithEveryPass(vbo, *material->GetShader(), nullptr, m_Sheet, kIndexCount / 3);
  }
  RestoreDeviceMatrices(saved);
}

bool DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& source,
                    const GUIBorders& borders, ColorRGBA32 color, Korva::Material* material) {
  if (texture == nullptr) {
    LogError("DrawGUITexture: texture is null");
    return false;
  }
  Korva::Material* guiMaterial = GetGUITextureMaterial();
  if (material == nullptr) material = guiMaterial;
  if (material == nullptr) return false;
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  const bool sliced = !borders.IsZero();
  const uint32_t vertexCount = sliced ? GUITexture::kVertexCount : 4;
  const uint32_t indexCount = sliced ? GUITexture::kIndexCount : 6;
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  // Failure returns before the material's sheet is changed.
  if (!vbo.GetChunk(kGUITextureChannels, vertexCount, indexCount, kDrawIndexedTriangles,
                    &vertexMemory, &indexMemory))
    return false;
  auto* vertices = static_cast<GUITextureVertex*>(vertexMemory);
  auto* indices = static_cast<uint16_t*>(indexMemory);
  // y grows downwards: the source's top edge (v + height) goes to the rectangle's top, y0.
  const float x0 = std::floor(screenRect.x + 0.5f);
  const float x1 = std::floor(screenRect.x + screenRect.width + 0.5f);
  const float y0 = std::floor(screenRect.y + 0.5f);
  const float y1 = std::floor(screenRect.y + screenRect.height + 0.5f);
  const float u = source.x, v = source.y, uw = source.width, vh = source.height;
  if (!sliced) {
    vertices[0] = {Vector3f(x0, y1, 0), color, Vector2f(u, v)};
    vertices[1] = {Vector3f(x1, y1, 0), color, Vector2f(u + uw, v)};
    vertices[2] = {Vector3f(x0, y0, 0), color, Vector2f(u, v + vh)};
    vertices[3] = {Vector3f(x1, y0, 0), color, Vector2f(u + uw, v + vh)};
    // Same corner order as a nine-slice cell: lower left, upper left, lower right, then lower
    // right, upper left, upper right, as seen on screen.
    const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
    for (int k = 0; k < 6; ++k) indices[k] = quad[k];
  } else {
    // The y-up grid's columns, then its rows remapped top-down.
    BuildGUINineSlice(Rectf(screenRect.x, 0, screenRect.width, 0), texture->GetDataWidth(),
                      texture->GetDataHeight(), source, borders, color, vertices, indices);
    const float th =
        texture->GetDataHeight() > 0 ? static_cast<float>(texture->GetDataHeight()) : 1.0f;
    // Row 0 is still the bottom row, which here has the largest y. With y0 = 20, y1 = 120, a
    // bottom border of 10 and a top border of 5, the rows lie at 120, 110, 25 and 20. Only y and v
    // are replaced; x, u, colour and indices stay as built.
    const float ys[4] = {y1, y1 - borders.bottom, y0 + borders.top, y0};
    const float vs[4] = {v, v + borders.bottom / th, v + vh - borders.top / th, v + vh};
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        vertices[row * 4 + column].position.y = ys[row];
        vertices[row * 4 + column].uv.y = vs[row];
      }
  }
  vbo.ReleaseChunk(vertexCount, indexCount);
  // This writes to the material itself, so its "_MainTex" remains set to this texture after the
  // call, for a caller's material too.
  ShaderLab::PropertySheet* sheet = material->GetProperties();
  if (sheet != nullptr)
    BindMainTexture(*sheet, *texture, texture->GetDataWidth(), texture->GetDataHeight(),
                    texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0);
  DrawChunkWithEveryPass(vbo, *material->GetShader(), material, nullptr, indexCount / 3);
  return true;
}

bool DrawGUITexture(const Rectf& screenRect, Texture* texture, const GUIBorders& borders,
                    ColorRGBA32 color, Korva::Material* material) {
  return DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), borders, color, material);
}

bool DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color,
                    Korva::Material* material) {
  // Zero borders select the plain quad of 4 vertices and 6 indices.
  return DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), GUIBorders(), color, material);
}
