// Internal calls of KorvaEngine.GUI and KorvaEngine.GUISettings: the GUI depth and drawing
// globals, and the two GUI materials over the shared clip texture.
#include <cstring>

#include "baseclasses/PPtr.h"
#include "image/TextureFormat.h"
#include "math/Vector4f.h"
#include "script/GUIState.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnv.h"
#include "shaders/Material.h"
#include "text/BuiltinShaderMaterial.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kHiddenRunTimeObject = 13;
constexpr int kClipTextureSize = 16;

// Used when the built-in resources hold no such shader: the texture times the vertex colour;
// the clip material also multiplies by the clip texture's alpha through its matrix.
const char* const kBlitShaderText = R"(Shader "Hidden/Korva/GUITextureBlit" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
})";
const char* const kClipShaderText = R"(Shader "Hidden/Korva/GUITextureClip" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
      SetTexture [_GUIClipTexture] { Matrix [_GUIClipTextureMatrix] combine previous, previous * texture }
    }
  }
})";

PPtr<Texture2D> gClipTexture;
PPtr<Korva::Material> gBlitMaterial;
PPtr<Korva::Material> gBlendMaterial;

// Opaque inside a transparent one-texel rim: with clamping, whatever the clip matrix maps
// outside the unit square samples the rim and is clipped away.
void FillClipTexture(uint8_t* alpha) {
  for (int y = 0; y < kClipTextureSize; ++y)
    for (int x = 0; x < kClipTextureSize; ++x) {
      const bool rim = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
      alpha[y * kClipTextureSize + x] = rim ? 0 : 255;
    }
}

void InitializeClipTexture() {
  if (gClipTexture.Dereference() != nullptr) return;
  Texture2D* texture = NewObject<Texture2D>();
  texture->Reset();
  texture->SetHideFlags(kHiddenRunTimeObject);
  texture->SetName("GUIClipTexture");
  texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8);
  FillClipTexture(texture->GetRawImageData());
  texture->GetSettings().m_FilterMode = 0;
  texture->GetSettings().m_WrapMode = 1;
  texture->UpdateImageData();
  gClipTexture = texture;
  if (ShaderLab::g_GlobalProperties != nullptr)
    if (ShaderLab::TexEnv* env = ShaderLab::g_GlobalProperties->SetTexture(
            ShaderLab::PropertyName("_GUIClipTexture"), texture))
      env->m_MatrixName = ShaderLab::PropertyName("_GUIClipTextureMatrix");
}

MonoObject* GUIMaterial(PPtr<Korva::Material>& slot, const char* name, const char* text) {
  Korva::Material* material = slot.Dereference();
  if (material == nullptr) {
    material = CreateBuiltinShaderMaterial(name, text);
    slot = material;
    InitializeClipTexture();
  }
  return GetMonoWrapper(material);
}

}  // namespace

MonoBoolean GUI_CUSTOM_get_usePageScrollbars() { return 1; }

void GUI_CUSTOM_InternalRepaintEditorWindow() {}

MonoObject* GUI_CUSTOM_get_blitMaterial() {
  return GUIMaterial(gBlitMaterial, "Internal-GUITextureBlit.shader", kBlitShaderText);
}

MonoObject* GUI_CUSTOM_get_blendMaterial() {
  return GUIMaterial(gBlendMaterial, "Internal-GUITextureClip.shader", kClipShaderText);
}

void GUI_CUSTOM_InitializeGUIClipTexture(MonoObject*) { InitializeClipTexture(); }

int GUI_CUSTOM_get_depth() { return GetScriptGUIState().GetDepth(); }

void GUI_CUSTOM_set_depth(int depth) { GetScriptGUIState().SetDepth(depth); }

void GUI_CUSTOM_Internal_SetEnabled(MonoBoolean enabled) {
  GetGUIDrawingState().enabled = enabled != 0;
}

void GUI_CUSTOM_INTERNAL_CALL_Internal_UpdateColors(const void* content, const void* background,
                                                    const void* color) {
  ColorRGBAf* colors = GetGUIDrawingState().colors;
  colors[0] = *static_cast<const ColorRGBAf*>(content);
  colors[1] = *static_cast<const ColorRGBAf*>(background);
  colors[2] = *static_cast<const ColorRGBAf*>(color);
}

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed() { return 2.0f; }
