// The particle system renderer: its defaults, sheet frames, quad writers, sorting, mesh batches
// and draws read back from the device. The namespace before repeats the quad writer as it was
// when it read the draw's parameters for every particle, on purpose: the writer that reads them
// once must write the same quads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "../gfx/DeviceTestContext.h"
#include "../gfx/TestProgramGLES20.h"
#include "ParticleTestKit.h"
#include "gfx/ChannelBindings.h"
#include "jobs/JobScheduler.h"
#include "math/Quaternionf.h"
#include "mesh/Mesh.h"
#include "particles/ParticleSystemParticles.h"

namespace {

// Input layout of the draws that are read back: position and colour, so the expected pixels are
// plain vertex colours with no texture coordinates bound.
ChannelBindings PositionAndColor() {
  ChannelBindings b;
  b.Bind(kShaderChannelVertex, kVertexCompVertex);
  b.Bind(kShaderChannelColor, kVertexCompColor);
  return b;
}

// n particles at the given positions with size, colour and rotation 0.
void Fill(ParticleSystem& s, const std::vector<Vector3f>& positions, ColorRGBA32 color,
          float size) {
  ParticleSystemParticles& ps = s.GetParticleStorage();
  // The loop below writes by index, so the arrays must have their length first. The optional axis
  // and emit arrays are left alone.
  ps.array_resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    ps.position[i] = positions[i];
    // Without velocity a stretched quad has no length; tests that need a trail set a velocity
    // afterwards.
    ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.rotation[i] = ps.rotationalSpeed[i] = 0.0f;
    ps.size[i] = size;
    ps.color[i] = color;
    ps.randomValue[i] = 0.5f;
    ps.lifetime[i] = ps.startLifetime[i] = 1.0f;
  }
}

// With identity matrices, particle positions are view positions as well. The orthographic size
// limit is 100 · 1 = 100, far above the sizes used with it, so quads keep their own size unless a
// test changes these values.
ParticleDrawParams OrthoParams(int mode) {
  ParticleDrawParams p;
  p.view.SetIdentity();
  p.particleToWorld.SetIdentity();
  p.renderMode = mode;
  p.orthographic = true;
  p.farPlaneWidth = 100.0f;
  p.maxParticleSize = 1.0f;
  return p;
}

// Writes the whole storage as one range with the particles' own colours and sizes. Four vertices
// per particle, so particle i starts at vertex 4 · i; null frames stand for frame value 0.
std::vector<ParticleVertex> Write(const ParticleDrawParams& p, ParticleSystem& s,
                                  const float* frames = nullptr) {
  const ParticleSystemParticles& ps = s.GetParticleStorage();
  std::vector<ParticleVertex> out(ps.array_size() * 4);
  WriteParticleQuads(p, ps, ps.color.data(), ps.size.data(), frames, 0, ps.array_size(),
                     out.data());
  return out;
}

TEST_F(ParticleTest, RendererDefaultsAndMaxSizeConsistency) {
  ParticleObject& o = Make(true);
  ParticleSystemRenderer& r = *o.renderer;
  EXPECT_EQ(r.GetRenderMode(), kParticleRenderBillboard);
  EXPECT_FLOAT_EQ(r.GetMaxParticleSize(), 0.5f);
  EXPECT_FALSE(r.GetVisible()) << "invisible until a system reports bounds";
  // The negative value is expected to be raised to 0 once CheckConsistency has run; the test makes
  // no claim about the value in between.
  r.SetMaxParticleSize(-3.0f);
  r.CheckConsistency();
  EXPECT_FLOAT_EQ(r.GetMaxParticleSize(), 0.0f);
}

