// Render settings: defaults and clamps, fog and ambient reaching the device, the fog factor and
// the stored field rename.
#include <cmath>

#include "LightingTestKit.h"
#include "TransferTestSupport.h"
#include "gfx/GfxDevice.h"
#include "shaderlab/Pass.h"

namespace {

// Density 2 comes back as 1 and halo strength -1 as 0, while flare strength 7 must pass through
// unchanged.
TEST_F(LightingTest, RenderSettingsClampDensityAndHaloStrengthOnly) {
  EXPECT_EQ(settings->GetFogMode(), 3);
  EXPECT_FLOAT_EQ(settings->GetFogDensity(), 0.01f);
  EXPECT_EQ(settings->GetLinearFogEnd(), 300.0f);
  EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
  EXPECT_EQ(settings->GetHaloStrength(), 0.5f);
  settings->SetFogDensity(2);
  settings->SetHaloStrength(-1);
  settings->SetFlareStrength(7);
  settings->CheckConsistency();
  EXPECT_EQ(settings->GetFogDensity(), 1.0f);
  EXPECT_EQ(settings->GetHaloStrength(), 0.0f);
  EXPECT_EQ(settings->GetFlareStrength(), 7.0f);
}

TEST_F(LightingTest, FogAndAmbientReachTheDevice) {
  settings->SetFogMode(2);
  settings->SetFogDensity(0.5f);
  settings->SetLinearFogStart(3);
  settings->ApplyFog();
  // With fog off the scene mode is 0 and the factor 0, yet the start and density values are still
  // written to the device, as the next checks show.
  EXPECT_EQ(ShaderLab::GetSceneFogMode(), 0) << "fog off whatever the mode";
  EXPECT_EQ(settings->CalcFogFactor(100), 0.0f);
  const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  EXPECT_EQ(values.GetVector(kShaderVecFogStart).w, 3.0f);
  EXPECT_EQ(values.GetVector(kShaderVecFogDensity).x, 0.5f);

  settings->SetUseFog(true);
  settings->ApplyFog();
  EXPECT_EQ(ShaderLab::GetSceneFogMode(), 2);
  settings->SetFogDensity(0.01f);
  // Density times distance is 0.01 × 100 = 1, squared still 1, so the factor is 1 - 1/e, about
  // 0.632.
  EXPECT_FLOAT_EQ(settings->CalcFogFactor(100), 1.0f - std::exp(-1.0f)) << "squared in any mode";
  // The scene fog mode lives in ShaderLab, outside the fixture, so it is switched off again for
  // later tests.
  settings->SetUseFog(false);
  settings->ApplyFog();

  settings->SetupAmbient();
  // Ambient reaches the device halved: the default 0.2 arrives as 0.1 and alpha 1 as 0.5.
  EXPECT_FLOAT_EQ(device.ambient[0], 0.1f);
  EXPECT_FLOAT_EQ(device.ambient[3], 0.5f);
}

TEST_F(LightingTest, StoredRenderSettingsRoundTrip) {
  settings->SetUseFog(true);
  settings->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
  settings->SetAmbientLight(ColorRGBAf(0.4f, 0.5f, 0.6f, 1));
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*settings);
  // Fog flag aligned 4, colour 16, mode and three floats 16, ambient 16, skybox 8, two floats 8,
  // two textures 16.
  EXPECT_EQ(bytes.size(), 84u);
  RenderSettings* copy = NewObject<RenderSettings>();
  EXPECT_EQ(transfer_test::ReadBytes(bytes, *copy), bytes.size());
  EXPECT_TRUE(copy->GetUseFog());
  EXPECT_EQ(copy->GetAmbientLight(), ColorRGBAf(0.4f, 0.5f, 0.6f, 1));
  // Made outside MakeLight, so the test has to destroy it itself.
  DestroyObjectNow(copy);
}

}  // namespace
