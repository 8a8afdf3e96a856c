// The per-camera light culling and the per-object light choice: pixel, vertex and
// spherical-harmonic lights with their fades, render modes, lightmapped objects and the
// vertex-lit list.
#include <cmath>
#include <vector>

#include "LightingTestKit.h"
#include "gfx/GraphicsCaps.h"
#include "lighting/LightCullParameters.h"

namespace {

// Each test makes its lights first, then calls BeginLightCulling to gather them, then asks for an
// object's choice. EndLightCulling empties the gathered list, so choices belong between the two.
class LightChoiceTest : public LightingTest {
 protected:
  // Planes that hold the box [-extent, extent]³ (the whole scene unless narrowed).
  LightCullParameters Parameters(float extent = 1e6f) {
    LightCullParameters p;
    p.eyePosition = Vector3f(0, 0, -extent);
    p.viewDirection = Vector3f(0, 0, 1);
    const Vector3f normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                 {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
      // The normals point inwards, and a point is inside where its dot product with the normal
      // plus d is not negative: with extent 5, the first plane keeps x >= -5.
      p.cullingPlanes[i].normal = normals[i];
      p.cullingPlanes[i].d = extent;
    }
    p.farClip = 2 * extent;
    return p;
  }
  // The result is a block inside out, found at the returned offset, with the light pointers kept
  // in the same block. The next call clears out, so finish with one result before asking for
  // another.
  const ObjectForwardLights& Choose(const VisibleNode& node, int pixelLights,
                                    bool lightmapped = false, bool vertexLitOnly = false,
                                    bool noAddPass = false) {
    out.clear();
    const size_t at =
        lights->FindForwardLightsForObject(node, lightmapped, false, vertexLitOnly, pixelLights,
                                           noAddPass, ColorRGBAf(0, 0, 0, 1), out, scratch);
    EXPECT_EQ(scratch.size(), 0u) << "scratch space is given back";
    return *reinterpret_cast<const ObjectForwardLights*>(out.data() + at);
  }
  static std::vector<Light*> Add(const ObjectForwardLights& b) {
    return std::vector<Light*>(b.GetLights(), b.GetLights() + b.addLightCount);
  }
  static std::vector<Light*> Vertex(const ObjectForwardLights& b) {
    return std::vector<Light*>(b.GetVertexLights(), b.GetVertexLights() + b.vertexLightCount);
  }
  // The 27 values are nine coefficients of three channels each, the channels side by side. The
  // first three are the constant terms, where the ambient colour goes, so the check starts at 3.
  static bool ShIsZeroBeyondAmbient(const ObjectForwardLights& b) {
    for (int i = 3; i < 27; ++i)
      if (b.sh[i] != 0.0f) return false;
    return true;
  }
  LightBuffer out, scratch;
};

TEST_F(LightChoiceTest, CutOffPixelLightFadesIntoTheVertexLights) {
  Light& l5 = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 5);
  Light& l4 = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 4);
  Light& l3 = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 3);
  Light& l2 = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 2);
  lights->BeginLightCulling(Parameters());
  // All four lights sit at the object, so intensity alone orders them. The two pixel slots take 5
  // and 4.
  const ObjectForwardLights& b = Choose(MakeNode(Vector3f(0, 0, 0)), 2);
  EXPECT_EQ(b.mainLight, nullptr);
  EXPECT_EQ(Add(b), (std::vector<Light*>{&l5, &l4}));
  EXPECT_EQ(Vertex(b), (std::vector<Light*>{&l4, &l3, &l2})) << "the cut-off light doubles";
  // The fade weighs the last pixel light against its neighbours in the order, 5 before and 3
  // after: 1 / 2.001, about 0.5.
  EXPECT_FLOAT_EQ(b.lastAddLightBlend, (4.0f - 3.0f) / (5.0f - 3.0f + 0.001f));
  EXPECT_EQ(b.lastVertexLightBlend, 1.0f);
  EXPECT_TRUE(ShIsZeroBeyondAmbient(b));
  lights->EndLightCulling();
  EXPECT_TRUE(lights->GetVisibleLights().empty());
}