TEST_F(ParticleTest, TextureSheetFramesStayOnTheSheet) {
  ParticleObject& o = Make();
  Fill(*o.system, {Vector3f(0, 0, 0)}, ColorRGBA32(255, 255, 255, 255), 1.0f);
  ParticleDrawParams p = OrthoParams(kParticleRenderBillboard);
  // Sixteen tiles, each 0.25 wide and high in texture space.
  p.tilesX = p.tilesY = 4;
  struct Case {
    float frame;
    float u, v, u2, v2, blend;
  };
  // The frame value is scaled by the tile count: 0.97 · 16 = 15.52 is tile 15 with blend 0.52, in
  // column 3 of row 3, so u = 0.75 and v = 1 − 0.25 − 0.75 = 0. A value of 1 gives 16, past the
  // last tile, and is held on 15 with blend 0.
  const Case cases[] = {
      {0.0f, 0.0f, 0.75f, 0.25f, 0.75f, 0.0f},   // frame 0 blending towards frame 1
      {0.97f, 0.75f, 0.0f, 0.75f, 0.0f, 0.52f},  // the last tile; its successor stays on it
      {1.0f, 0.75f, 0.0f, 0.75f, 0.0f, 0.0f},    // one past the last: held on the last tile
  };
  for (const Case& c : cases) {
    const std::vector<ParticleVertex> v = Write(p, *o.system, &c.frame);
    // Corner 3 is (u, v) of frame A; the tangent holds frame B and the blend.
    EXPECT_NEAR(v[3].u, c.u, 1e-5f) << c.frame;
    EXPECT_NEAR(v[3].v, c.v, 1e-5f) << c.frame;
    EXPECT_NEAR(v[3].tangent[0], c.u2, 1e-5f) << c.frame;
    EXPECT_NEAR(v[3].tangent[1], c.v2, 1e-5f) << c.frame;
    EXPECT_NEAR(v[3].tangent[2], c.blend, 1e-4f) << c.frame;
    // v grows upwards while tiles are counted from the top row down, so the upper corners have the
    // larger v.
    EXPECT_NEAR(v[0].v, c.v + 0.25f, 1e-5f) << "corner 0 is the top left";
  }
  // Without the UV module a quad covers the whole texture.
  ParticleDrawParams whole = OrthoParams(kParticleRenderBillboard);
  // One tile and no frames: u runs from 0 to 1 left to right, v from 1 at the top to 0 at the
  // bottom.
  const std::vector<ParticleVertex> v = Write(whole, *o.system);
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);
  EXPECT_FLOAT_EQ(v[0].v, 1.0f);
  EXPECT_FLOAT_EQ(v[2].u, 1.0f);
  EXPECT_FLOAT_EQ(v[2].v, 0.0f);
}

TEST_F(ParticleTest, QuadWritersPlaceCornersAndCollapseDegenerateQuads) {
  ParticleObject& o = Make();
  Fill(*o.system, {Vector3f(1, 2, -5)}, ColorRGBA32(1, 2, 3, 4), 2.0f);
  // Billboard: ±h around the view position, normal +z, the particle colour.
  std::vector<ParticleVertex> v = Write(OrthoParams(kParticleRenderBillboard), *o.system);
  // Size 2 gives a half size of 1, so corner 0 is one left and one up from (1, 2) and corner 2 is
  // diagonally opposite.
  EXPECT_EQ(v[0].position, Vector3f(0, 3, -5));
  EXPECT_EQ(v[2].position, Vector3f(2, 1, -5));
  EXPECT_EQ(v[1].normal, Vector3f(0, 0, 1));
  EXPECT_EQ(v[1].color, ColorRGBA32(1, 2, 3, 4));

  // Perspective limit: at depth −5 with a far plane 10 wide at 10, at most 5 · max size.
  ParticleDrawParams perspective = OrthoParams(kParticleRenderBillboard);
  perspective.orthographic = false;
  perspective.farPlaneWidth = 10.0f;
  perspective.farClip = 10.0f;
  perspective.maxParticleSize = 0.1f;
  v = Write(perspective, *o.system);
  // The limit is 10 · 0.1 / 10 · 5 = 0.5, below the size of 2, and therefore becomes the full
  // width of the quad.
  EXPECT_NEAR(v[2].position.x - v[0].position.x, 0.5f, 1e-5f);

  // Stretched without velocity: head and tail meet, a zero-length quad.
  v = Write(OrthoParams(kParticleRenderStretched), *o.system);
  // Corners 0 and 3 belong to the head, 1 and 2 to the tail. A speed near zero must take a branch
  // of its own, because the length term divides by the speed.
  EXPECT_EQ(v[0].position, v[1].position);
  EXPECT_EQ(v[2].position, v[3].position);

  // Stretched along +x at speed 1 with length scale 2: the tail is 2 · size behind.
  o.system->GetParticleStorage().velocity[0] = Vector3f(1, 0, 0);
  v = Write(OrthoParams(kParticleRenderStretched), *o.system);
  // Corners 0 and 1 share one sideways offset, so their difference is the bare trail: 2 · 2 / 1 =
  // 4 times the velocity (1, 0, 0).
  EXPECT_NEAR(v[0].position.x - v[1].position.x, 4.0f, 1e-4f);

  // Horizontal quads lie in the world x-z plane.
  v = Write(OrthoParams(kParticleRenderHorizontal), *o.system);
  // Both axes of a horizontal quad have y = 0, so its corners keep the particle's height of 2.
  for (const ParticleVertex& c : v) EXPECT_FLOAT_EQ(c.position.y, 2.0f);

  // Vertical quads with the view looking straight down the y axis collapse to a line.
  ParticleDrawParams down = OrthoParams(kParticleRenderVertical);
  // Through this view the world z axis becomes parallel to y, and the cross product with y that
  // gives the quad its side direction vanishes. At rotation 0, corners 0 and 2 differ along that
  // side alone, so they must fall together instead of turning into NaN.
  down.view.SetTRInverse(Vector3f(0, 10, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f));
  v = Write(down, *o.system);
  EXPECT_NEAR(v[0].position.x, v[2].position.x, 1e-4f);
  EXPECT_NEAR(v[0].position.y, v[2].position.y, 1e-4f);
}

