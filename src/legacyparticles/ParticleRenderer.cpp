/*
 * Turns an emitter's particle array into textured quads and draws them. The per-frame call only
 * queues the renderer; the later registration step shows or hides it by whether particles exist
 * and marks its bounds as changed. Drawing gathers camera values, sorts the array if the mode asks
 * for it, writes four view-space vertices per particle into the device's streaming buffer and
 * draws them under an identity view matrix. The texture frame table is built on load and picked
 * from by each particle's remaining energy.
 */
#include "legacyparticles/ParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "legacyparticles/ParticleEmitter.h"
#include "math/Quaternionf.h"

namespace {

// Half the diagonal of a unit square: a quad of size 2 reaches at most 1.414 from its centre,
// however it is turned.
constexpr float kHalfDiagonal = 0.70710677f;
constexpr uint32_t kParticleChannels = kShaderChannelMaskVertex | kShaderChannelMaskNormal |
                                       kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;

// The smaller of the limit and the size; a tie keeps the size.
inline float LimitSize(float size, float limit) { return limit < size ? limit : size; }

// Caps the size of a quad to a share of the view's width. In front of the camera the view depth is
// negative and so is the perspective factor, which makes the product positive. With a far plane
// 1000 wide at distance 500 and a share of 0.25, the factor is -0.5; at depth -10 the limit is 5,
// a quarter of the 20 units visible there.
struct SizeLimit {
  bool enabled;
  bool orthographic;
  float orthographicLimit;
  float perspectiveFactor;  // times the view depth
  float At(float z) const {
    if (!enabled) return std::numeric_limits<float>::infinity();
    return orthographic ? orthographicLimit : perspectiveFactor * z;
  }
};

inline Vector3f WithXY(const Vector3f& p, float dx, float dy) {
  return Vector3f(p.x + dx, p.y + dy, p.z);
}

// The x and y of v normalised in 2D; zero stays zero.
inline Vector2f Normalize2D(float x, float y) {
  // The length test avoids a division by zero; a zero result makes the caller's quad collapse to
  // no width.
  const float length = std::sqrt(x * x + y * y);
  if (length > 0.0f) return Vector2f(x / length, y / length);
  return Vector2f(0.0f, 0.0f);
}

// Process-wide scratch of the depth sort; grows to the largest particle count and stays.
std::vector<std::pair<float, uint32_t>>& SortKeys() {
  static std::vector<std::pair<float, uint32_t>> keys;
  return keys;
}
std::vector<Particle>& SortScratch() {
  static std::vector<Particle> scratch;
  return scratch;
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(ParticleRenderer, false)

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererParticles, label, mode) {
  // Hidden until UpdateRendererRegistration finds particles in the emitter.
  SetVisible(false);
}

void ParticleRenderer::Reset() {
  Super::Reset();
  m_CameraVelocityScale = 0.0f;
  m_StretchParticles = kBillboard;
  m_LengthScale = 2.0f;
  m_VelocityScale = 0.0f;
  m_MaxParticleSize = 0.25f;
  m_UVAnimation = UVAnimation();
}

void ParticleRenderer::CheckConsistency() {
  Super::CheckConsistency();
  // The negated comparisons here and for cycles also turn NaN into 0.
  if (!(m_MaxParticleSize > 0.0f)) m_MaxParticleSize = 0.0f;
  if (m_UVAnimation.xTile < 2) m_UVAnimation.xTile = 1;
  if (m_UVAnimation.yTile < 2) m_UVAnimation.yTile = 1;
  if (!(m_UVAnimation.cycles > 0.0f)) m_UVAnimation.cycles = 0.0f;
}

void ParticleRenderer::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  GenerateUVFrames();
}

