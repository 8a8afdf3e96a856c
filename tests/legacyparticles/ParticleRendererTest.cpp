/*
 * Drives a ParticleRenderer and its emitter with hand-built particles and checks the quads,
 * texture frames, depth order, draw calls and bounds that come out. The geometry tests call
 * GenerateVertices directly, while the drawing test reads back what Render wrote into a recording
 * buffer. Corners run top left, top right, bottom right, bottom left throughout. The sort test
 * compares SortByDepth with a slower sort kept here as the reference order.
 */
#include <algorithm>
#include <random>

#include "FakeGfxDevice.h"
#include "LegacyParticlesTestKit.h"
#include "TransferRecorder.h"
#include "gfx/ChannelBindings.h"
#include "gfx/VBO.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "legacyparticles/ParticleRenderer.h"
#include "shaders/Material.h"

using Korva::GameObject;

namespace {

// A streaming buffer that keeps what was written into it.
class RecordingVBO : public DynamicVBO {
 public:
  // Hands out zeroed storage for the vertices asked for, and no index memory. The pointer stays
  // good until the next call, which replaces the storage even when it then refuses, so read the
  // recorded vertices before asking again.
  bool GetChunk(uint32_t mask, uint32_t maxVertices, uint32_t, DynamicVBORenderMode mode,
                void** vertices, void** indices) override {
    channelMask = mask;
    renderMode = mode;
    storage.assign(maxVertices, ParticleVertex{});
    *vertices = storage.data();
    *indices = nullptr;
    return !refuse;
  }
  void ReleaseChunk(uint32_t vertices, uint32_t) override { written = vertices; }
  void DrawChunk(const ChannelBindings&, uint32_t triangles) override {
    ++draws;
    drawnTriangles = triangles;
  }
  std::vector<ParticleVertex> storage;
  uint32_t channelMask = 0, written = 0, drawnTriangles = 0;
  DynamicVBORenderMode renderMode = kDrawIndexedTriangles;
  int draws = 0;
  bool refuse = false;
};

class ViewDevice : public FakeGfxDevice {
 public:
  const Matrix4x4f& GetViewMatrix() const override { return view; }
  void SetViewMatrix(const Matrix4x4f& matrix) override {
    view = matrix;
    ++viewChanges;
  }
  DynamicVBO& GetDynamicVBO() override { return vbo; }
  Matrix4x4f view;
  RecordingVBO vbo;
  int viewChanges = 0;
};

// Builds a particle at the start of its life: energy equals startEnergy, so the elapsed share is
// 0. The empty braces leave rotation and velocity at zero, which the corner test depends on for
// its upright and resting quads.
Particle At(const Vector3f& position, float size = 1.0f) {
  Particle p{};
  p.position = position;
  p.size = size;
  p.energy = p.startEnergy = 1.0f;
  p.color = ColorRGBA32(1, 2, 3, 4);
  return p;
}

class ParticleRendererTest : public LegacyParticlesTest {
 protected:
  void SetUp() override {
    LegacyParticlesTest::SetUp();
    object = &Make("Drawn", {"EllipsoidParticleEmitter", "ParticleRenderer"});
    renderer = &Get<ParticleRenderer>(*object);
    emitter = &Get<EllipsoidParticleEmitter>(*object);
  }
  std::vector<ParticleVertex> Vertices(const std::vector<Particle>& particles,
                                       const LegacyParticleDrawParams& params = {}) {
    std::vector<ParticleVertex> out(particles.size() * 4);
    EXPECT_TRUE(renderer->GenerateVertices(particles.data(), particles.size(), params, out.data()));
    return out;
  }
  GameObject* object = nullptr;
  ParticleRenderer* renderer = nullptr;
  EllipsoidParticleEmitter* emitter = nullptr;
};

TEST_F(ParticleRendererTest, StoredFieldsFollowTheRendererPart) {
  TransferRecorder recorder;
  renderer->Transfer(recorder);
  // One version line plus the nine compared below; with fewer, end() - 9 could fall outside the
  // vector.
  ASSERT_GE(recorder.lines.size(), 10u);
  EXPECT_EQ(recorder.lines.front(), "Version 2");
  EXPECT_EQ(std::vector<std::string>(recorder.lines.end() - 9, recorder.lines.end()),
            (std::vector<std::string>{"m_CameraVelocityScale float 0x0",
                                      "m_StretchParticles int 0x800", "m_LengthScale float 0x800",
                                      "m_VelocityScale float 0x0", "m_MaxParticleSize float 0x0",
                                      "UV Animation UVAnimation 0x0", "  x Tile int 0x800",
                                      "  y Tile int 0x800", "  cycles float 0x800"}));
}

TEST_F(ParticleRendererTest, FramesOfTheTextureGridFollowTheParticlesLife) {
  renderer->m_UVAnimation = UVAnimation{4, 2, 1.0f};
  // The frame table must be rebuilt after the tile counts change: 4 by 2 tiles give 8 rectangles.
  renderer->GenerateUVFrames();
  ASSERT_EQ(renderer->GetUVFrames().size(), 8u);
  Particle half = At(Vector3f::kZero);
  half.energy = 0.5f;
  std::vector<ParticleVertex> v = Vertices({half});
  // Frame 4: row 1, column 0.
  EXPECT_EQ(v[0].uv, Vector2f(0.0f, 0.5f));
  EXPECT_EQ(v[1].uv, Vector2f(0.25f, 0.5f));
  EXPECT_EQ(v[2].uv, Vector2f(0.25f, 0.0f));
  EXPECT_EQ(v[3].uv, Vector2f(0.0f, 0.0f));
  // Two cycles: 16 frames over the life, so half-way is frame 8 mod 8 = 0 (top left).
  renderer->m_UVAnimation.cycles = 2.0f;
  // No rebuild is needed here, because cycles changes which frame is picked and not the rectangles
  // in the table.
  v = Vertices({half});
  EXPECT_EQ(v[3].uv, Vector2f(0.0f, 0.5f));
  // One tile: the whole texture.
  renderer->m_UVAnimation = UVAnimation{1, 1, 1.0f};
  renderer->GenerateUVFrames();
  // A single tile leaves the table empty, and the vertices then take the full 0 to 1 range.
  EXPECT_TRUE(renderer->GetUVFrames().empty());
  v = Vertices({half});
  EXPECT_EQ(v[0].uv, Vector2f(0, 1));
  EXPECT_EQ(v[2].uv, Vector2f(1, 0));
}

TEST_F(ParticleRendererTest, CornersOfEachRenderMode) {
  // Size 2 gives a half size of 1, so the billboard spans x 0 to 2 and y 1 to 3 around (1, 2), and
  // the horizontal quad spans z -4 to -6 at constant y.
  const Particle p = At(Vector3f(1, 2, -5), 2.0f);
  struct Case {
    int mode;
    Vector3f corners[4];
  } cases[] = {
      {ParticleRenderer::kBillboard, {{0, 3, -5}, {2, 3, -5}, {2, 1, -5}, {0, 1, -5}}},
      // At rest the stretched quad is a line of the particle's size along view y.
      {ParticleRenderer::kStretched, {{1, 3, -5}, {1, 3, -5}, {1, 1, -5}, {1, 1, -5}}},
      {ParticleRenderer::kHorizontal, {{0, 2, -4}, {2, 2, -4}, {2, 2, -6}, {0, 2, -6}}},
  };
  for (const Case& c : cases) {
    renderer->m_StretchParticles = c.mode;
    const std::vector<ParticleVertex> v = Vertices({p});
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].position, c.corners[i]) << "mode " << c.mode << " corner " << i;
      EXPECT_EQ(v[i].normal, Vector3f(0, 0, 1));
      EXPECT_EQ(v[i].color, p.color);
    }
  }
  renderer->m_StretchParticles = 6;
  std::vector<ParticleVertex> none(4);
  EXPECT_FALSE(renderer->GenerateVertices(&p, 1, {}, none.data()));
}