TEST_F(ParticleTest, SortingOrdersByDepthOrLifetime) {
  ParticleObject& o = Make();
  Fill(*o.system, {Vector3f(0, 0, -1), Vector3f(0, 0, -9), Vector3f(0, 0, -4)},
       ColorRGBA32(255, 255, 255, 255), 1.0f);
  ParticleSystemParticles& ps = o.system->GetParticleStorage();
  // These are remaining lifetimes: the smallest belongs to the particle that counts as oldest.
  ps.lifetime[0] = 0.3f;
  ps.lifetime[1] = 0.1f;
  ps.lifetime[2] = 0.2f;
  Matrix4x4f view;
  view.SetIdentity();
  // The view looks down −z, so ascending view depth gives −9, −4, −1, which draws far particles
  // before near ones.
  ParticleSystemRenderer::SortParticles(view, ps, kParticleSortByDistance);
  EXPECT_EQ(ps.position[0].z, -9.0f) << "farthest first";
  EXPECT_EQ(ps.position[2].z, -1.0f);
  ParticleSystemRenderer::SortParticles(view, ps, kParticleSortOldestFirst);
  EXPECT_FLOAT_EQ(ps.lifetime[0], 0.1f);
  EXPECT_FLOAT_EQ(ps.lifetime[2], 0.3f);
  // The largest remaining lifetime, 0.3, was given to the particle at z = −1, so finding both in
  // slot 0 shows that the arrays moved together.
  ParticleSystemRenderer::SortParticles(view, ps, kParticleSortYoungestFirst);
  EXPECT_FLOAT_EQ(ps.lifetime[0], 0.3f);
  EXPECT_EQ(ps.position[0].z, -1.0f) << "the whole particle moves";
}

// The sort as first written: (key, index) pairs through std::sort, the order applied by swapping
// whole particles along its cycles.
void SortBySwappingParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int mode) {
  // Reference for SortParticles: it builds an integer key per particle, sorts the keys, and then
  // permutes the storage in place.
  const size_t n = ps.array_size();
  std::vector<std::pair<int32_t, uint32_t>> keys(n);
  // The third row turns a position into view depth. The translation is left out, since it would
  // shift every depth by the same amount.
  const Vector3f row(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
  for (size_t i = 0; i < n; ++i) {
    const float v = mode == kParticleSortByDistance      ? Dot(row, ps.position[i])
                    : mode == kParticleSortYoungestFirst ? -ps.lifetime[i]
                                                         : ps.lifetime[i];
    // Keys are steps of 1/40000, so values 0.001 apart differ by about 40, while values closer
    // than one step can share a key.
    const float k = v * 40000.0f;
    // The negated comparison also catches NaN, which gets the smallest key and sorts first.
    // INT32_MAX rounds up to 2^31 as a float, so the upper test needs >=: casting 2^31 itself
    // would overflow. A lifetime of 1e30 ends at INT32_MAX, or at INT32_MIN when negated.
    const int32_t key = !(k > static_cast<float>(INT32_MIN)) ? INT32_MIN
                        : k >= static_cast<float>(INT32_MAX) ? INT32_MAX
                                                             : static_cast<int32_t>(k);
    keys[i] = {key, static_cast<uint32_t>(i)};
  }
  // The comparison must look at the key alone. Comparing whole pairs would settle ties by index
  // and give a different order from the one std::sort leaves among equal keys.
  std::sort(keys.begin(), keys.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> destination(n);
  // Inverts the sorted list: keys[j].second is the old slot of the particle that goes to j,
  // destination[old] is its new slot.
  for (size_t j = 0; j < n; ++j) destination[keys[j].second] = static_cast<uint32_t>(j);
  for (size_t i = 0; i < n; ++i) {
    // Each swap brings the particle in slot i to its final slot j, so the loop ends. With z of −1,
    // −9, −4 the sorted old slots are 1, 2, 0 and destination is {2, 0, 1}: swapping 0 with 2
    // gives {1, 0, 2}, swapping 0 with 1 gives {0, 1, 2}.
    while (destination[i] != i) {
      const uint32_t j = destination[i];
      ps.Swap(i, j);
      // The destination travels with its particle; without this the loop would keep following
      // stale slots.
      std::swap(destination[i], destination[j]);
    }
  }
}

// Storages with many equal keys (whose order only the unstable sort decides), NaN and huge
// values, with and without the optional arrays, sorted in every mode: every array comes out
// byte for byte as the particle-swapping sort leaves it.
TEST_F(ParticleTest, SortingMatchesSwappingWholeParticlesOnGeneratedStorages) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 random(5);
  Matrix4x4f view;
  view.SetTRInverse(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
  for (int round = 0; round < 24; ++round) {
    // Rounds 0 to 3 have exactly 0 to 3 particles, the empty storage among them; later rounds have
    // 17 to 3016.
    const size_t n = round < 4 ? size_t(round) : 17 + random() % 3000;
    // Odd rounds draw from at most 8 different values, which forces long runs of equal keys; even
    // rounds may use up to 100000.
    const int distinct = 1 + int(random() % (round % 2 ? 8 : 100000));
    const uint32_t seed = random();
    auto fill = [&](ParticleSystemParticles& ps) {
      // A new generator from the same seed for each call, so a and b start out identical.
      std::mt19937 values(seed);
      // The flags come before the resize because the loop writes the optional arrays by index.
      // Round 9 has both arrays, round 2 has neither.
      ps.usesAxisOfRotation = round % 3 == 0;
      ps.usesEmitAccumulator = round % 4 == 1;
      ps.array_resize(n);
      for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(values() % distinct) * 0.001f;
        // Arrays that carry the index i tell apart particles with equal keys, so a wrong order
        // among ties shows up in the comparison.
        ps.position[i] = Vector3f(float(i), f, -f);
        ps.velocity[i] = Vector3f(f, float(i), 1);
        ps.animatedVelocity[i] = Vector3f(2, f, float(i));
        if (ps.usesAxisOfRotation) ps.axisOfRotation[i] = Vector3f(0, float(i), 1);
        ps.rotation[i] = float(i);
        ps.rotationalSpeed[i] = -float(i);
        ps.size[i] = f;
        ps.color[i] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 3, 4);
        ps.randomValue[i] = float(i) * 0.5f;
        // About one particle in fifty gets NaN or 1e30, to reach both clamped ends of the key.
        ps.lifetime[i] = values() % 50 == 0 ? (values() % 2 ? NAN : 1e30f) : f;
        ps.startLifetime[i] = float(i);
        if (ps.usesEmitAccumulator) ps.emitAccumulator[i] = float(i) + 0.25f;
      }
    };
    ParticleSystemParticles a, b;
    fill(a);
    fill(b);
    for (int mode :
         {kParticleSortByDistance, kParticleSortOldestFirst, kParticleSortYoungestFirst}) {
      // The modes run one after another on the same storages, so the second and third sort start
      // from the order the previous one left.
      ParticleSystemRenderer::SortParticles(view, a, mode);
      SortBySwappingParticles(view, b, mode);
      // Bytes are compared because NaN is unequal to itself: with == two correct results would
      // look different.
      auto same = [n](const auto& x, const auto& y) {
        // An empty storage has no memory to compare.
        return n == 0 || std::memcmp(x.data(), y.data(), n * sizeof(x[0])) == 0;
      };
      ASSERT_TRUE(same(a.position, b.position) && same(a.velocity, b.velocity) &&
                  same(a.animatedVelocity, b.animatedVelocity) && same(a.rotation, b.rotation) &&
                  same(a.rotationalSpeed, b.rotationalSpeed) && same(a.size, b.size) &&
                  same(a.color, b.color) && same(a.randomValue, b.randomValue) &&
                  same(a.lifetime, b.lifetime) && same(a.startLifetime, b.startLifetime))
          << "round " << round << " mode " << mode;
      if (a.usesAxisOfRotation) ASSERT_TRUE(same(a.axisOfRotation, b.axisOfRotation));
      if (a.usesEmitAccumulator) ASSERT_TRUE(same(a.emitAccumulator, b.emitAccumulator));
    }
  }
}