TEST_F(LightChoiceTest, RenderModesOverrideThePixelLightCount) {
  Light& dim = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 0.1f);
  dim.SetRenderMode(kLightRenderImportant);
  Light& dimmer = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 0.05f);
  dimmer.SetRenderMode(kLightRenderImportant);
  Light& bright = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 5);
  Light& never = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 9);
  never.SetRenderMode(kLightRenderNotImportant);
  lights->BeginLightCulling(Parameters());
  // One slot is allowed, yet both important lights are drawn per pixel although they are the
  // dimmest. The brightest light comes last because its mode ranks below the automatic one.
  const ObjectForwardLights& b = Choose(MakeNode(Vector3f(0, 0, 0)), 1);
  EXPECT_EQ(Add(b), (std::vector<Light*>{&dim, &dimmer})) << "important lights beyond the count";
  EXPECT_EQ(Vertex(b), (std::vector<Light*>{&bright, &never}));
  EXPECT_EQ(b.lastAddLightBlend, 1.0f) << "no fade across the importance gap";

  const ObjectForwardLights& none = Choose(MakeNode(Vector3f(0, 0, 0)), 1, false, false, true);
  EXPECT_EQ(none.addLightCount, 0) << "a shader without additional passes";
  EXPECT_EQ(Vertex(none), (std::vector<Light*>{&dim, &dimmer, &bright, &never}));
}

TEST_F(LightChoiceTest, OverflowGoesToSphericalHarmonics) {
  std::vector<Light*> points;
  for (int i = 0; i < 5; ++i)
    points.push_back(&MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 10.0f - static_cast<float>(i)));
  Light& main = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 1.0f);
  Light& second = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 0.5f);
  second.SetRenderMode(kLightRenderNotImportant);
  lights->BeginLightCulling(Parameters());
  // No pixel lights are allowed, and the directional light still becomes the main light. Four
  // points fill the vertex slots, which leaves the point of intensity 6 and the second directional
  // light over.
  const ObjectForwardLights& b = Choose(MakeNode(Vector3f(0, 0, 0)), 0);
  EXPECT_EQ(b.mainLight, &main);
  EXPECT_EQ(b.addLightCount, 0);
  EXPECT_EQ(Vertex(b), (std::vector<Light*>{points[0], points[1], points[2], points[3]}));
  EXPECT_FALSE(ShIsZeroBeyondAmbient(b)) << "the fifth point and the second directional";
  // The second directional light shines along +Z: its band-1 z term is negative.
  EXPECT_LT(b.sh[2 * 3], 0.0f);
}

TEST_F(LightChoiceTest, LightmappedObjectsTakeNoVertexOrHarmonicLights) {
  Light& sun = MakeLight(kLightKindDirectional, Vector3f(0, 0, 0), 1.0f);
  Light& point = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 3);
  Light& baked = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 4);
  baked.SetActuallyLightmapped(true);  // automatic: baked, lit in real time only off lightmaps
  lights->BeginLightCulling(Parameters());
  // The baked light is the brightest but takes neither of the two slots, since this object is
  // lightmapped.
  const ObjectForwardLights& b = Choose(MakeNode(Vector3f(0, 0, 0)), 2, true);
  EXPECT_EQ(b.mainLight, &sun);
  EXPECT_EQ(Add(b), (std::vector<Light*>{&point, &sun}))
      << "the realtime main light also draws as a pixel light";
  EXPECT_EQ(b.vertexLightCount, 0);
  EXPECT_TRUE(ShIsZeroBeyondAmbient(b));
}

TEST_F(LightChoiceTest, CullingDropsLightsThatCannotReachTheObjectOrTheView) {
  Light& masked = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 3);
  masked.SetCullingMask(0);
  Light& bakedOnly = MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 3);
  bakedOnly.SetActuallyLightmapped(true);
  bakedOnly.SetLightmappingMode(kLightmapBakedOnly);
  MakeLight(kLightKindArea, Vector3f(0, 0, 0), 3);
  MakeLight(kLightKindPoint, Vector3f(0, 0, 50), 3);  // range 10: reaches neither
  // With range 10 it reaches from x 10 to 30: it touches the object at x 11 but not the view,
  // which ends at x 5.
  Light& outside = MakeLight(kLightKindPoint, Vector3f(20, 0, 0), 2);
  Light& inside = MakeLight(kLightKindPoint, Vector3f(4, 0, 0), 1);
  lights->BeginLightCulling(Parameters(5));  // the view holds [-5, 5]³
  // Being out of view only marks a light as invisible, so the two lights beyond the planes are
  // still counted here.
  EXPECT_EQ(lights->GetVisibleLights().size(), 3u) << "masked, baked-only and area lights go";
  const VisibleNode node = MakeNode(Vector3f(11, 0, 0));
  const ObjectForwardLights& free = Choose(node, 4);
  EXPECT_EQ(Add(free), (std::vector<Light*>{&inside})) << "invisible lights leave pixel slots";
  EXPECT_EQ(free.vertexLightCount, 0);
  // Vertex lights do not depend on the light's own visibility: with no pixel slots, the invisible
  // light returns and leads by intensity.
  const ObjectForwardLights& full = Choose(node, 0);
  EXPECT_EQ(Vertex(full), (std::vector<Light*>{&outside, &inside}));
}

