// The light component: stored layout, consistency rules, the fixed-function record, the cookie
// matrices and keywords, and the main-light choice of the light manager.
#include <cmath>
#include <random>

#include "LightingTestKit.h"
#include "LogCapture.h"
#include "TransferTestSupport.h"
#include "shaderlab/ShaderKeywords.h"

namespace {

using transfer_test::ReadBytes;
using transfer_test::WriteBytes;

// Reads the defaults before any setter runs, so a changed default fails here by name and not as a
// byte mismatch further down. Range and culling mask then get values that differ from those
// defaults (7.5 against 10, 0x5 against all bits set), so a field skipped when storing or loading
// would show in the copy.
TEST_F(LightingTest, StoredLightRoundTripsWithItsDefaults) {
  Light& light = MakeLight(kLightKindSpot, Vector3f(0, 0, 0));
  EXPECT_EQ(light.GetRange(), 10.0f);
  EXPECT_EQ(light.GetSpotAngle(), 30.0f);
  EXPECT_EQ(light.GetCookieSize(), 10.0f);
  EXPECT_EQ(light.GetShadows().m_Resolution, -1);
  EXPECT_EQ(light.GetShadows().m_Bias, 0.05f);
  EXPECT_EQ(light.GetShadows().m_Softness, 4.0f);
  EXPECT_EQ(light.GetCullingMask(), 0xFFFFFFFFu);
  EXPECT_EQ(light.GetLightmappingMode(), kLightmapAuto);
  light.SetRange(7.5f);
  light.SetRenderMode(kLightRenderImportant);
  light.SetCullingMask(0x5u);
  const transfer_test::Bytes bytes = WriteBytes(light);
  // Behaviour 12 (an 8-byte reference and the aligned flag), type 4, colour 16, four floats 16,
  // shadows 24, cookie 8, two flags aligned 4, flare 8, render mode 4, mask 4, lightmapping 4.
  EXPECT_EQ(bytes.size(), 104u);
  Light* copy = NewObject<Light>();
  // The returned count must equal the stored size: reader and writer have to agree on every
  // field's width and padding, or the read ends early or late.
  EXPECT_EQ(ReadBytes(bytes, *copy), bytes.size());
  EXPECT_EQ(copy->GetType(), kLightKindSpot);
  EXPECT_EQ(copy->GetRange(), 7.5f);
  EXPECT_EQ(copy->GetRenderMode(), kLightRenderImportant);
  EXPECT_EQ(copy->GetCullingMask(), 0x5u);
  // The copy was made without a scene object, so the fixture's id list does not hold it and
  // TearDown would not destroy it.
  DestroyObjectNow(copy);
}

// One light serves all rows, so each row sets all five inputs again. Row one goes under the lower
// limits: spot 0 becomes 1, softness 0 becomes 1, fade 0 becomes 0.1. Row two goes over the upper
// ones: spot 200 becomes 179, bias 20 becomes 10, softness 9 becomes 8. Row three is in range but
// for the spot angle, 0.5, which is raised to 1.
TEST_F(LightingTest, ConsistencyClampsInOrder) {
  struct Case {
    float range, spot, bias, softness, fade;
    float wantRange, wantSpot, wantBias, wantSoftness, wantFade;
  } cases[] = {
      {-1, 0, -1, 0, 0, 0, 1, 0, 1, 0.1f},
      {5, 200, 20, 9, 9, 5, 179, 10, 8, 5},
      {5, 0.5f, 0.5f, 2, 1, 5, 1, 0.5f, 2, 1},
  };
  Light& light = MakeLight(kLightKindSpot, Vector3f(0, 0, 0));
  for (const Case& c : cases) {
    light.SetRange(c.range);
    light.SetSpotAngle(c.spot);
    light.GetShadowsForEdit().m_Bias = c.bias;
    light.GetShadowsForEdit().m_Softness = c.softness;
    light.GetShadowsForEdit().m_SoftnessFade = c.fade;
    light.CheckConsistency();
    EXPECT_EQ(light.GetRange(), c.wantRange);
    EXPECT_EQ(light.GetSpotAngle(), c.wantSpot);
    EXPECT_EQ(light.GetShadows().m_Bias, c.wantBias);
    EXPECT_EQ(light.GetShadows().m_Softness, c.wantSoftness);
    EXPECT_FLOAT_EQ(light.GetShadows().m_SoftnessFade, c.wantFade);
  }
}

TEST_F(LightingTest, FixedFunctionRecordPerType) {
  Light& directional = MakeLight(kLightKindDirectional, Vector3f(1, 2, 3), 0.5f);
  AimLight(directional, 0, 90);  // +Z turned to +X
  const GfxLightRecord& d = directional.GetGfxLightRecord();
  // For a directional light the position field holds the light's direction, with 0 in its fourth
  // entry. The object's own x is also 1, so it is the z check, 0 and not 3, that tells direction
  // from place.
  EXPECT_NEAR(d.position[0], 1.0f, 1e-5f);
  EXPECT_NEAR(d.position[2], 0.0f, 1e-5f);
  EXPECT_EQ(d.position[3], 0.0f);
  EXPECT_EQ(d.spotAngle, -1.0f);
  EXPECT_EQ(d.quadAtten, 0.0f);
  EXPECT_EQ(d.color[0], 0.5f) << "colour times intensity";

  Light& point = MakeLight(kLightKindPoint, Vector3f(1, 2, 3));
  point.SetRange(5);
  const GfxLightRecord& p = point.GetGfxLightRecord();
  EXPECT_EQ(p.position[0], 1.0f);
  EXPECT_EQ(p.position[2], 3.0f);
  EXPECT_EQ(p.position[3], 1.0f);
  EXPECT_EQ(p.spotAngle, -1.0f);
  // The factor is 25 over the squared range, here 25 / 25 = 1; a directional light keeps it at 0.
  EXPECT_FLOAT_EQ(p.quadAtten, 1.0f);
  EXPECT_EQ(p.range, 5.0f);

  Light& spot = MakeLight(kLightKindSpot, Vector3f(0, 1, 0));
  spot.SetSpotAngle(40);
  const GfxLightRecord& s = spot.GetGfxLightRecord();
  EXPECT_EQ(s.spotAngle, 40.0f);
  EXPECT_NEAR(s.spotDirection[2], 1.0f, 1e-6f);
  EXPECT_EQ(s.spotDirection[3], 0.0f);

  LogCapture log;
  // 7 is none of the kinds used here. Asking for the record then has to log the message and leave
  // the position from the earlier point record in place.
  point.SetType(7);
  point.GetGfxLightRecord();
  EXPECT_TRUE(log.Contains("Unsupported light type"));
  EXPECT_EQ(point.GetGfxLightRecord().position[0], 1.0f) << "the record keeps its position";

  // The valid type goes back first, as the device is expected to receive a point record. The count
  // of 1 also shows that the record queries above sent nothing to the device themselves.
  point.SetType(kLightKindPoint);
  point.SetupFixedFunctionLight(2);
  ASSERT_EQ(device.setLights.size(), 1u);
  EXPECT_EQ(device.setLights[0].first, 2);
  EXPECT_EQ(device.setLights[0].second.type, kLightKindPoint);
}

// Pins both sides of the limits. A range of 1e-8 still has an effect and 1e-9 has none; a spot
// light with a nearly closed cone has none either, although its range is the default 10.
TEST_F(LightingTest, EffectAttenuationAndFalloff) {
  Light& point = MakeLight(kLightKindPoint, Vector3f(0, 0, 0));
  point.SetRange(1e-9f);
  EXPECT_FALSE(point.HasEffect());
  point.SetRange(1e-8f);
  EXPECT_TRUE(point.HasEffect());
  Light& spot = MakeLight(kLightKindSpot, Vector3f(0, 0, 0));
  spot.SetSpotAngle(0.0005f);
  EXPECT_FALSE(spot.HasEffect());
  point.SetRange(5);
  EXPECT_FLOAT_EQ(point.AttenuationAt(1.0f), 0.5f);  // 25/25 at unit squared distance

  // The curve is 1 / (1 + 25x), so 0.5 gives 1 / 13.5. Near the end a fade to zero is multiplied
  // in: 0.82 gives 1 / 21.5 and is halved. From 1 on the result is exactly 0.
  EXPECT_FLOAT_EQ(LightAttenuationFalloff(0), 1.0f);
  EXPECT_FLOAT_EQ(LightAttenuationFalloff(0.5f), 1.0f / 13.5f);
  EXPECT_FLOAT_EQ(LightAttenuationFalloff(0.82f), 1.0f / 21.5f * 0.5f);
  EXPECT_EQ(LightAttenuationFalloff(1.0f), 0.0f);
  EXPECT_EQ(LightAttenuationFalloff(1.5f), 0.0f);
}

TEST_F(LightingTest, CookieMatricesAndKeywords) {
  Light& spot = MakeLight(kLightKindSpot, Vector3f(0, 0, 0));
  spot.SetRange(2);
  spot.SetSpotAngle(90);
  Matrix4x4f m;
  spot.ComputeLightMatrix(Matrix4x4f::kIdentity, m);
  // A point on the axis at the range: scaled to z = 1, w = 2/cot(45°) × 1 = 2.
  const Vector3f v(0, 0, 2);
  // MultiplyPoint3 gives three components and does not divide by w, so z is 1 here and not 0.5; w
  // has to be worked out from the matrix's fourth row by hand.
  const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
  EXPECT_NEAR(m.MultiplyPoint3(v).z, 1.0f, 1e-6f);
  EXPECT_NEAR(w, 2.0f, 1e-5f);
  EXPECT_EQ(spot.GetLightKeyword(), Light::kKeywordSpot);

  Light& point = MakeLight(kLightKindPoint, Vector3f(0, 0, 0));
  point.SetRange(4);
  point.ComputeLightMatrix(Matrix4x4f::kIdentity, m);
  EXPECT_NEAR(m.MultiplyPoint3(Vector3f(4, 0, 0)).x, 1.0f, 1e-6f);
  EXPECT_EQ(point.GetLightKeyword(), Light::kKeywordPoint);
  EXPECT_EQ(point.GetCookieKind(), Light::kCookiePoint);

  Light& sun = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0));
  EXPECT_EQ(sun.GetCookieKind(), Light::kCookieNone);
  EXPECT_EQ(sun.GetLightKeyword(), Light::kKeywordDirectional);
  Matrix4x4f untouched;
  // Filled with a recognisable scale beforehand, so a write by the call would change the 3.
  untouched.SetScale(Vector3f(3, 3, 3));
  sun.ComputeLightMatrix(Matrix4x4f::kIdentity, untouched);
  EXPECT_EQ(untouched.Get(0, 0), 3.0f) << "no cookie: nothing written";

  // Switches on keywords 0 to 4 first, so the test fails if SetLightKeyword only enables its own
  // and leaves the others on.
  for (int k = 0; k < 5; ++k) ShaderLab::EnableShaderKeyword(k);
  point.SetLightKeyword();
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(ShaderLab::IsShaderKeywordEnabled(k), k == Light::kKeywordPoint) << k;
}