TEST_F(ParticleTest, MeshBatchesAndCachedMeshes) {
  struct Case {
    int v, i, batch;
  };
  // Zero means that no batch is possible: there are no vertices or no indices, or a single copy
  // already has too many of either.
  const Case cases[] = {{24, 36, 887}, {0, 36, 0}, {24, 0, 0}, {40000, 36, 0}, {4, 20000, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ParticleSystemRenderer::GetMeshBatchSize(c.v, c.i), c.batch) << c.v << " " << c.i;

  ParticleObject& o = Make(true);
  Mesh* mesh = NewObject<Mesh>();
  mesh->Reset();
  const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                               Vector3f(1, 1, 0)};
  mesh->SetVertices(vertices, 4);
  const UInt16 strip[] = {0, 1, 2, 3};
  // Four strip indices describe two triangles, which the renderer is expected to cache as 2 · 3 =
  // 6 list indices.
  mesh->SetIndexData(strip, 4, 0, 2, true, false);
  o.renderer->SetMesh(mesh);
  ASSERT_EQ(o.renderer->GetCachedMesh(), mesh);
  EXPECT_EQ(o.renderer->GetCachedIndices().size(), 6u) << "the strip as a list";
  // The mesh is changed after the renderer cached it, so the cache is refreshed explicitly before
  // it is looked at again.
  mesh->SetSubMeshCount(2);
  o.renderer->UpdateCachedMesh();
  EXPECT_EQ(o.renderer->GetCachedMesh(), nullptr) << "two submeshes draw nothing";
  // The mesh was created here and not by the kit, so it is destroyed here, after the cached
  // pointer has become null.
  DestroyObjectNow(mesh);
}

