/*
 * Draws the immediate-mode GUI's text meshes and holds the process-wide objects its drawing
 * shares: the colours and default font, three materials and the clip texture. A material getter
 * looks into its slot and makes the object when the slot gives null, so creation waits for the
 * first use and repeats after a cleanup. Making a material also makes the clip texture and binds
 * it as a global property, tied by name to the matrix that the clip stack updates. DrawGUIText
 * then joins the text material, the font's atlas and a temporary view matrix to place a cached
 * layout.
 */
#include "imgui/GUIDrawing.h"

#include <string>

#include "core/Logging.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "image/TextureFormat.h"
#include "imgui/GUITextLayout.h"
#include "imgui/TextMeshGenerator2.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnv.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/Font.h"
#include "text/TextGenerator.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kHiddenRunTimeObject = 13;
// One texel is 1/16 of the texture, which gives the 0.0625 offset and the 0.875 scale in
// CalculateGUIClipTextureMatrix; another size here needs other numbers there.
constexpr int kClipTextureSize = 16;

GUIDrawingState gState;
PPtr<Texture2D> gClipTexture;
PPtr<Korva::Material> gBlitMaterial;
PPtr<Korva::Material> gBlendMaterial;
PPtr<Korva::Material> gTextMaterial;

// Opaque inside a transparent one-texel rim: with clamping, whatever the clip matrix maps
// outside the unit square samples the rim and is clipped away.
void FillClipTexture(uint8_t* alpha) {
  for (int y = 0; y < kClipTextureSize; ++y)
    for (int x = 0; x < kClipTextureSize; ++x) {
      const bool rim = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
      alpha[y * kClipTextureSize + x] = rim ? 0 : 255;
    }
}

// A material on the built-in shader of that name, else on the shader parsed from its text.
Korva::Material* GUIMaterial(PPtr<Korva::Material>& slot, int shader) {
  Korva::Material* material = slot.Dereference();
  if (material == nullptr) {
    material =
        CreateBuiltinShaderMaterial(kGUIShaderTexts[shader].name, kGUIShaderTexts[shader].text);
    if (material != nullptr) material->SetHideFlags(kHiddenRunTimeObject);
    slot = material;
    // The GUI shaders multiply by the clip texture, so it is made and bound along with the
    // material. A failed creation leaves the slot null, and the next call tries again.
    InitializeGUIClipTexture();
  }
  return material;
}

const ShaderLab::PropertyName& ColorName() {
  static const ShaderLab::PropertyName name("_Color");
  return name;
}
const ShaderLab::PropertyName& MainTexName() {
  static const ShaderLab::PropertyName name("_MainTex");
  return name;
}

}  // namespace

GUIDrawingState& GetGUIDrawingState() { return gState; }

Font* GetGUIDefaultFont() {
  if (Font* font = gState.defaultFont.Dereference()) return font;
  Font* font = GetBuiltinFont();
  if (font == nullptr) LogInfo("Couldn't load default font or font material!");
  return font;
}

void SetGUIDefaultFont(Font* font) {
  gState.defaultFont = font != nullptr ? font : GetBuiltinFont();
}

// GUIMaterial indexes this array with the kGUIShader values, so the included entries must keep the
// order of that enum.
const GUIShaderText kGUIShaderTexts[kGUIShaderCount] = {
#include "imgui/GUIShaderTexts.inc"
};

Korva::Material* GetGUIBlitMaterial() { return GUIMaterial(gBlitMaterial, kGUIShaderBlit); }

Korva::Material* GetGUIBlendMaterial() { return GUIMaterial(gBlendMaterial, kGUIShaderClip); }

Korva::Material* GetGUITextMaterial() { return GUIMaterial(gTextMaterial, kGUIShaderClipText); }