// Rebuilds the frame table from the tile counts, and has to run again after they change. Frames
// run left to right from the top row down, with v growing upwards. In a grid of 4 by 2, frame 0
// has u 0 and v 0.5, and frame 5 is row 1, column 1 with u 0.25 and v 0.
void ParticleRenderer::GenerateUVFrames() {
  if (m_UVAnimation.xTile < 1) m_UVAnimation.xTile = 1;
  if (m_UVAnimation.yTile < 1) m_UVAnimation.yTile = 1;
  const int x = m_UVAnimation.xTile;
  const int y = m_UVAnimation.yTile;
  m_UVFrames.clear();
  // Multiplied in 64 bits so that large tile counts cannot overflow. A single tile or an oversized
  // grid leaves the table empty, and GenerateVertices then maps the whole texture.
  const long long count = static_cast<long long>(x) * y;
  if (count == 1 || count > (1 << 24)) return;
  m_UVFrames.resize(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    const int row = n / x;
    const int column = n - row * x;
    UVFrame& frame = m_UVFrames[static_cast<size_t>(n)];
    frame.u = static_cast<float>(column) / static_cast<float>(x);
    frame.v = 1.0f - 1.0f / static_cast<float>(y) - static_cast<float>(row) / static_cast<float>(y);
    frame.width = 1.0f / static_cast<float>(x);
    frame.height = 1.0f / static_cast<float>(y);
  }
}

void ParticleRenderer::UpdateParticleRenderer() { UpdateManagerState(true); }

void ParticleRenderer::UpdateRendererRegistration() {
  if (ParticleEmitter* emitter = QueryComponent<ParticleEmitter>()) {
    const bool hasParticles = !emitter->GetParticles().empty();
    SetVisible(hasParticles);
    // The particles may have moved since the last frame even if the object did not, so the bounds
    // are marked each time.
    if (hasParticles) BoundsChanged();
  } else {
    UpdateManagerState(false);
  }
  Super::UpdateRendererRegistration();
  // Becoming visible above queued this renderer again; it is up to date now.
  UpdateManagerState(false);
}

