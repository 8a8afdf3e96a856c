// The light shader setup: vertex-light slots and fades of the base pass, the main light's
// built-ins, additional-light passes and the fixed-function light list.
#include <cstring>
#include <vector>

#include "LightingTestKit.h"
#include "gfx/GraphicsCaps.h"
#include "lighting/LightShaderSetup.h"
#include "shaderlab/ShaderKeywords.h"

namespace {

constexpr int kVertexLightOn = 16;

// The setup function receives only the header and finds the light pointers directly behind it, so
// lights must stay the next member. With no additional lights, the vertex lights start at slot 0.
struct Block {
  ObjectForwardLights header;
  Light* lights[8];
};

// Zeroed counts and pointers mean no lights; a blend of 1 means no fade.
Block MakeBlock() {
  Block b;
  std::memset(&b, 0, sizeof(b));
  b.header.lastAddLightBlend = 1.0f;
  b.header.lastVertexLightBlend = 1.0f;
  return b;
}

TEST_F(LightingTest, BaseLightsWithoutVertexOrMainLight) {
  Block b = MakeBlock();
  // The keyword starts on and the values start non-zero, so that the clearing can be seen.
  ShaderLab::EnableShaderKeyword(kVertexLightOn);
  BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  values.SetVector(kShaderVecWorldSpaceLightPos0, 7, 7, 7, 7);
  values.SetVector(kShaderVecLightColor0Forward, 1, 1, 1, 1);
  SetupForwardBaseLights(b.header);
  EXPECT_FALSE(ShaderLab::IsShaderKeywordEnabled(kVertexLightOn));
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(values.GetVector(kShaderVecLightColor0 + j), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(values.GetVector(kShaderVec4LightAtten0)[j], 1.0f);
    EXPECT_EQ(values.GetVector(kShaderVec4LightPosX0)[j], 0.0f);
  }
  EXPECT_EQ(values.GetVector(kShaderVecLightColor0Forward), Vector4f(0, 0, 0, 0));
  EXPECT_EQ(values.GetVector(kShaderVecWorldSpaceLightPos0), Vector4f(7, 7, 7, 7))
      << "left as it was";
}

TEST_F(LightingTest, BaseLightsCarryFadesAndTheMainLight) {
  Light& first = MakeLight(kLightKindPoint, Vector3f(1, 2, 3), 0.5f, ColorRGBAf(1, 0, 0, 1));
  first.SetRange(5);
  Light& last = MakeLight(kLightKindPoint, Vector3f(4, 5, 6), 1.0f, ColorRGBAf(0, 1, 0, 1));
  Light& sun = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 2.0f);
  Block b = MakeBlock();
  b.header.mainLight = &sun;
  b.header.vertexLightCount = 2;
  b.header.lastAddLightBlend = 0.25f;
  b.header.lastVertexLightBlend = 0.5f;
  b.lights[0] = &first;
  b.lights[1] = &last;
  SetupForwardBaseLights(b.header);
  const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  // The first vertex light gets the complement of the last pixel light's blend, 1 - 0.25 = 0.75,
  // and the last one its own 0.5. Vertex colours also carry a factor of 2, which the main light's
  // colour does not.
  EXPECT_FLOAT_EQ(values.GetVector(kShaderVecLightColor0).x, 2 * 0.5f * 0.75f);
  EXPECT_FLOAT_EQ(values.GetVector(kShaderVecLightColor0 + 1).y, 2 * 1.0f * 0.5f);
  // Each vector holds one coordinate of up to four lights; unused slots are 0.
  EXPECT_EQ(values.GetVector(kShaderVec4LightPosX0), Vector4f(1, 4, 0, 0));
  EXPECT_EQ(values.GetVector(kShaderVec4LightPosZ0), Vector4f(3, 6, 0, 0));
  EXPECT_FLOAT_EQ(values.GetVector(kShaderVec4LightAtten0).x, 1.0f);
  // Both values fit 25 / range²: 25 / 25 = 1 for range 5, and 25 / 100 = 0.25 for the default
  // range of 10.
  EXPECT_FLOAT_EQ(values.GetVector(kShaderVec4LightAtten0).y, 0.25f);
  EXPECT_TRUE(ShaderLab::IsShaderKeywordEnabled(kVertexLightOn));
  // A w of 0 marks a direction, here pointing back towards the light; the point light below has w
  // 1 and a position.
  EXPECT_EQ(values.GetVector(kShaderVecWorldSpaceLightPos0), Vector4f(0, 0, -1, 0));
  EXPECT_EQ(values.GetVector(kShaderVecLightColor0Forward), Vector4f(2, 2, 2, 2));
  EXPECT_TRUE(ShaderLab::IsShaderKeywordEnabled(Light::kKeywordDirectional));