TEST_F(ParticleRendererTest, RotationAndSizeLimit) {
  renderer->m_StretchParticles = ParticleRenderer::kBillboard;
  Particle turned = At(Vector3f(0, 0, -5), 2.0f);
  turned.rotation = static_cast<float>(M_PI / 2);
  std::vector<ParticleVertex> v = Vertices({turned});
  // A positive rotation turns clockwise in view space: (-1, 1) goes to (1, 1), and (1, 1) to (1,
  // -1). The angle is rounded to float, hence the tolerance.
  EXPECT_NEAR(v[0].position.x, 1.0f, 1e-6f);  // (-h, h) turned a quarter
  EXPECT_NEAR(v[0].position.y, 1.0f, 1e-6f);
  EXPECT_NEAR(v[1].position.x, 1.0f, 1e-6f);
  EXPECT_NEAR(v[1].position.y, -1.0f, 1e-6f);
  // Perspective: a tenth of the view width at depth 5 of a far plane 100 wide at 100.
  LegacyParticleDrawParams params;
  params.limitSize = true;
  params.farPlaneWidth = 100.0f;
  params.farDistance = 100.0f;
  renderer->m_MaxParticleSize = 0.1f;
  v = Vertices({At(Vector3f(0, 0, -5), 2.0f)}, params);
  // At depth 5 the view is 100 * 5 / 100 = 5 wide and a tenth of it is 0.5, so the size of 2 is
  // cut to 0.5 and the half size is 0.25.
  EXPECT_FLOAT_EQ(v[1].position.x, 0.25f);
  params.orthographic = true;
  v = Vertices({At(Vector3f(0, 0, -5), 20.0f)}, params);
  // Without perspective the width is 100 at any depth: the limit is 10, the size of 20 is cut to
  // it, and the right edge lies at 5.
  EXPECT_FLOAT_EQ(v[1].position.x, 5.0f);
}