TEST_F(ParticleTest, RendererWalksOfALoopingFamilyTerminate) {
  ParticleObject& root = Make(true);
  ParticleObject& a = Make();
  ParticleObject& b = Make();
  // The links form two loops, a → b → a and root → a → b → root. A walk that followed them without
  // noticing repeats would never return.
  root.system->GetSubModule().subEmitters[kSubEmitterBirth] = a.system;
  a.system->GetSubModule().subEmitters[kSubEmitterDeath] = b.system;
  b.system->GetSubModule().subEmitters[kSubEmitterDeath] = a.system;
  b.system->GetSubModule().subEmitters[kSubEmitterCollision] = root.system;
  // The request starts at the root and has to reach a and b as well, although b links back to
  // both.
  ParticleSystemRenderer::RequireAxisOfRotation(*root.system, true);
  EXPECT_TRUE(root.system->GetParticleStorage().usesAxisOfRotation);
  EXPECT_TRUE(a.system->GetParticleStorage().usesAxisOfRotation);
  EXPECT_TRUE(b.system->GetParticleStorage().usesAxisOfRotation);
}

// Pixels of the particle renderer on Mesa's OpenGL ES 2.0, through the streaming buffer.
class ParticleReadbackTest : public DeviceTestContext {
 protected:
  // The particle objects go first, while the device they drew with still exists.
  void TearDown() override {
    kit.TearDownObjects();
    DeviceTestContext::TearDown();
  }
  // A second fixture held as a member, because the test class already derives from the device
  // context. The test framework does not run it, so its clean-up has to be called by hand.
  struct Kit : ParticleTest {
    // TestBody is pure virtual in the framework's base class; without a body here Kit could not be
    // instantiated.
    void TestBody() override {}
    void TearDownObjects() { TearDown(); }
    using ParticleTest::Make;
  } kit;
};

TEST_F(ParticleReadbackTest, QuadsLandWhereTheWritersPutThem) {
  TestProgramGLES20 program;
  ASSERT_TRUE(program.linked());
  ParticleObject& o = kit.Make(true);
  Fill(*o.system, {Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, -0.5f, 0)}, ColorRGBA32(0, 255, 0, 255),
       0.5f);
  // Fill gives one colour to the whole storage, so the second particle is recoloured afterwards.
  o.system->GetParticleStorage().color[1] = ColorRGBA32(255, 0, 0, 255);
  ClearTo(0, 0, 0, 1);
  // With identity matrices the quads cover 0.25 to 0.75 and −0.75 to −0.25 on both axes. The
  // centre and the quadrant of mixed sign therefore keep the clear colour.
  o.renderer->RenderParticles(OrthoParams(kParticleRenderBillboard), *o.system,
                              o.system->GetParticleStorage(), PositionAndColor());
  EXPECT_EQ(Pixel(24, 24), RGBA(0, 255, 0, 255));
  EXPECT_EQ(Pixel(8, 8), RGBA(255, 0, 0, 255));
  EXPECT_EQ(Pixel(24, 8), RGBA(0, 0, 0, 255));
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 0, 255));
}

TEST_F(ParticleReadbackTest, DistanceSortDrawsTheNearestLast) {
  TestProgramGLES20 program;
  ParticleObject& o = kit.Make(true);
  // Two overlapping quads; the nearer (z −0.2) is stored first.
  Fill(*o.system, {Vector3f(0, 0, -0.2f), Vector3f(0, 0, -0.8f)}, ColorRGBA32(0, 0, 255, 255),
       1.0f);
  o.system->GetParticleStorage().color[1] = ColorRGBA32(255, 255, 0, 255);
  ClearTo(0, 0, 0, 1);
  // RenderParticles draws in storage order, so here the farther yellow quad covers the nearer blue
  // one.
  o.renderer->RenderParticles(OrthoParams(kParticleRenderBillboard), *o.system,
                              o.system->GetParticleStorage(), PositionAndColor());
  EXPECT_EQ(Pixel(16, 16), RGBA(255, 255, 0, 255)) << "unsorted: the last stored wins";
  Matrix4x4f view;
  view.SetIdentity();
  // Sorting reorders the storage itself. The same draw call then writes yellow first and blue
  // last.
  ParticleSystemRenderer::SortParticles(view, o.system->GetParticleStorage(),
                                        kParticleSortByDistance);
  // Without a second clear, pixels of the first draw could be mistaken for the result of this one.
  ClearTo(0, 0, 0, 1);
  o.renderer->RenderParticles(OrthoParams(kParticleRenderBillboard), *o.system,
                              o.system->GetParticleStorage(), PositionAndColor());
  EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
}