  SetupForwardAddLight(first, 0.25f);
  EXPECT_EQ(values.GetVector(kShaderVecWorldSpaceLightPos0), Vector4f(1, 2, 3, 1));
  // The pixel pass takes the blend itself where the vertex light took its complement, and there is
  // no factor of 2.
  EXPECT_FLOAT_EQ(values.GetVector(kShaderVecLightColor0Forward).x, 0.5f * 0.25f);
  EXPECT_TRUE(ShaderLab::IsShaderKeywordEnabled(Light::kKeywordPoint));
  EXPECT_FALSE(ShaderLab::IsShaderKeywordEnabled(Light::kKeywordDirectional));
  // The point light's matrix scales by the range.
  EXPECT_FLOAT_EQ(values.matrices[kShaderMatLightMatrix].Get(0, 0), 0.2f);
}

TEST_F(LightingTest, VertexLightsStopAtTheDeviceCount) {
  std::vector<Light*> list;
  for (int i = 0; i < 6; ++i) list.push_back(&MakeLight(kLightKindPoint, Vector3f(0, 0, 0)));
  const int saved = gGraphicsCaps.maxLights;
  gGraphicsCaps.maxLights = 4;
  SetupVertexLights(6, list.data());
  // Put back before the fatal check, which would otherwise return with the limit still at 4.
  gGraphicsCaps.maxLights = saved;
  ASSERT_EQ(device.setLights.size(), 4u);
  EXPECT_EQ(device.setLights[3].first, 3);
  EXPECT_EQ(device.lightsDisabledFrom, 4);
}

TEST_F(LightingTest, HarmonicConstantsFromCoefficients) {
  float sh[27] = {};
  // Coefficient k gets the value k + 1, so each expected factor names its source: a 4 comes from
  // coefficient 3.
  for (int k = 0; k < 9; ++k) sh[k * 3 + 1] = static_cast<float>(k + 1);  // green only
  SetSHConstants(sh);
  const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  const Vector4f a = values.GetVector(kShaderVecSHAg);
  EXPECT_FLOAT_EQ(a.x, -0.32573497f * 4);
  EXPECT_FLOAT_EQ(a.y, -0.32573497f * 2);
  EXPECT_FLOAT_EQ(a.z, 0.32573497f * 3);
  // w mixes the constant term with coefficient 6.
  EXPECT_FLOAT_EQ(a.w, 0.28209478f * 1 - 0.07884789f * 7);
  const Vector4f b = values.GetVector(kShaderVecSHBg);
  EXPECT_FLOAT_EQ(b.x, 0.2731371f * 5);
  EXPECT_FLOAT_EQ(b.w, -0.2731371f * 8);
  EXPECT_EQ(values.GetVector(kShaderVecSHAr), Vector4f(0, 0, 0, 0));
  // One vector serves all three channels for the last coefficient, so green lands in y.
  EXPECT_EQ(values.GetVector(kShaderVecSHC), Vector4f(0, 0.13656855f * 9, 0, 1));
}

}  // namespace
