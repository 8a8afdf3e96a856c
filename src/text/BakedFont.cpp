#include "text/BakedFont.h"

#include <cstring>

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

Font* gFont = nullptr;
Texture2D* gTexture = nullptr;
Korva::Material* gMaterial = nullptr;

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

Font* GetBakedFont() {
  if (gFont != nullptr) return gFont;
  gTexture = NewObject<Texture2D>();
  gTexture->SetHideFlags(kBakedHiddenRunTimeObject);
  gTexture->SetName("Font Texture");
  gTexture->InitTexture(kBakedAtlasWidth, kBakedAtlasHeight, kTexFormatAlpha8);
  std::memcpy(gTexture->GetRawImageData(), kBakedAtlas, sizeof(kBakedAtlas));
  gTexture->UpdateImageData();

  gFont = NewObject<Font>();
  gFont->Reset();
  gFont->SetHideFlags(kBakedHiddenRunTimeObject);
  gFont->SetName(kBakedFontFamily);
  gFont->m_GridFont = false;
  gFont->m_FontSize = kBakedFontSize;
  gFont->m_LineSpacing = kBakedLineSpacing;
  gFont->m_Texture = gTexture;
  gMaterial = CreateBuiltinShaderMaterial("Font.shader", kFontShaderText);
  if (gMaterial != nullptr) {
    gMaterial->SetName("Font Material");
    gMaterial->SetTexture(ShaderLab::PropertyName("_MainTex"), gTexture);
    gFont->m_DefaultMaterial = gMaterial;
  }
  const float w = static_cast<float>(kBakedAtlasWidth), h = static_cast<float>(kBakedAtlasHeight);
  size_t i = 0;
  for (const BakedGlyph& g : kBakedGlyphs) {
    CharacterInfo info;
    info.index = static_cast<unsigned>(g.code);
    info.uv = Rectf(g.x / w, g.y / h, g.width / w, g.height / h);
    info.vert = Rectf(g.left, g.top, static_cast<float>(g.width), -static_cast<float>(g.height));
    info.width = kBakedAdvances[i++];
    gFont->m_CharacterRects.push_back(info);
  }
  Font::KerningMap kerning;
  for (int k = 0; k < kBakedKerningCount; ++k)
    kerning[{static_cast<uint16_t>(kBakedKerning[k].left),
             static_cast<uint16_t>(kBakedKerning[k].right)}] = kBakedKerning[k].offset;
  gFont->SetKerningValues(kerning);
  gFont->AwakeFromLoad(kAwakeFromLoad);
  return gFont;
}

void DestroyBakedFont() {
  if (gFont != nullptr) DestroyObjectNow(gFont);
  if (gMaterial != nullptr) DestroyObjectNow(gMaterial);
  if (gTexture != nullptr) DestroyObjectNow(gTexture);
  gFont = nullptr;
  gTexture = nullptr;
  gMaterial = nullptr;
}