TEST_F(ParticleReadbackTest, LargeDrawsSplitIntoChunksWrittenByJobs) {
  TestProgramGLES20 program;
  // The scheduler has to exist before the draw for its chunks to be written by jobs.
  CreateJobScheduler();
  ParticleObject& o = kit.Make(true);
  std::vector<Vector3f> positions(6000);
  // A grid of 60 columns and 100 rows from −0.9 to 0.9; particle 0 is the lower left corner and
  // particle 5999 the upper right.
  for (size_t i = 0; i < positions.size(); ++i)
    positions[i] = Vector3f(-0.9f + 1.8f * static_cast<float>(i % 60) / 59.0f,
                            -0.9f + 1.8f * static_cast<float>(i / 60) / 99.0f, 0);
  Fill(*o.system, positions, ColorRGBA32(255, 0, 255, 255), 0.05f);
  ClearTo(0, 0, 0, 1);
  GLCallRecorder rec;
  o.renderer->RenderParticles(OrthoParams(kParticleRenderBillboard), *o.system,
                              o.system->GetParticleStorage(), PositionAndColor());
  // Either kind of draw call counts, so the check is on the number of chunks and not on how one is
  // drawn.
  EXPECT_EQ(rec.Count("DrawElements") + rec.Count("DrawArrays"), 2) << "5333 + 667";
  // The first and the last particle both reached the screen.
  EXPECT_EQ(Pixel(1, 1), RGBA(255, 0, 255, 255));
  // Particle 5999 lies past the first 5333, so this pixel depends on the second chunk having been
  // written and drawn at the right place.
  EXPECT_EQ(Pixel(30, 30), RGBA(255, 0, 255, 255));
  DestroyJobScheduler();
}

TEST_F(ParticleReadbackTest, AnEmptySystemTakesNoChunk) {
  TestProgramGLES20 program;
  ParticleObject& o = kit.Make(true);
  GLCallRecorder rec;
  o.renderer->RenderParticles(OrthoParams(kParticleRenderBillboard), *o.system,
                              o.system->GetParticleStorage(), PositionAndColor());
  EXPECT_EQ(rec.Count("DrawElements") + rec.Count("DrawArrays"), 0);
  // A chunk taken for zero particles and never given back would still be marked as lent here.
  EXPECT_FALSE(m_Device->GetDynamicVBO().IsChunkLent());
}

// The quad writer as it was when it read the draw's parameters for every particle, kept to check
// the writer that reads them once against it.
namespace before {
// Texture rectangle of one sheet frame.
struct BeforeFrameRect {
  // The corner with the smallest u and v; the extent is the same for each tile and is added by the
  // quad writer.
  float u, v;
};

// Members are initialised in the order they are declared: tiles and the reciprocals read the
// clamped tile counts, so those must stay first. Counts below 1 become 1, which keeps the
// divisions away from zero.
struct BeforeSheet {
  int tilesX, tilesY, tiles;
  float invX, invY;

  BeforeSheet(int x, int y)
      : tilesX(std::max(x, 1)),
        tilesY(std::max(y, 1)),
        tiles(tilesX * tilesY),
        invX(1.0f / static_cast<float>(tilesX)),
        invY(1.0f / static_cast<float>(tilesY)) {}