TEST_F(LightChoiceTest, SpotLightsReachOnlyWhatTheirConeHolds) {
  Light& spot = MakeLight(kLightKindSpot, Vector3f(0, 0, 0), 1);  // along +Z, 30°, range 10
  lights->BeginLightCulling(Parameters());
  ASSERT_EQ(lights->GetVisibleLights().size(), 1u);
  const AABB& bounds = lights->GetVisibleLights()[0].bounds;
  EXPECT_NEAR(bounds.GetMax().z, 10.0f, 1e-4f);
  EXPECT_NEAR(bounds.GetMin().z, 0.0f, 1e-4f);
  EXPECT_NEAR(bounds.GetMax().x, 10.0f * std::tan(15.0f * 3.14159265f / 180.0f), 1e-4f);
  EXPECT_EQ(Add(Choose(MakeNode(Vector3f(0, 0, 5)), 4)), (std::vector<Light*>{&spot}));
  // The object spans x 2.25 to 2.75 around depth 5. The box reaches to about 2.68 there, but the
  // cone's radius is only 5 * tan(15°), about 1.34.
  EXPECT_EQ(Choose(MakeNode(Vector3f(2.5f, 0, 5), 0.25f), 4).addLightCount, 0)
      << "inside the box around the cone, outside the cone";
  EXPECT_EQ(Choose(MakeNode(Vector3f(0, 0, -3)), 4).addLightCount, 0) << "behind the light";

  LightCullParameters p = Parameters();
  p.eyePosition = Vector3f(0, 0, -100);
  // The planes still hold everything, so distance alone rejects the light: the view ends at z -100
  // + 50 = -50 and the cone starts at 0.
  p.farClip = 50;
  lights->BeginLightCulling(p);
  EXPECT_FALSE(lights->GetVisibleLights()[0].visible) << "the cone starts beyond the far clip";
}

TEST_F(LightChoiceTest, VertexLitListsFollowTheDeviceLimit) {
  std::vector<Light*> all;
  for (int i = 0; i < 9; ++i)
    all.push_back(&MakeLight(kLightKindPoint, Vector3f(0, 0, 0), 9.0f - static_cast<float>(i)));
  lights->BeginLightCulling(Parameters());
  const int savedMax = gGraphicsCaps.maxLights;
  // The list holds the smaller of the device limit and 8, so nine lights give 8, 8 and 4. The
  // checks in the loop are non-fatal, which lets the test reach the line that puts the saved limit
  // back.
  for (int cap : {8, 16, 4}) {
    gGraphicsCaps.maxLights = cap;
    out.clear();
    const size_t at =
        lights->FindVertexLightsForObject(MakeNode(Vector3f(0, 0, 0)), false, out, scratch);
    const auto& list = *reinterpret_cast<const ObjectVertexLights*>(out.data() + at);
    EXPECT_EQ(list.count, cap == 4 ? 4 : 8) << cap;
    EXPECT_EQ(list.GetLights()[0], all[0]);
    // A vertex-lit-only object takes up to this same limit instead of four vertex lights, and the
    // lights left over are dropped rather than added to the harmonics.
    const ObjectForwardLights& b = Choose(MakeNode(Vector3f(0, 0, 0)), 0, false, true);
    EXPECT_EQ(b.vertexLightCount, cap == 4 ? 4 : 8);
    EXPECT_TRUE(ShIsZeroBeyondAmbient(b));
  }
  gGraphicsCaps.maxLights = savedMax;
}

TEST_F(LightChoiceTest, LightFadeRules) {
  const LightCandidate c[] = {
      {nullptr, 5, true}, {nullptr, 4, true}, {nullptr, 3, true}, {nullptr, -998, true}};
  // A negative result means no fade. The first light has no neighbour before it and the last has
  // none after it.
  EXPECT_LT(LightManager::ComputeLightFade(c, 4, 0), 0.0f);
  EXPECT_LT(LightManager::ComputeLightFade(c, 4, 3), 0.0f);
  EXPECT_FLOAT_EQ(LightManager::ComputeLightFade(c, 4, 1), 1.0f / 2.001f);
  // Going from 3 to -998 is a step between importance classes and not one of brightness, so no
  // fade is made across it.
  EXPECT_LT(LightManager::ComputeLightFade(c, 4, 2), 0.0f) << "a 1000 gap";
}

}  // namespace