void ParticleRenderer::UpdateTransformInfo() {
  Transform& transform = UpdateWorldMatrix();
  TransformInfo& info = m_TransformInfo;
  // The world matrix above is refreshed on every call; the box is rebuilt only when marked.
  if (!m_BoundsDirty) return;
  ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
  if (emitter == nullptr || !emitter->GetInfo().HasBounds()) {
    info.worldAABB = info.localAABB = AABB::kZero;
    return;
  }
  const ParticleEmitterInfo& record = emitter->GetInfo();
  MinMaxAABB box = record.aabb;
  if (m_StretchParticles == kTail) {
    for (const Particle& p : emitter->GetParticles()) {
      const float speed2 = SqrMagnitude(p.velocity);
      if (speed2 <= 1e-5f) continue;
      const float speed = std::sqrt(speed2);
      // Adds the far end of the tail, which lies behind the particle by speed times the velocity
      // scale plus the length scale times size. With speed 4, scales 0.5 and 2, and size 1, that
      // is 2 + 2 = 4 units.
      box.Encapsulate(p.position - p.velocity * (m_VelocityScale + m_LengthScale * p.size / speed));
    }
  }
  // The box holds particle centres, so it is widened by the reach of the largest quad at any
  // rotation.
  const float grow = record.maxParticleSize * kHalfDiagonal;
  const Vector3f growth(grow, grow, grow);
  const AABB grown((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f + growth);
  Vector3f position;
  Quaternionf rotation;
  transform.GetPositionAndRotation(position, rotation);
  // The info's box is in the space the particles are simulated in; the other box is derived from
  // it.
  if (record.useWorldSpace) {
    info.worldAABB = grown;
    info.localAABB = InverseTransformAABB(grown, position, rotation);
  } else {
    info.localAABB = grown;
    info.worldAABB = TransformAABB(grown, position, rotation);
  }
}

bool ParticleRenderer::FillDrawParams(const ParticleEmitterInfo& info,
                                      LegacyParticleDrawParams& params) {
  GfxDevice& device = GetGfxDevice();
  Transform* transform = QueryComponent<Transform>();
  // Without an active camera the velocity is zero and the size limit stays off.
  Camera* camera =
      GetRenderManagerPtr() != nullptr ? GetRenderManager().GetActiveCamera() : nullptr;
  const Vector3f cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f::kZero;
  params.particleToView = device.GetViewMatrix();
  if (info.useWorldSpace || transform == nullptr) {
    params.cameraVelocity = cameraVelocity;
  } else {
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    Matrix4x4f particleToWorld;
    particleToWorld.SetTR(position, rotation);
    // Local particles go to world space first and to view space second. The matrix has no scale,
    // so the object's scale does not affect them.
    params.particleToView *= particleToWorld;
    // Stretching subtracts this from particle velocities, so it must be in the same space as they
    // are.
    params.cameraVelocity = RotateVectorByQuaternion(Inverse(rotation), cameraVelocity);
  }
  params.limitSize = camera != nullptr;
  if (camera != nullptr) {
    params.farPlaneWidth = camera->GetFarPlaneWorldWidth();
    params.farDistance = camera->GetFar();
    params.orthographic = camera->GetOrthographic();
    if (Transform* cameraTransform = camera->QueryComponent<Transform>())
      params.cameraForward =
          RotateVectorByQuaternion(cameraTransform->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
  }
  return true;
}

void ParticleRenderer::SortByDepth(ParticleArray& particles, const Matrix4x4f& m) {
  const size_t count = particles.size();
  if (count < 2) return;
  std::vector<std::pair<float, uint32_t>>& keys = SortKeys();
  if (keys.size() < count) keys.resize(count);
  bool sorted = true;
  for (size_t i = 0; i < count; ++i) {
    const Vector3f& p = particles[i].position;
    // View-space z without the translation, which is the same for every particle and cannot change
    // the order. The view looks along negative z, so ascending keys put the farthest first: -10 is
    // drawn before -3.
    float key = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z;
    // NaN would break the strict ordering that the sort requires; as infinity it goes last.
    if (std::isnan(key)) key = std::numeric_limits<float>::infinity();
    keys[i] = {key, static_cast<uint32_t>(i)};
    if (i > 0 && keys[i - 1].first > key) sorted = false;
  }
  // Last frame's order is usually still right.
  if (sorted) return;
  // The key buffer may be longer than count from an earlier, larger emitter, so only the first
  // count entries take part.
  std::stable_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Particle>& scratch = SortScratch();
  // The reordering reads from a copy, because writing in place would overwrite particles that are
  // still to be moved.
  scratch.assign(particles.begin(), particles.begin() + count);
  for (size_t i = 0; i < count; ++i) particles[i] = scratch[keys[i].second];
}

bool ParticleRenderer::GenerateVertices(const Particle* particles, size_t count,
                                        const LegacyParticleDrawParams& params,
                                        ParticleVertex* out) const {
  const int mode = m_StretchParticles;
  if (mode < kBillboard || mode > kVertical) return false;
  const Matrix4x4f& m = params.particleToView;
  // With no camera the limit is disabled and every size passes unchanged.
  SizeLimit limit{params.limitSize, params.orthographic, params.farPlaneWidth * m_MaxParticleSize,
                  -(params.farPlaneWidth * m_MaxParticleSize / params.farDistance)};
  // The axes of the horizontal mode, whose quads lie in the xz plane. The vertical mode replaces
  // them with an upright axis and one at right angles to the camera's direction.
  Vector3f right(1.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);
  if (mode == kVertical) {
    up = Vector3f(0.0f, 1.0f, 0.0f);
    right = NormalizeSafe(Cross(up, params.cameraForward));
  }
  const int frameCount = static_cast<int>(m_UVFrames.size());
  // Frames shown over a whole life: a grid of 8 frames with 2 cycles gives 16.
  const float frames = static_cast<float>(frameCount) * m_UVAnimation.cycles;
  const unsigned totalFrames = frames > 0.0f ? static_cast<unsigned>(static_cast<int>(frames)) : 0;
  bool rotated = false;

  for (size_t i = 0; i < count; ++i) {
    const Particle& particle = particles[i];
    Vector3f corners[4];
    const Vector3f P = m.MultiplyPoint3(particle.position);
    // Once set, the flag holds for the rest of the batch. A billboard with rotation 0 gets the
    // same corners from either path, as its cosine is 1 and its sine 0.
    if (particle.rotation != 0.0f) rotated = true;
    if (mode == kBillboard || mode == kSortedBillboard) {
      const float h = LimitSize(particle.size, limit.At(P.z)) * 0.5f;
      if (rotated) {
        const float c = std::cos(particle.rotation) * h, s = std::sin(particle.rotation) * h;
        // r = (c, -s) * h and u = (s, c) * h
        corners[0] = WithXY(P, -c + s, s + c);
        corners[1] = WithXY(P, c + s, -s + c);
        corners[2] = WithXY(P, c - s, -s - c);
        corners[3] = WithXY(P, -c - s, s - c);
      } else {
        corners[0] = WithXY(P, -h, h);
        corners[1] = WithXY(P, h, h);
        corners[2] = WithXY(P, h, -h);
        corners[3] = WithXY(P, -h, -h);
      }
    } else if (mode == kStretched || mode == kTail) {
      const Vector3f v = particle.velocity - m_CameraVelocityScale * params.cameraVelocity;
      const float speed2 = SqrMagnitude(v);
      // A factor in time that makes the stretch speed * velocity scale + length scale * size long.
      // Below the threshold it is 0, which avoids dividing by a speed near zero and puts both ends
      // of the quad on one point.
      const float k = speed2 > 1e-5f
                          ? m_VelocityScale + m_LengthScale * particle.size / std::sqrt(speed2)
                          : 0.0f;
      if (mode == kTail) {
        const Vector3f& H = P;
        const Vector3f T = m.MultiplyPoint3(particle.position - k * v);
        const float h = LimitSize(particle.size, limit.At(T.z)) * 0.5f;
        // The eye is the origin of view space, so this product is perpendicular to both the line
        // of sight and the tail, and its x and y give the width direction.
        const Vector3f cross = Cross(H, H - T);
        const Vector2f side = Normalize2D(cross.x, cross.y) * h;
        corners[0] = WithXY(H, side.x, side.y);
        corners[1] = WithXY(T, side.x, side.y);
        corners[2] = WithXY(T, -side.x, -side.y);
        corners[3] = WithXY(H, -side.x, -side.y);
      } else {
        const Vector3f& A = P;
        const Vector3f B = m.MultiplyPoint3(particle.position + k * v);
        Vector2f d(B.x - A.x, B.y - A.y);
        // A particle flying along the line of sight has almost no direction on screen; a fixed one
        // keeps the division below finite.
        if (d.x * d.x + d.y * d.y < 1e-5f) d = Vector2f(1.0f, 0.0f);
        const float h = LimitSize(particle.size, limit.At(B.z)) * 0.5f;
        const float scale = h / std::sqrt(d.x * d.x + d.y * d.y);
        // The screen direction turned by a quarter and scaled to the half width: d (3, 4) with h 1
        // gives (-0.8, 0.6).
        const float px = -d.y * scale, py = d.x * scale;
        corners[0] = WithXY(A, px, py);
        corners[1] = WithXY(B, px, py);
        corners[2] = WithXY(B, -px, -py);
        corners[3] = WithXY(A, -px, -py);
      }
    } else if (rotated) {
      // Plane-locked quads turned by the rotation: the corners lie on the turned axes.
      const float h = LimitSize(particle.size, limit.At(P.z)) * 0.5f;
      const float c = std::cos(particle.rotation), s = std::sin(particle.rotation);
      const Vector3f a = h * (c * right + s * up);
      const Vector3f b = h * (c * up - s * right);
      corners[0] = m.MultiplyPoint3(particle.position + a);
      corners[1] = m.MultiplyPoint3(particle.position + b);
      corners[2] = m.MultiplyPoint3(particle.position - a);
      corners[3] = m.MultiplyPoint3(particle.position - b);
    } else {
      // Measures the limit at the greatest depth a corner can reach, so in perspective it is
      // slightly larger than at the centre. A quad of size 2 at depth -10 uses about -11.4.
      const float h =
          LimitSize(particle.size, limit.At(P.z - kHalfDiagonal * particle.size)) * 0.5f;
      const Vector3f hr = h * right, hu = h * up;
      corners[0] = m.MultiplyPoint3(particle.position - hr + hu);
      corners[1] = m.MultiplyPoint3(particle.position + hr + hu);
      corners[2] = m.MultiplyPoint3(particle.position + hr - hu);
      corners[3] = m.MultiplyPoint3(particle.position - hr - hu);
    }

    UVFrame rect{0.0f, 0.0f, 1.0f, 1.0f};
    if (frameCount > 0) {
      // Energy counts down, so 1 - t is the age. With 16 total frames and 8 in the table, a
      // particle with 75% of its energy left shows frame 4; the modulo wraps later cycles to the
      // start of the table.
      float t = particle.startEnergy != 0.0f ? particle.energy / particle.startEnergy : 0.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      const unsigned frame = static_cast<unsigned>((1.0f - t) * static_cast<float>(totalFrames));
      rect = m_UVFrames[frame % static_cast<unsigned>(frameCount)];
    }
    // Listed in the order of the corners: top left, top right, bottom right, bottom left.
    const Vector2f uvs[4] = {Vector2f(rect.u, rect.v + rect.height),
                             Vector2f(rect.u + rect.width, rect.v + rect.height),
                             Vector2f(rect.u + rect.width, rect.v), Vector2f(rect.u, rect.v)};
    for (int c = 0; c < 4; ++c) {
      ParticleVertex& vertex = out[i * 4 + static_cast<size_t>(c)];
      vertex.position = corners[c];
      vertex.normal = Vector3f(0.0f, 0.0f, 1.0f);
      vertex.color = particle.color;
      vertex.uv = uvs[c];
    }
  }
  return true;
}

void ParticleRenderer::Render(int, const ChannelBindings& channels) {
  ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
  if (emitter == nullptr || emitter->GetParticles().empty()) return;
  // Checked before a chunk is requested, since GenerateVertices would leave the buffer unwritten
  // for these modes.
  if (m_StretchParticles < kBillboard || m_StretchParticles > kVertical) return;
  LegacyParticleDrawParams params;
  // Must run while the device still holds the camera's view matrix, which is replaced further
  // down.
  FillDrawParams(emitter->GetInfo(), params);
  ParticleArray& particles = emitter->GetParticles();
  if (m_StretchParticles == kSortedBillboard) SortByDepth(particles, params.particleToView);

  const size_t count = particles.size();
  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  // On failure nothing has been changed on the device yet, so there is nothing to restore.
  if (!vbo.GetChunk(kParticleChannels, static_cast<uint32_t>(count * 4), 0, kDrawQuads, &vertices,
                    &indices))
    return;
  GenerateVertices(particles.data(), count, params, static_cast<ParticleVertex*>(vertices));
  vbo.ReleaseChunk(static_cast<uint32_t>(count * 4), 0);
  const Matrix4x4f savedView = device.GetViewMatrix();
  // The vertices are already in view space, and a second view transform would misplace them. The
  // saved matrix goes back afterwards for whatever is drawn next.
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  if (RendererPropertyBlock* block = GetCustomProperties()) device.SetMaterialProperties(*block);
  // Two triangles per quad: 3 particles make 12 vertices and 6 triangles.
  vbo.DrawChunk(channels, static_cast<uint32_t>(count * 2));
  device.SetViewMatrix(savedView);
}