// A light remembers its last light matrix: over generated changes of its type, range, spot angle
// and the world-to-light matrix, asked once or twice, it gives the matrix of a new light set up
// the same way.
TEST_F(LightingTest, RememberedLightMatrixFollowsEveryChange) {
  // The long-lived light is compared with a fresh one at every step. The fresh light has never
  // been asked for a matrix, so it cannot return an outdated one. The fixed seed makes a failing
  // step repeatable.
  Light& light = MakeLight(kLightKindPoint, Vector3f(0, 0, 0));
  std::mt19937 random(3);
  // Steps through thousandths of the interval and never reaches high: uniform(0.5, 20) ends at
  // 19.9805.
  auto uniform = [&](float low, float high) {
    return low + (high - low) * static_cast<float>(random() % 1000) / 1000.0f;
  };
  Matrix4x4f worldToLight = Matrix4x4f::kIdentity;
  for (int step = 0; step < 60; ++step) {
    switch (random() % 4) {
      case 0:
        // Directional is left out, since without a cookie such a light writes no matrix to
        // compare. The draw may also pick the current type, which covers a setter call that
        // changes nothing.
        light.SetType(random() % 2 == 0 ? kLightKindSpot : kLightKindPoint);
        break;
      case 1:
        light.SetRange(uniform(0.5f, 20.0f));
        break;
      case 2:
        light.SetSpotAngle(uniform(5.0f, 170.0f));
        break;
      default:
        worldToLight.SetTranslate(Vector3f(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)));
        break;
    }
    Light& fresh = MakeLight(light.GetType(), Vector3f(0, 0, 0));
    fresh.SetRange(light.GetRange());
    fresh.SetSpotAngle(light.GetSpotAngle());
    Matrix4x4f want;
    fresh.ComputeLightMatrix(worldToLight, want);
    // The first ask must notice what this step changed; the second, with nothing changed, must
    // give the same matrix again. Entries are compared exactly, as both lights should run the same
    // arithmetic.
    for (int ask = 0; ask < 2; ++ask) {
      Matrix4x4f got;
      light.ComputeLightMatrix(worldToLight, got);
      for (int i = 0; i < 16; ++i) ASSERT_EQ(got[i], want[i]) << "step " << step << " entry " << i;
    }
  }
}