  // A frame index past the last tile (a frame value of 1, or a random row of 1) would address
  // texels outside the sheet: it stays on the last tile.
  BeforeFrameRect Rect(int n) const {
    n = std::min(std::max(n, 0), tiles - 1);
    // On a 4 × 4 sheet, n = 6 gives row 1 and column 2, hence u = 0.5 and v = 1 − 0.25 − 0.25 =
    // 0.5.
    const int row = n / tilesX;
    const int column = n - row * tilesX;
    return BeforeFrameRect{static_cast<float>(column) * invX,
                           1.0f - invY - static_cast<float>(row) * invY};
  }
};

// Caps the size and halves it. In perspective the cap grows with the distance −viewZ, which bounds
// the size on screen; in orthographic draws it is constant. For example, width 10, maximum 0.1,
// clip 10 and z = −5 give a cap of 0.5, so size 2 returns 0.25.
float BeforeHalfSize(const ParticleDrawParams& p, float size, float viewZ) {
  const float limit = p.orthographic ? p.farPlaneWidth * p.maxParticleSize
                                     : -(p.farPlaneWidth * p.maxParticleSize / p.farClip) * viewZ;
  return (limit < size ? limit : size) * 0.5f;
}

void BeforeCorner(ParticleVertex& out, const Vector3f& position, const ColorRGBA32& color, float u,
                  float v, float u2, float v2, float blend) {
  out.position = position;
  out.normal = Vector3f(0, 0, 1);
  out.color = color;
  out.u = u;
  out.v = v;
  // The tangent carries the second frame's coordinates and the blend. Its unused last component is
  // written too, since quads are compared as raw bytes.
  out.tangent[0] = u2;
  out.tangent[1] = v2;
  out.tangent[2] = blend;
  out.tangent[3] = 0.0f;
}

void BeforeQuad(ParticleVertex* out, const Vector3f corners[4], const ColorRGBA32& color,
                const BeforeSheet& sheet, float frame) {
  // The frame value covers the sheet once from 0 to 1, so the whole part of R is the tile and the
  // fraction is the blend towards the next.
  float R = static_cast<float>(sheet.tiles) * frame;
  // The condition is negated so that NaN fails it as well. The bound is the largest float below
  // 2^32, so the cast to unsigned stays defined; a frame of −0.5 becomes tile 0 with blend 0.
  if (!(R >= 0.0f && R < 4294967040.0f)) R = 0.0f;  // NaN or past what a frame index holds
  const int a = static_cast<int>(static_cast<unsigned>(R));
  const float blend = R - std::floor(R);
  // Rect clamps both indices, so the last tile blends with itself instead of leaving the sheet.
  const BeforeFrameRect fa = sheet.Rect(a), fb = sheet.Rect(a + 1);
  const float w = sheet.invX, h = sheet.invY;
  BeforeCorner(out[0], corners[0], color, fa.u, fa.v + h, fb.u, fb.v + h, blend);
  BeforeCorner(out[1], corners[1], color, fa.u + w, fa.v + h, fb.u + w, fb.v + h, blend);
  BeforeCorner(out[2], corners[2], color, fa.u + w, fa.v, fb.u + w, fb.v, blend);
  BeforeCorner(out[3], corners[3], color, fa.u, fa.v, fb.u, fb.v, blend);
}

// Positions, velocities and rotations come from the storage, while colours and sizes are passed
// in. Each mode leaves four corners in view space and BeforeQuad adds the sheet coordinates.
void QuadsAsBefore(const ParticleDrawParams& p, const ParticleSystemParticles& ps,
                   const ColorRGBA32* colors, const float* sizes, const float* frames, size_t first,
                   size_t count, ParticleVertex* out) {
  const BeforeSheet sheet(p.tilesX, p.tilesY);
  // Applied to a point, the product goes from particle space to world space and then to view
  // space.
  Matrix4x4f viewParticle = p.view;
  viewParticle *= p.particleToWorld;
  // World axes of a horizontal quad; the vertical mode replaces them, and the other two modes do
  // not use them.
  Vector3f side(-1, 0, 0), forward(0, 0, 1);
  if (p.renderMode == kParticleRenderVertical) {
    side = NormalizeSafe(Cross(Vector3f(0, 1, 0), p.view.MultiplyVector3(Vector3f(0, 0, 1))));
    forward = Vector3f(0, 1, 0);
  }
  for (size_t k = 0; k < count; ++k, out += 4) {
    // The inputs are indexed from the start of the storage, the output from the start of the
    // range, so a chunk can be written into a buffer of its own.
    const size_t i = first + k;
    const float frame = frames ? frames[i] : 0.0f;
    const float c = std::cos(ps.rotation[i]), s = std::sin(ps.rotation[i]);
    Vector3f corners[4];
    switch (p.renderMode) {
      case kParticleRenderBillboard: {
        const Vector3f P = viewParticle.MultiplyPoint3(ps.position[i]);
        const float h = BeforeHalfSize(p, sizes[i], P.z);
        // The right and up axes turned by the rotation, clockwise for positive angles. At 90° r is
        // (0, −h) and u is (h, 0), so corner 0 moves from the top left to the top right.
        const Vector3f r = Vector3f(c, -s, 0) * h, u = Vector3f(s, c, 0) * h;
        corners[0] = P - r + u;
        corners[1] = P + r + u;
        corners[2] = P + r - u;
        corners[3] = P - r - u;
        break;
      }
      case kParticleRenderStretched: {
        const Vector3f H = viewParticle.MultiplyPoint3(ps.position[i]);
        const Vector3f world = p.particleToWorld.MultiplyPoint3(ps.position[i]);
        // The trail follows the velocity in world space less a scaled share of the camera's own,
        // so a moving camera can stretch resting particles.
        const Vector3f w =
            p.particleToWorld.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) -
            p.cameraVelocityScale * p.cameraVelocity;
        const float w2 = SqrMagnitude(w);
        // Dividing by the speed makes the length part of the trail independent of it. With size 2,
        // length scale 2, velocity scale 0.5 and speed 4, stretch is 0.5 + 4 / 4 = 1.5 and the
        // trail is 6 long. Below the threshold the tail stays on the head.
        const float stretch =
            w2 > 1e-5f ? p.velocityScale + p.lengthScale * sizes[i] / std::sqrt(w2) : 0.0f;
        const Vector3f T = p.view.MultiplyPoint3(world - stretch * w);
        const float h = BeforeHalfSize(p, sizes[i], T.z);
        // The cross product is perpendicular to the line of sight and to the trail, so its x and y
        // part widens the quad across the screen.
        const Vector3f crossed = Cross(H, H - T);
        float sx = crossed.x, sy = crossed.y;
        const float len = std::sqrt(sx * sx + sy * sy);
        // The length is zero when head and tail meet or the trail points along the line of sight.
        // The offset then stays zero and the quad collapses without a NaN.
        if (len > 0.0f) {
          sx /= len;
          sy /= len;
        }
        const Vector3f sideOffset(sx * h, sy * h, 0.0f);
        corners[0] = H + sideOffset;
        corners[1] = T + sideOffset;
        corners[2] = T - sideOffset;
        corners[3] = H - sideOffset;
        break;
      }
      default: {
        const Vector3f Q = p.particleToWorld.MultiplyPoint3(ps.position[i]);
        const float h = BeforeHalfSize(p, sizes[i], p.view.MultiplyPoint3(Q).z);
        // A and B are perpendicular half diagonals, so the corners lie h from the centre. They are
        // built in world space and pass through the view afterwards, which keeps the quad in its
        // world plane.
        const Vector3f A = (c * side + s * forward) * h;
        const Vector3f B = (c * forward - s * side) * h;
        corners[0] = p.view.MultiplyPoint3(Q + A);
        corners[1] = p.view.MultiplyPoint3(Q + B);
        corners[2] = p.view.MultiplyPoint3(Q - A);
        corners[3] = p.view.MultiplyPoint3(Q - B);
        break;
      }
    }
    BeforeQuad(out, corners, colors[i], sheet, frame);
  }
}
}  // namespace before