// The old in-place sort the stable sort replaces: it steps back after every swap.
void GnomeSort(std::vector<Particle>& particles, const Matrix4x4f& m) {
  // Only the rotation part of view z is used; the translation adds the same amount to every
  // particle and cannot change the order. Smaller keys, the farther particles, come first.
  auto key = [&](const Particle& p) {
    return m.Get(2, 0) * p.position.x + m.Get(2, 1) * p.position.y + m.Get(2, 2) * p.position.z;
  };
  size_t i = 0;
  // The size test has to come first because size() - 1 wraps round for an empty vector.
  while (particles.size() > 1 && i < particles.size() - 1) {
    // Strictly greater: equal depths are not swapped, which is what makes this reference stable.
    if (key(particles[i]) > key(particles[i + 1])) {
      std::swap(particles[i], particles[i + 1]);
      // Steps back to recheck the pair before. After a swap at the front, pair 0 is already in
      // order, so the walk goes on with pair 1.
      i = i == 0 ? 1 : i - 1;
    } else {
      ++i;
    }
  }
}

TEST_F(ParticleRendererTest, DepthSortIsStableAndMatchesTheOldOrder) {
  std::mt19937 random(7);
  std::vector<Particle> reference;
  // Only 5 * 7 = 35 positions exist for 300 particles, so equal depths are certain and an unstable
  // sort would show up.
  for (int i = 0; i < 300; ++i) {
    Particle p =
        At(Vector3f(static_cast<float>(random() % 5), 0, static_cast<float>(random() % 7)));
    p.energy = static_cast<float>(i);  // tells equal depths apart
    reference.push_back(p);
  }
  Matrix4x4f view;
  view.SetTR(Vector3f(0, 0, -3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f));
  ParticleArray particles(kMemParticles);
  particles.assign(reference.data(), reference.data() + reference.size());
  ParticleRenderer::SortByDepth(particles, view);
  GnomeSort(reference, view);
  for (size_t i = 0; i < reference.size(); ++i)
    ASSERT_EQ(particles[i].energy, reference[i].energy) << i;
}

TEST_F(ParticleRendererTest, DrawsThroughTheStreamingBufferAndRestoresTheView) {
  ViewDevice device;
  device.view.SetTR(Vector3f(0, 0, -10), Quaternionf());
  renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;
  ChannelBindings channels;
  renderer->Render(0, channels);  // no particles: nothing
  EXPECT_EQ(device.vbo.draws, 0);
  ParticleArray& particles = emitter->GetParticles();
  particles.push_back() = At(Vector3f(0, 0, 1));
  particles.push_back() = At(Vector3f(0, 0, -1));
  renderer->Render(0, channels);
  EXPECT_EQ(device.vbo.draws, 1);
  EXPECT_EQ(device.vbo.channelMask, 15u);
  EXPECT_EQ(device.vbo.renderMode, kDrawQuads);
  EXPECT_EQ(device.vbo.written, 8u);
  EXPECT_EQ(device.vbo.drawnTriangles, 4u);
  // One change sets the matrix for drawing vertices that are already in view space, and one puts
  // the camera's matrix back.
  EXPECT_EQ(device.viewChanges, 2);
  EXPECT_EQ(device.view.Get(2, 3), -10.0f);
  // Farthest first, and the emitter keeps that order; the vertices are in view space.
  EXPECT_EQ(particles[0].position.z, -1.0f);
  // World z -1 with a view offset of -10 gives -11; the other particle would give -9.
  EXPECT_EQ(device.vbo.storage[0].position.z, -11.0f);
  device.vbo.refuse = true;
  renderer->Render(0, channels);
  EXPECT_EQ(device.vbo.draws, 1);
}

TEST_F(ParticleRendererTest, BoundsGrowByTheLargestParticleAndFollowTheEmitter) {
  emitter->UpdateParticleSystem(0.1f);
  ASSERT_FALSE(emitter->GetParticles().empty());
  renderer->TransformChanged();
  renderer->UpdateTransformInfo();
  const ParticleEmitterInfo& info = emitter->GetInfo();
  const AABB& world = renderer->GetTransformInfoRaw().worldAABB;
  // Half the diagonal of a square with the largest particle's side, sqrt(0.5) times that side, so
  // the box holds such a quad at any rotation.
  const float grow = info.maxParticleSize * 0.70710677f;
  EXPECT_NEAR(world.GetMax().x, info.aabb.m_Max.x + grow, 1e-5f);
  EXPECT_NEAR(world.GetMin().y, info.aabb.m_Min.y - grow, 1e-5f);
  // Visible exactly while the emitter has particles.
  UpdateAllRenderers();
  EXPECT_TRUE(renderer->GetVisible());
  emitter->ClearParticles();
  renderer->UpdateParticleRenderer();
  UpdateAllRenderers();
  EXPECT_FALSE(renderer->GetVisible());
  EXPECT_FALSE(renderer->IsInUpdateList());
}

}  // namespace
