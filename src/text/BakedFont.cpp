/*
 * Turns the baked tables into a live Font with its atlas texture and material. GetBakedFont makes
 * the three objects on first use, has FillBakedFont copy the tables in, wakes the font and
 * remembers all three; later calls return the same font while it lives. If the font has been
 * destroyed, the next call clears the leftovers and builds a new set.
 */
#include "text/BakedFont.h"

#include <cstring>

#include "baseclasses/LiveObjectPointer.h"
#include "image/TextureFormat.h"
#include "shaders/Material.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/Font.h"
#include "textures/Texture2D.h"

namespace {

struct BakedGlyph {
  int code, x, y, width, height;
  float left, top;  // quad corner relative to the pen at the line top
};
struct BakedKerning {
  int left, right;
  float offset;
};

#include "text/BakedFontData.inc"

// Hidden and never saved, like the other run-time objects the engine makes for itself.
constexpr int kBakedHiddenRunTimeObject = 13;

// The engine's shutdown destroys them with every other object; a later start makes them anew.
LiveObjectPointer<Font> gFont;
LiveObjectPointer<Texture2D> gTexture;
LiveObjectPointer<Korva::Material> gMaterial;

}  // namespace

const char* const kFontShaderText = R"(Shader "Korva/Font" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { constantColor [_Color] combine constant, texture * constant }
    }
  }
})";

const char* GetBakedFontFamily() { return kBakedFontFamily; }

void FillBakedFont(Font& font, Texture2D& texture, Korva::Material* material) {
  texture.SetName("Font Texture");
  texture.InitTexture(kBakedAtlasWidth, kBakedAtlasHeight, kTexFormatAlpha8);
  // Alpha8 takes one byte per pixel, so the atlas array must not be larger than width times height
  // bytes.
  std::memcpy(texture.GetRawImageData(), kBakedAtlas, sizeof(kBakedAtlas));
  texture.UpdateImageData();

  // Reset comes before the fields are set, because it puts m_LineSpacing back to 0.1. It also
  // zeroes the start offset and case mode, so a character code is its own glyph index.
  font.Reset();
  font.SetName(kBakedFontFamily);
  font.m_GridFont = false;
  font.m_FontSize = kBakedFontSize;
  font.m_LineSpacing = kBakedLineSpacing;
  font.m_Texture = &texture;
  if (material != nullptr) {
    material->SetName("Font Material");
    material->SetTexture(ShaderLab::PropertyName("_MainTex"), &texture);
    font.m_DefaultMaterial = material;
  }
  const float w = static_cast<float>(kBakedAtlasWidth), h = static_cast<float>(kBakedAtlasHeight);
  size_t i = 0;
  for (const BakedGlyph& g : kBakedGlyphs) {
    CharacterInfo info;
    info.index = static_cast<unsigned>(g.code);
    // Pixels become fractions of the atlas: x 64 in an atlas 256 wide gives 0.25. The quad's
    // height is negated because it hangs down from its top: top -3 and height 12 span -3 to -15.
    info.uv = Rectf(g.x / w, g.y / h, g.width / w, g.height / h);
    info.vert = Rectf(g.left, g.top, static_cast<float>(g.width), -static_cast<float>(g.height));
    // Advances are matched to glyphs by position alone, so both tables must keep the same order.
    info.width = kBakedAdvances[i++];
    font.m_CharacterRects.push_back(info);
  }
  Font::KerningMap kerning;
  for (int k = 0; k < kBakedKerningCount; ++k)
    kerning[{static_cast<uint16_t>(kBakedKerning[k].left),
             static_cast<uint16_t>(kBakedKerning[k].right)}] = kBakedKerning[k].offset;
  font.SetKerningValues(kerning);
}

Font* GetBakedFont() {
  if (Font* font = gFont.Get()) return font;
  DestroyBakedFont();  // what may be left of an earlier one
  Texture2D* texture = NewObject<Texture2D>();
  Font* font = NewObject<Font>();
  Korva::Material* material = CreateBuiltinShaderMaterial("Font.shader", kFontShaderText);
  FillBakedFont(*font, *texture, material);
  texture->SetHideFlags(kBakedHiddenRunTimeObject);
  font->SetHideFlags(kBakedHiddenRunTimeObject);
  // Builds the lookup tables from the records just added; before this the font finds none of its
  // glyphs.
  font->AwakeFromLoad(kAwakeFromLoad);
  gFont = font;
  gTexture = texture;
  gMaterial = material;
  return font;
}

// Font and material go before the texture they refer to. Each pointer is tested on its own, since
// any of the objects may already be gone.
void DestroyBakedFont() {
  if (Font* font = gFont.Get()) DestroyObjectNow(font);
  if (Korva::Material* material = gMaterial.Get()) DestroyObjectNow(material);
  if (Texture2D* texture = gTexture.Get()) DestroyObjectNow(texture);
  gFont = nullptr;
  gTexture = nullptr;
  gMaterial = nullptr;
}