// Generated draws in every quad mode, perspective and orthographic, with and without sheet
// frames (out of range, negative and NaN among them), over ranges that start past the first
// particle: the quads are the writer's before, to the byte.
TEST(ParticleQuadWriter, WritesTheQuadsItWroteBeforeOverGeneratedDraws) {
  std::mt19937 random(20261220);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  // The order in which the three arguments are drawn is up to the compiler, so values may differ
  // between builds; both writers still receive the same ones.
  const auto vector = [&](float scale) {
    return Vector3f(unit(random), unit(random), unit(random)) * scale;
  };
  const auto transform = [&] {
    Matrix4x4f m;
    m.SetTRS(vector(10.0f), AxisAngleToQuaternion(NormalizeSafe(vector(1.0f)), 3.0f * unit(random)),
             Vector3f(1.0f, 1.0f, 1.0f) + vector(0.5f));
    return m;
  };
  const float kFrameEdges[] = {0.0f, 1.0f, -0.5f, 7.0f, std::nanf("")};
  for (int draw = 0; draw < 48; ++draw) {
    ParticleDrawParams p;
    p.view = transform();
    p.particleToWorld = draw % 3 == 0 ? Matrix4x4f() : transform();
    p.cameraVelocity = vector(3.0f);
    p.renderMode = draw % 4;  // billboard, stretched, horizontal, vertical
    p.tilesX = draw % 5;      // 0 is one tile
    p.tilesY = 1 + draw % 3;
    p.maxParticleSize = 0.1f + 0.5f * (unit(random) + 1.0f);
    p.cameraVelocityScale = unit(random);
    p.lengthScale = 2.0f + unit(random);
    p.velocityScale = unit(random);
    p.farPlaneWidth = 20.0f + 10.0f * unit(random);
    p.farClip = 50.0f + 40.0f * unit(random);
    p.orthographic = draw % 7 == 0;
    // Between 1 and 236 particles.
    const size_t n = 1 + static_cast<size_t>(draw) * 5;
    ParticleSystemParticles ps;
    ps.array_resize(n);
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> sizes(n), frames(n);
    for (size_t i = 0; i < n; ++i) {
      ps.position[i] = vector(20.0f);
      // Every fifth particle rests by itself, though the animated velocity added to it can still
      // give it a trail.
      ps.velocity[i] = i % 5 == 0 ? Vector3f(0, 0, 0) : vector(4.0f);
      ps.animatedVelocity[i] = vector(1.0f);
      ps.rotation[i] = 7.0f * unit(random);
      colors[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(3 * i),
                              static_cast<uint8_t>(7 * i), 255);
      sizes[i] = 0.5f + unit(random);
      // Every sixth particle takes an edge value: particle 5 gets 0, 11 gets 1, 17 gets −0.5, 23
      // gets 7 and 29 gets NaN.
      frames[i] = i % 6 == 5 ? kFrameEdges[i % 5] : 0.5f * (unit(random) + 1.0f);
    }
    // Starting a quarter of the way in catches a writer that mixes up storage and output indices:
    // with 6 particles, particle 1 must land at vertex 0.
    const size_t first = n / 4, count = n - first;
    const float* const frameChoices[] = {nullptr, frames.data()};
    for (const float* f : frameChoices) {
      std::vector<ParticleVertex> expected(count * 4), written(count * 4);
      before::QuadsAsBefore(p, ps, colors.data(), sizes.data(), f, first, count, expected.data());
      WriteParticleQuads(p, ps, colors.data(), sizes.data(), f, first, count, written.data());
      // There is no tolerance, so reordering the arithmetic in WriteParticleQuads can fail this
      // even when the quads look the same.
      EXPECT_EQ(
          std::memcmp(expected.data(), written.data(), expected.size() * sizeof(ParticleVertex)), 0)
          << "draw " << draw << (f != nullptr ? " with frames" : " without frames");
    }
  }
}

}  // namespace