// Follows one choice through a chain of changes, so each step depends on the lights and settings
// left by the one before. Equal brightness does not displace the current main light.
TEST_F(LightingTest, MainLightIsTheBrightestDirectional) {
  Light& first = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 1.0f);
  EXPECT_EQ(lights->GetMainLight(), &first);
  Light& dimmer = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 0.5f);
  Light& tie = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 1.0f);
  MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 100.0f);
  EXPECT_EQ(lights->GetMainLight(), &first) << "dimmer, equal and point lights leave it";
  EXPECT_FLOAT_EQ(lights->GetMainLightBrightness(), 1.0f);

  dimmer.SetShadowType(1);
  // With shadows the dimmer light counts 0.5 × 16 = 8 against 1.
  dimmer.SetColor(ColorRGBAf(1, 1, 1, 1));  // a script colour change re-evaluates it
  EXPECT_EQ(lights->GetMainLight(), &dimmer) << "shadows count sixteen-fold";

  // Now it counts 0.01 × 16 = 0.16, so the two lights of brightness 1 lead again and the earlier
  // one wins.
  dimmer.SetIntensity(0.01f);
  EXPECT_EQ(lights->GetMainLight(), &first) << "the earliest of the brightest takes over";
  // Excluding the tie before the destruction leaves only the light at 0.16, which must win over a
  // brighter light marked not important. The reference to the destroyed light must not be used
  // after this.
  tie.SetRenderMode(kLightRenderNotImportant);
  DestroyLight(first);
  EXPECT_EQ(lights->GetMainLight(), &dimmer) << "not-important lights never become main";
}

TEST_F(LightingTest, RemovedAndDisabledLightsLeaveTheList) {
  Light& a = MakeLight(kLightKindPoint, Vector3f(0, 0, 0));
  Light& b = MakeLight(kLightKindPoint, Vector3f(0, 0, 0));
  EXPECT_EQ(lights->GetLights().size(), 2u);
  a.SetEnabled(false);
  EXPECT_FALSE(a.IsListed());
  EXPECT_EQ(lights->GetLights().size(), 1u);
  a.SetEnabled(true);
  // The other light stayed listed meanwhile, so the order is now b, a. Code that relies on list
  // order sees a re-enabled light as the newest.
  EXPECT_EQ(&*lights->GetLights().back(), &a) << "re-enabled lights join at the end";
  DestroyLight(b);
  EXPECT_EQ(lights->GetLights().size(), 1u);
}

}  // namespace