Texture2D* InitializeGUIClipTexture() {
  Texture2D* texture = gClipTexture.Dereference();
  if (texture == nullptr) {
    texture = NewObject<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kHiddenRunTimeObject);
    texture->SetName("GUIClipTexture");
    // Alpha8 takes one byte per texel, so FillClipTexture writes 16 x 16 = 256 bytes.
    texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8);
    FillClipTexture(texture->GetRawImageData());
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapMode = 1;
    texture->UpdateImageData();
    gClipTexture = texture;
  }
  // Bound once the global properties exist (they may come after the texture), and again for a
  // texture made anew.
  static const ShaderLab::PropertyName name("_GUIClipTexture");
  if (ShaderLab::g_GlobalProperties == nullptr) return texture;
  const ShaderLab::TexEnv* bound = ShaderLab::g_GlobalProperties->GetTexEnv(name);
  // Equal ids mean this very texture is already bound, so repeated calls leave the binding and its
  // matrix name alone.
  if (bound != nullptr && bound->m_TextureID == static_cast<unsigned>(texture->GetTextureID()))
    return texture;
  if (ShaderLab::TexEnv* env = ShaderLab::g_GlobalProperties->SetTexture(name, texture)) {
    // The binding names the matrix instead of holding its values: SetGUIClipRect can change the
    // rectangle between draws without touching the texture again.
    env->m_MatrixName = ShaderLab::PropertyName("_GUIClipTextureMatrix");
    // Eye space is GUI space (the clip stack puts the GUI matrix into the projection).
    env->SetTexGen(kTexGenEyeLinear);
  }
  return texture;
}

void CleanupGUIDrawing() {
  for (PPtr<Korva::Material>* slot : {&gBlitMaterial, &gBlendMaterial, &gTextMaterial}) {
    if (Korva::Material* material = slot->Dereference()) DestroyObjectNow(material);
    *slot = nullptr;
  }
  if (Texture2D* texture = gClipTexture.Dereference()) DestroyObjectNow(texture);
  gClipTexture = nullptr;
}

void DrawGUIText(TextMeshGenerator2& entry, float offsetX, float offsetY, const ColorRGBAf& color) {
  Korva::Material* material = GetGUITextMaterial();
  const GUITextLayout& layout = entry.GetLayout();
  Font* font = layout.GetFont();
  // These tests come before the first change to the material or the device, so an early return
  // leaves nothing to restore.
  if (material == nullptr || font == nullptr || layout.GetIndices().empty() || !IsGfxDevice())
    return;
  material->SetColor(ColorName(), color);
  // The font's own texture comes first; the main texture of its default material is the fallback.
  Texture* atlas = font->m_Texture.Dereference();
  if (atlas == nullptr)
    if (Korva::Material* fontMaterial = font->m_DefaultMaterial.Dereference())
      atlas = fontMaterial->GetTexture(MainTexName());
  material->SetTexture(MainTexName(), atlas);

  GfxDevice& device = GetGfxDevice();
  // The clip stack keeps the GUI matrix and the entry's origin in the projection and sets the view
  // to identity, which leaves the view free to carry the text's offset.
  const Matrix4x4f savedView = device.GetViewMatrix();
  const Matrix4x4f savedWorld = device.GetWorldMatrix();
  const float g = font->GetGridPixelScale();
  Matrix4x4f translate, scale;
  translate.SetTranslate(Vector3f(offsetX, offsetY, 0));
  scale.SetScale(Vector3f(1 / g, 1 / g, 1));
  // The scale applies to a vertex before the move: with g = 2 and an offset of 100, a vertex at 10
  // lands on 105.
  translate *= scale;
  device.SetViewMatrix(translate);
  Shader* shader = material->GetShader();
  const int passes = shader != nullptr ? shader->GetPassCount() : 0;
  for (int pass = 0; pass < passes; ++pass)
    if (const ChannelBindings* bindings = material->SetPassWithShader(pass, shader, 0))
      entry.Draw(*bindings);
  // Quads drawn after the text in the same clip entry count on the view that LoadPixelProjection
  // set, so it has to be put back.
  device.SetViewMatrix(savedView);
  device.SetWorldMatrix(savedWorld);
}
