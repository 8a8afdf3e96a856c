/*
 * Loads lights that were already picked into device state: fixed-function slots for vertex-lit
 * drawing, built-in shader parameters and keywords for the forward passes. A forward base pass
 * writes the harmonics, four vertex light slots and then the main light. An additional pass writes
 * the same position and light matrix slots as the main light, so each setup has to come just
 * before the draws that depend on it.
 */
#include "lighting/LightShaderSetup.h"

#include <algorithm>

#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "lighting/Light.h"
#include "lighting/LightManager.h"
#include "math/ColorSpace.h"
#include "shaderlab/ShaderKeywords.h"

namespace {

constexpr int kVertexLightOnKeyword = 16;  // "VERTEXLIGHT_ON", a built-in keyword

}  // namespace

void SetupVertexLights(int count, Light* const* lights) {
  // A negative count runs no loop step and is raised to 0 before it reaches DisableLights.
  const int n = std::min(count, gGraphicsCaps.maxLights);
  for (int i = 0; i < n; ++i) lights[i]->SetupFixedFunctionLight(i);
  GetGfxDevice().DisableLights(std::max(n, 0));
}

void SetSHConstants(const float sh[27]) {
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // Nine coefficients with their r, g and b side by side, so s(4, 1) reads sh[13].
  auto s = [&](int k, int c) { return sh[k * 3 + c]; };
  for (int c = 0; c < 3; ++c) {
    // Adding c to the first constant relies on the three channel slots following each other in the
    // enum. The w term also takes the constant part of the 3z² - 1 function: 0.07884789 is a third
    // of the 0.23654369 used for z² below.
    values.SetVector(kShaderVecSHAr + c, -0.32573497f * s(3, c), -0.32573497f * s(1, c),
                     0.32573497f * s(2, c), 0.28209478f * s(0, c) - 0.07884789f * s(6, c));
    values.SetVector(kShaderVecSHBr + c, 0.2731371f * s(4, c), -0.2731371f * s(5, c),
                     0.23654369f * s(6, c), -0.2731371f * s(7, c));
  }
  // One coefficient per channel is left, so a single vector serves all three.
  values.SetVector(kShaderVecSHC, 0.13656855f * s(8, 0), 0.13656855f * s(8, 1),
                   0.13656855f * s(8, 2), 1.0f);
}

void SetupForwardBaseLights(const ObjectForwardLights& block) {
  GfxDevice& device = GetGfxDevice();
  BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  SetSHConstants(block.sh);
  Light* const* vertexLights = block.GetVertexLights();
  float posX[4] = {0, 0, 0, 0}, posY[4] = {0, 0, 0, 0}, posZ[4] = {0, 0, 0, 0};
  float atten[4] = {1, 1, 1, 1};
  const int count = std::min(block.vertexLightCount, 4);
  for (int j = 0; j < 4; ++j) {
    if (j >= count) {
      // Black clears whatever colour an earlier object left in this slot.
      values.SetVector(kShaderVecLightColor0 + j, 0, 0, 0, 0);
      continue;
    }
    Light& light = *vertexLights[j];
    float factor = 2.0f * light.GetIntensity();
    // Lights fade as they change group: a lastAddLightBlend of 0.25 leaves the first vertex light
    // 0.75 of its strength. A sole vertex light takes one of the two factors, not both.
    if (j == 0 && block.lastAddLightBlend != 1.0f)
      factor *= 1.0f - block.lastAddLightBlend;
    else if (j == count - 1)
      factor *= block.lastVertexLightBlend;
    // Intensity and blend multiply the converted colour, so the sRGB curve does not bend them.
    const ColorRGBAf c = ConvertToActiveColorSpace(light.GetColor()) * factor;
    values.SetVector(kShaderVecLightColor0 + j, c.r, c.g, c.b, c.a);
    const Vector3f& p = light.GetWorldPosition();
    posX[j] = p.x;
    posY[j] = p.y;
    posZ[j] = p.z;
    // Range 10 gives 0.25, which times the squared distance reaches 25 at the edge of the range.
    atten[j] = 25.0f / (light.GetRange() * light.GetRange());
  }
  values.SetVector(kShaderVec4LightPosX0, posX);
  values.SetVector(kShaderVec4LightPosY0, posY);
  values.SetVector(kShaderVec4LightPosZ0, posZ);
  values.SetVector(kShaderVec4LightAtten0, atten);
  // The keyword outlives this call, so both branches must set it.
  if (count > 0)
    ShaderLab::EnableShaderKeyword(kVertexLightOnKeyword);
  else
    ShaderLab::DisableShaderKeyword(kVertexLightOnKeyword);

  Light* main = block.mainLight;
  if (main == nullptr) {
    // Direction, light matrix and light keyword keep their earlier values here; the black colour
    // stands for the absent light.
    values.SetVector(kShaderVecLightColor0Forward, 0, 0, 0, 0);
    return;
  }
  const Vector3f back = -main->GetWorldForward();
  // The negated forward vector points towards the light, and w = 0 marks it as a direction.
  values.SetVector(kShaderVecWorldSpaceLightPos0, back.x, back.y, back.z, 0.0f);
  main->ComputeLightMatrix(main->GetWorldToLocalMatrix(), values.matrices[kShaderMatLightMatrix]);
  main->SetLightKeyword();
  main->SetShaderLightProps(1.0f);
}

void SetupForwardAddLight(Light& light, float blend, bool textureBound) {
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // w tells the two kinds apart: 0 for a direction towards the light, 1 for a world position.
  if (light.GetType() == kLightKindDirectional) {
    const Vector3f back = -light.GetWorldForward();
    values.SetVector(kShaderVecWorldSpaceLightPos0, back.x, back.y, back.z, 0.0f);
  } else {
    const Vector3f& p = light.GetWorldPosition();
    values.SetVector(kShaderVecWorldSpaceLightPos0, p.x, p.y, p.z, 1.0f);
  }
  light.ComputeLightMatrix(light.GetWorldToLocalMatrix(), values.matrices[kShaderMatLightMatrix]);
  light.SetLightKeyword();
  light.SetShaderLightProps(blend, textureBound);
}
