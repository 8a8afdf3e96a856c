/*
 * Turns simulated particles into vertices and draws them, together with the sub-emitters that have
 * no renderer of their own. Render gathers camera and system settings, finds those sub-emitters
 * and, when sorting by distance, merges their particles with the root's into one temporary set so
 * that they order against each other. RenderParticles then evaluates colour, size and frame and
 * fills vertex chunks. Flat modes go through WriteParticleQuads, split over jobs for large chunks,
 * and give view-space corners; mesh mode writes world-space copies of the mesh that
 * UpdateCachedMesh stored earlier, and needs the axis array.
 */
#include "particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "jobs/JobScheduler.h"
#include "math/Quaternionf.h"
#include "math/Vector2f.h"
#include "math/Vector4f.h"
#include "mesh/Mesh.h"
#include "particles/ParticleSystem.h"

IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer, false)

namespace {

// The root's sub-emitters to draw with it: each once, without those that have a renderer of
// their own, followed recursively. A family that links back to itself ends at the repeat.
void WalkSubEmitters(ParticleSystem& system, std::vector<ParticleSystem*>& visited,
                     std::vector<ParticleSystem*>& out) {
  ParticleSystem* subs[3];
  system.GetSubEmitters(subs);
  RemoveDuplicateSubEmitters(subs);
  for (ParticleSystem* sub : subs) {
    // Skipping a sub-emitter that has a renderer also skips what hangs below it, because the
    // recursion is not entered.
    if (!sub || sub->QueryComponent<ParticleSystemRenderer>()) continue;
    if (std::find(visited.begin(), visited.end(), sub) != visited.end()) continue;
    // Marked before the recursion, so a chain that leads back here stops instead of recursing
    // without end.
    visited.push_back(sub);
    out.push_back(sub);
    WalkSubEmitters(*sub, visited, out);
  }
}

std::vector<ParticleSystem*> WalkedSubEmitters(ParticleSystem& root) {
  // The root counts as visited from the start, so it is not listed, and drawn twice, when a
  // descendant names it as a sub-emitter.
  std::vector<ParticleSystem*> visited{&root}, out;
  WalkSubEmitters(root, visited, out);
  return out;
}

// Turns a depth or lifetime into an integer key in steps of 1/40000: 1.5 becomes 60000. Casting a
// float outside the range of int is undefined, so values beyond about ±53687 are clamped first.
// The negated test also catches NaN, which gets the lowest key and cannot upset the sort.
int32_t SortKey(float v) {
  const float k = v * 40000.0f;
  if (!(k > static_cast<float>(INT_MIN))) return INT_MIN;
  // INT_MAX rounds up to 2147483648 as a float, so the test has to be >=: a k equal to that would
  // not fit.
  if (k >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int32_t>(k);
}

// Texture rectangle of one sheet frame.
struct FrameRect {
  float u, v;
};

struct SheetMapping {
  int tilesX, tilesY, tiles;
  float invX, invY;

  // At least one tile each way keeps the divisions valid for a zero or negative count. The later
  // members are computed from the earlier ones, so their declaration order matters.
  SheetMapping(int x, int y)
      : tilesX(std::max(x, 1)),
        tilesY(std::max(y, 1)),
        tiles(tilesX * tilesY),
        invX(1.0f / static_cast<float>(tilesX)),
        invY(1.0f / static_cast<float>(tilesY)) {}

  // A frame index past the last tile (a frame value of 1, or a random row of 1) would address
  // texels outside the sheet: it stays on the last tile.
  FrameRect Rect(int n) const {
    n = std::min(std::max(n, 0), tiles - 1);
    // Frames run left to right from the top row, while v grows upwards. With 4 by 2 tiles, frame 5
    // is row 1, column 1: u is 0.25 and v, the tile's lower edge, is 1 − 0.5 − 0.5 = 0.
    const int row = n / tilesX;
    const int column = n - row * tilesX;
    return FrameRect{static_cast<float>(column) * invX,
                     1.0f - invY - static_cast<float>(row) * invY};
  }
};

// The size cap of one draw, worked out once. The vertex writers store floats, and the compiler
// must assume such a store may change the parameters: read inside the loop, they would be loaded
// again, and the cap divided again, for every particle.
struct HalfSizeLimit {
  bool orthographic;
  float orthographicLimit, perspectiveScale;

  // farPlaneWidth / farClip is the visible width per unit of depth, so the perspective cap is
  // maxParticleSize as a share of the view's width at the particle's depth. An orthographic view
  // is equally wide at each depth and needs one fixed cap.
  explicit HalfSizeLimit(const ParticleDrawParams& p)
      : orthographic(p.orthographic),
        orthographicLimit(p.farPlaneWidth * p.maxParticleSize),
        perspectiveScale(p.farPlaneWidth * p.maxParticleSize / p.farClip) {}

  // viewZ is negative in front of the camera, hence the minus sign. With farPlaneWidth 200,
  // maxParticleSize 0.5 and farClip 100 the scale is 1, so at viewZ −4 a size of 10 is capped at 4
  // and the result is 2.
  float Half(float size, float viewZ) const {
    const float limit = orthographic ? orthographicLimit : -perspectiveScale * viewZ;
    return (limit < size ? limit : size) * 0.5f;
  }
};

void WriteCorner(ParticleVertex& out, const Vector3f& position, const ColorRGBA32& color, float u,
                 float v, float u2, float v2, float blend) {
  out.position = position;
  out.normal = Vector3f(0, 0, 1);
  out.color = color;
  out.u = u;
  out.v = v;
  // The tangent slots carry the second tile's coordinates and the blend factor for quads; mesh
  // mode stores a real tangent in them.
  out.tangent[0] = u2;
  out.tangent[1] = v2;
  out.tangent[2] = blend;
  out.tangent[3] = 0.0f;
}

// A quad's texture coordinates for one sheet frame: each corner's in that frame's tile (u, v)
// and in the next's (u2, v2), and the blend between the two.
struct QuadUVs {
  float u[4], v[4], u2[4], v2[4];
  float blend;
};

// Spreads a frame value from 0 to 1 over the sheet: with 8 tiles, 0.3 gives R = 2.4, which is tile
// 2 blended 0.4 towards tile 3. On the last tile Rect clamps a + 1, so that tile blends with
// itself and does not wrap to the first.
QuadUVs SheetUVs(const SheetMapping& sheet, float frame) {
  float R = static_cast<float>(sheet.tiles) * frame;
  if (!(R >= 0.0f && R < 4294967040.0f)) R = 0.0f;  // NaN or past what a frame index holds
  const int a = static_cast<int>(static_cast<unsigned>(R));
  const float blend = R - std::floor(R);
  const FrameRect fa = sheet.Rect(a), fb = sheet.Rect(a + 1);
  const float w = sheet.invX, h = sheet.invY;
  // The corners run top left, top right, bottom right, bottom left, the order in which billboard
  // mode fills its positions.
  return QuadUVs{{fa.u, fa.u + w, fa.u + w, fa.u},
                 {fa.v + h, fa.v + h, fa.v, fa.v},
                 {fb.u, fb.u + w, fb.u + w, fb.u},
                 {fb.v + h, fb.v + h, fb.v, fb.v},
                 blend};
}

void WriteQuad(ParticleVertex* out, const Vector3f corners[4], const ColorRGBA32& color,
               const QuadUVs& uv) {
  for (int k = 0; k < 4; ++k)
    WriteCorner(out[k], corners[k], color, uv.u[k], uv.v[k], uv.u2[k], uv.v2[k], uv.blend);
}

// One job's slice of a chunk. first indexes the particle arrays, while out already points at the
// slice's own first vertex. The pointers are borrowed, so what they refer to must live until the
// job group has been waited for.
struct ParticleDrawJob {
  const ParticleDrawParams* params;
  const ParticleSystemParticles* ps;
  const ColorRGBA32* colors;
  const float* sizes;
  const float* frames;
  size_t first;
  size_t count;
  ParticleVertex* out;
};

// Adapts WriteParticleQuads to the scheduler's function type. Jobs of one group share the particle
// arrays for reading and write separate vertex ranges, so they need no lock.
void* DrawJob(void* data) {
  const ParticleDrawJob& job = *static_cast<ParticleDrawJob*>(data);
  WriteParticleQuads(*job.params, *job.ps, job.colors, job.sizes, job.frames, job.first, job.count,
                     job.out);
  return nullptr;
}

}  // namespace

// Writes four view-space vertices for each particle in [first, first + count). colors, sizes and
// frames are indexed by the particle's place in ps, but out belongs to particle first, not to
// particle 0.
void WriteParticleQuads(const ParticleDrawParams& p, const ParticleSystemParticles& ps,
                        const ColorRGBA32* colors, const float* sizes, const float* frames,
                        size_t first, size_t count, ParticleVertex* out) {
  const SheetMapping sheet(p.tilesX, p.tilesY);
  // What the loop reads of the parameters, in locals (see HalfSizeLimit).
  const int renderMode = p.renderMode;
  const HalfSizeLimit limit(p);
  const Matrix4x4f view = p.view, particleToWorld = p.particleToWorld;
  const Vector3f cameraVelocity = p.cameraVelocityScale * p.cameraVelocity;
  const float velocityScale = p.velocityScale, lengthScale = p.lengthScale;
  Matrix4x4f viewParticle = view;
  viewParticle *= particleToWorld;
  // The default axes lay the quad flat in the world's xz plane. Vertical mode takes world up and a
  // side perpendicular to it, so the quad stands upright.
  Vector3f side(-1, 0, 0), forward(0, 0, 1);
  if (renderMode == kParticleRenderVertical) {
    side = NormalizeSafe(Cross(Vector3f(0, 1, 0), view.MultiplyVector3(Vector3f(0, 0, 1))));
    forward = Vector3f(0, 1, 0);
  }
  // Without frames every quad shows frame 0.
  const QuadUVs still = SheetUVs(sheet, 0.0f);
  for (size_t k = 0; k < count; ++k, out += 4) {
    const size_t i = first + k;
    const float c = std::cos(ps.rotation[i]), s = std::sin(ps.rotation[i]);
    Vector3f corners[4];
    switch (renderMode) {
      case kParticleRenderBillboard: {
        const Vector3f P = viewParticle.MultiplyPoint3(ps.position[i]);
        const float h = limit.Half(sizes[i], P.z);
        // The corners are built in view space, so the quad faces the camera and the rotation just
        // turns it in the screen plane: at 90 degrees r points along (0, −1), a clockwise turn.
        const Vector3f r = Vector3f(c, -s, 0) * h, u = Vector3f(s, c, 0) * h;
        corners[0] = P - r + u;
        corners[1] = P + r + u;
        corners[2] = P + r - u;
        corners[3] = P - r - u;
        break;
      }
      case kParticleRenderStretched: {
        const Vector3f H = viewParticle.MultiplyPoint3(ps.position[i]);
        const Vector3f world = particleToWorld.MultiplyPoint3(ps.position[i]);
        // The streak follows the motion in world space, with the scaled camera velocity taken off.
        const Vector3f w =
            particleToWorld.MultiplyVector3(ps.velocity[i] + ps.animatedVelocity[i]) -
            cameraVelocity;
        // stretch multiplies w itself, so the streak's length is velocityScale times the speed
        // plus lengthScale times the size. Speed 4, size 0.5 and scales 0.1 and 2 give stretch
        // 0.35 and length 1.4. For a particle almost at rest it is 0, which avoids the division
        // and puts the tail on the head.
        const float w2 = SqrMagnitude(w);
        const float stretch =
            w2 > 1e-5f ? velocityScale + lengthScale * sizes[i] / std::sqrt(w2) : 0.0f;
        const Vector3f T = view.MultiplyPoint3(world - stretch * w);
        const float h = limit.Half(sizes[i], T.z);
        // The eye is the origin of view space, so H is also the line of sight. Its cross product
        // with the streak is perpendicular to both, which turns the quad's width towards the
        // viewer.
        const Vector3f crossed = Cross(H, H - T);
        float sx = crossed.x, sy = crossed.y;
        const float len = std::sqrt(sx * sx + sy * sy);
        // A streak of no length, or one pointing straight at the eye, gives a zero cross product.
        // The side then stays zero and the quad collapses instead of getting NaN corners.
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
        const Vector3f Q = particleToWorld.MultiplyPoint3(ps.position[i]);
        const float h = limit.Half(sizes[i], view.MultiplyPoint3(Q).z);
        // A and B point to corners, not to the middle of edges, so h is the distance from the
        // centre to a corner along these axes.
        const Vector3f A = (c * side + s * forward) * h;
        const Vector3f B = (c * forward - s * side) * h;
        corners[0] = view.MultiplyPoint3(Q + A);
        corners[1] = view.MultiplyPoint3(Q + B);
        corners[2] = view.MultiplyPoint3(Q - A);
        corners[3] = view.MultiplyPoint3(Q - B);
        break;
      }
    }
    const QuadUVs* uv = &still;
    QuadUVs framed;
    if (frames != nullptr) {
      framed = SheetUVs(sheet, frames[i]);
      uv = &framed;
    }
    WriteQuad(out, corners, colors[i], *uv);
  }
}

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererParticles, label, mode), m_CachedIndices(kMemParticles) {
  // Starts hidden; UpdateRendererRegistration shows it once it finds a particle system.
  SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Reset() {
  Super::Reset();
  m_RenderMode = kParticleRenderBillboard;
  m_MaxParticleSize = 0.5f;
  m_CameraVelocityScale = 0.0f;
  m_VelocityScale = 0.0f;
  m_LengthScale = 2.0f;
  m_SortingFudge = 0.0f;
  m_SortMode = kParticleSortNone;
  m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void ParticleSystemRenderer::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  UpdateCachedMesh();
}

void ParticleSystemRenderer::CheckConsistency() {
  Super::CheckConsistency();
  // The negated comparison turns NaN into 0 as well as negative values.
  if (!(m_MaxParticleSize > 0.0f)) m_MaxParticleSize = 0.0f;
}

void ParticleSystemRenderer::SetMesh(Mesh* mesh) {
  m_Mesh = mesh;
  UpdateCachedMesh();
}

// Keeps the mesh's triangles as 16-bit indices ready for batching. A mesh qualifies only with
// exactly one submesh; otherwise the cache stays empty and mesh mode draws nothing.
void ParticleSystemRenderer::UpdateCachedMesh() {
  // Cleared first, so the early returns below leave no stale mesh or indices behind.
  m_CachedMesh = nullptr;
  m_CachedIndices.clear();
  Mesh* mesh = m_Mesh.Dereference();
  if (!mesh || mesh->GetSubMeshCount() != 1) return;
  TriangleIndices triangles;
  if (!mesh->GetSubMeshTriangles(triangles, 0)) return;
  const UInt32 vertexCount = mesh->GetVertexCount();
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    // A triangle with an index past the last vertex is dropped whole, since in a batch it would
    // reach into another particle's vertices or past the chunk.
    if (triangles[i] >= vertexCount || triangles[i + 1] >= vertexCount ||
        triangles[i + 2] >= vertexCount)
      continue;
    // The narrowing loses nothing for a mesh that gets drawn, as GetMeshBatchSize gives 0 above
    // 32768 vertices.
    for (int k = 0; k < 3; ++k) m_CachedIndices.push_back(static_cast<uint16_t>(triangles[i + k]));
  }
  m_CachedMesh = mesh;
}

void ParticleSystemRenderer::SetWorldAABB(const AABB& bounds) {
  m_Bounds = bounds;
  UpdateManagerState(true);
}

AABB ParticleSystemRenderer::GetLocalAABB() {
  Transform& transform = GetStaticBatchRootTransform();
  // m_Bounds is kept in world space, so it goes back through the transform's position and rotation
  // to become local.
  return InverseTransformAABB(m_Bounds, transform.GetPosition(), transform.GetRotation());
}

void ParticleSystemRenderer::UpdateLocalAABB() { m_TransformInfo.localAABB = GetLocalAABB(); }

void ParticleSystemRenderer::UpdateRendererRegistration() {
  if (QueryComponent<ParticleSystem>()) {
    SetVisible(true);
    // This pass is the update itself; the list's hold from SetVisible is not needed.
    UpdateManagerState(false);
    BoundsChanged();
  } else {
    UpdateManagerState(false);
  }
  Super::UpdateRendererRegistration();
}

// Works out how many copies of a mesh fit in one chunk, from 65536 vertices, the reach of a 16-bit
// index, and 32000 indices, less one copy. 24 vertices and 36 indices give min(2730 − 1, 888 − 1)
// = 887. The result 0 means the mesh is empty or too large, and RenderParticles then draws
// nothing.
int ParticleSystemRenderer::GetMeshBatchSize(int vertexCount, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return 0;
  return std::max(std::min(65536 / vertexCount - 1, 32000 / indexCount - 1), 0);
}

// Sorts small keys first and then moves the particles, in place, so a caller that passes a
// system's own storage has that storage reordered. A mode outside the range tested here leaves the
// order alone.
void ParticleSystemRenderer::SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps,
                                           int mode) {
  if (mode < kParticleSortByDistance || mode > kParticleSortOldestFirst) return;
  const size_t n = ps.array_size();
  // Nothing to order; the empty block below has no memory to copy through.
  if (n == 0) return;
  struct Key {
    int32_t key;
    uint32_t index;
  };
  // One block for everything: the keys, then (once sorted) the order over their first half and
  // each particle's destination over their second, and a scratch array of 4-byte values after
  // them; as much memory as the keys and destinations alone.
  dynamic_array<char> block(kMemGeometryTemp);
  // That is 12 bytes per particle. For 1000 particles the block is 12000 bytes, later holding the
  // order at byte 0, the destinations at 4000 and the scratch array at 8000.
  block.resize_uninitialized(n * (sizeof(Key) + sizeof(uint32_t)));
  Key* const keys = reinterpret_cast<Key*>(block.data());
  if (mode == kParticleSortByDistance) {
    // The third row gives the view depth. The translation is left out because it would shift the
    // depths equally. Depth is negative in front of the camera, so ascending keys put the farthest
    // particle first, as blending back to front needs.
    const Vector3f row(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
    for (size_t i = 0; i < n; ++i)
      keys[i] = Key{SortKey(Dot(row, ps.position[i])), static_cast<uint32_t>(i)};
  } else if (mode == kParticleSortYoungestFirst) {
    // The remaining lifetime stands in for age, negated so that the particle with most left comes
    // first: lifetimes 1 and 3 give keys −40000 and −120000, and the 3 leads.
    for (size_t i = 0; i < n; ++i)
      keys[i] = Key{SortKey(-ps.lifetime[i]), static_cast<uint32_t>(i)};
  } else {
    for (size_t i = 0; i < n; ++i) keys[i] = Key{SortKey(ps.lifetime[i]), static_cast<uint32_t>(i)};
  }
  // std::sort is not stable, so particles with equal keys end up in no promised order.
  std::sort(keys, keys + n, [](const Key& a, const Key& b) { return a.key < b.key; });
  // Particle j of the sorted storage is particle order[j] of the old one. The order is packed
  // over the keys front to back: entry j lands at or before key j, after key j was read.
  uint32_t* const order = reinterpret_cast<uint32_t*>(block.data());
  for (size_t j = 0; j < n; ++j) order[j] = keys[j].index;
  uint32_t* const destination = order + n;
  // destination is the inverse of order. With order {2, 0, 1}, new slot 0 takes old particle 2, so
  // destination[2] is 0 and the array reads {1, 2, 0}.
  for (size_t j = 0; j < n; ++j) destination[order[j]] = static_cast<uint32_t>(j);
  // The 4-byte arrays are gathered one at a time through the scratch copy; the 12-byte ones
  // are swapped along the permutation's cycles. Either leaves exactly what swapping whole
  // particles along the cycles leaves.
  uint32_t* const scratch = destination + n;
  auto gather = [&](auto& array) {
    // An element of another size would be misread from the scratch array or overrun it.
    static_assert(sizeof(array[0]) == sizeof(uint32_t));
    std::memcpy(scratch, array.data(), n * sizeof(uint32_t));
    const auto* old = reinterpret_cast<const std::remove_reference_t<decltype(array[0])>*>(scratch);
    for (size_t j = 0; j < n; ++j) array[j] = old[order[j]];
  };
  gather(ps.rotation);
  gather(ps.rotationalSpeed);
  gather(ps.size);
  gather(ps.color);
  gather(ps.randomValue);
  gather(ps.lifetime);
  gather(ps.startLifetime);
  if (ps.usesEmitAccumulator) gather(ps.emitAccumulator);
  Vector3f* const position = ps.position.data();
  Vector3f* const velocity = ps.velocity.data();
  Vector3f* const animatedVelocity = ps.animatedVelocity.data();
  Vector3f* const axis = ps.usesAxisOfRotation ? ps.axisOfRotation.data() : nullptr;
  for (size_t i = 0; i < n; ++i) {
    // Each swap puts the element held at i into its final slot j, and the destination entries
    // trade places with it. {1, 2, 0} becomes {2, 1, 0} and then {0, 1, 2}, so i = 0 settles the
    // whole cycle. This uses destination up, so the vector arrays have to be moved in this one
    // pass.
    while (destination[i] != i) {
      const uint32_t j = destination[i];
      std::swap(position[i], position[j]);
      std::swap(velocity[i], velocity[j]);
      std::swap(animatedVelocity[i], animatedVelocity[j]);
      if (axis) std::swap(axis[i], axis[j]);
      std::swap(destination[i], destination[j]);
    }
  }
}

// Gives the system and the sub-emitters drawn with it an axis array. A system that is not the root
// and has its own renderer is left to that renderer.
void ParticleSystemRenderer::RequireAxisOfRotation(ParticleSystem& system, bool isRoot) {
  if (!isRoot && system.QueryComponent<ParticleSystemRenderer>()) return;
  system.EnsureAxisOfRotation();
  for (ParticleSystem* sub : WalkedSubEmitters(system)) sub->EnsureAxisOfRotation();
}

void ParticleSystemRenderer::Render(int, const ChannelBindings& channels) {
  ParticleSystem* system = QueryComponent<ParticleSystem>();
  if (!system) return;
  // This has to come before the particles are merged or drawn, as RenderParticles skips a mesh
  // draw for a set without axes.
  if (m_RenderMode == kParticleRenderMesh) RequireAxisOfRotation(*system, true);
  if (system->GetParticleCount() == 0) return;

  GfxDevice& device = GetGfxDevice();
  ParticleDrawParams params;
  params.view = device.GetViewMatrix();
  // Particles simulated in world space need no matrix; local ones still have to go through the
  // system's.
  if (system->IsWorldSpace())
    params.particleToWorld.SetIdentity();
  else
    params.particleToWorld = system->GetLocalToWorldMatrix();
  params.renderMode = m_RenderMode;
  params.tilesX = system->GetUVModule().GetEnabled() ? system->GetUVTilesX() : 1;
  params.tilesY = system->GetUVModule().GetEnabled() ? system->GetUVTilesY() : 1;
  params.maxParticleSize = m_MaxParticleSize;
  params.cameraVelocityScale = m_CameraVelocityScale;
  params.lengthScale = m_LengthScale;
  params.velocityScale = m_VelocityScale;
  RenderManager* manager = GetRenderManagerPtr();
  // Without an active camera the camera fields keep the values ParticleDrawParams starts with.
  if (Camera* camera = manager ? manager->GetActiveCamera() : nullptr) {
    params.cameraVelocity = camera->GetVelocity();
    params.farClip = camera->GetFar();
    params.orthographic = camera->GetOrthographic();
    params.farPlaneWidth = camera->GetFarPlaneWorldWidth();
  }

  const std::vector<ParticleSystem*> subs = WalkedSubEmitters(*system);
  // block is declared before merged so that it is destroyed after it: merged's arrays point into
  // this memory.
  dynamic_array<char> block(kMemGeometryTemp);
  ParticleSystemParticles merged;
  bool useMerged = false;
  if (m_SortMode == kParticleSortByDistance) {
    Matrix4x4f sortMatrix = params.view;
    sortMatrix *= params.particleToWorld;
    size_t total = system->GetParticleCount();
    for (ParticleSystem* sub : subs) total += sub->GetParticleCount();
    // Merging is needed only when a sub-emitter has particles. Otherwise the root's own storage is
    // sorted in place, without a copy.
    if (total > system->GetParticleCount()) {
      const bool withAxis = m_RenderMode == kParticleRenderMesh;
      // The emit accumulator is left out because the vertex writers do not use it; the axis is
      // laid out just for mesh mode.
      block.resize_uninitialized(ParticleSystemParticles::GetBufferSize(total, withAxis, false));
      merged.InitFromBuffer(block.data(), total, withAxis, false);
      size_t offset = 0;
      merged.CopyFrom(system->GetParticleStorage(), offset);
      offset += system->GetParticleCount();
      for (ParticleSystem* sub : subs) {
        merged.CopyFrom(sub->GetParticleStorage(), offset);
        offset += sub->GetParticleCount();
      }
      SortParticles(sortMatrix, merged, kParticleSortByDistance);
      useMerged = true;
    } else {
      SortParticles(sortMatrix, system->GetParticleStorage(), kParticleSortByDistance);
    }
  }

  // A merged set is evaluated in one go with the root's modules, while separate sets are each
  // evaluated with the modules of their own system.
  if (useMerged) {
    RenderParticles(params, *system, merged, channels);
  } else {
    RenderParticles(params, *system, system->GetParticleStorage(), channels);
    for (ParticleSystem* sub : subs)
      RenderParticles(params, *sub, sub->GetParticleStorage(), channels);
  }
}

// Evaluates the attributes of one particle set and draws it in as many chunks as it needs. params
// is shared by the sets of one Render call, whereas colour, size and frame come from the system
// passed in.
void ParticleSystemRenderer::RenderParticles(const ParticleDrawParams& params,
                                             ParticleSystem& system, ParticleSystemParticles& ps,
                                             const ChannelBindings& channels) {
  const size_t n = ps.array_size();
  if (n == 0) return;
  dynamic_array<ColorRGBA32> colors(kMemGeometryTemp);
  dynamic_array<float> sizes(kMemGeometryTemp), frames(kMemGeometryTemp);
  colors.resize_uninitialized(n);
  sizes.resize_uninitialized(n);
  ParticleSystemRenderAttributes attributes;
  attributes.color = colors.data();
  attributes.size = sizes.data();
  if (system.GetUVModule().GetEnabled()) {
    frames.resize_uninitialized(n);
    attributes.frame = frames.data();
  }
  system.EvaluateRenderAttributes(ps, attributes);

  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  Matrix4x4f identity;
  identity.SetIdentity();

  if (params.renderMode >= kParticleRenderBillboard &&
      params.renderMode <= kParticleRenderVertical) {
    JobScheduler* scheduler = GetJobScheduler();
    for (size_t start = 0; start < n;) {
      const size_t chunk = std::min<size_t>(kMaxParticlesPerChunk, n - start);
      void* vertices = nullptr;
      void* indices = nullptr;
      // When no chunk can be had the loop ends, and the particles not yet written are missing from
      // this draw.
      if (!vbo.GetChunk(kParticleVertexChannels, static_cast<uint32_t>(chunk * 4), 0, kDrawQuads,
                        &vertices, &indices))
        break;
      ParticleVertex* out = static_cast<ParticleVertex*>(vertices);
      // Small chunks are written on this thread. A negative group, whether chosen here or returned
      // by the scheduler, leads to the direct path below.
      const JobScheduler::JobGroupID group =
          chunk >= static_cast<size_t>(kMinParticlesForJobs) && scheduler ? scheduler->BeginGroup(1)
                                                                          : -1;
      if (group >= 0) {
        std::vector<ParticleDrawJob> jobs;
        for (size_t first = 0; first < chunk; first += kParticlesPerJob) {
          const size_t count = std::min<size_t>(kParticlesPerJob, chunk - first);
          jobs.push_back(ParticleDrawJob{&params, &ps, attributes.color, attributes.size,
                                         attributes.frame, start + first, count, out + first * 4});
        }
        // Submitting starts only after the vector is complete, since growing it would move the
        // records that running jobs point to.
        for (ParticleDrawJob& job : jobs) scheduler->SubmitJob(group, &DrawJob, &job);
        // The wait must come before ReleaseChunk and the end of this block: until then jobs may
        // still write vertices and read their records.
        scheduler->WaitForGroup(group);
      } else {
        WriteParticleQuads(params, ps, attributes.color, attributes.size, attributes.frame, start,
                           chunk, out);
      }
      vbo.ReleaseChunk(static_cast<uint32_t>(chunk * 4), 0);
      // The vertices are already in view space, so the view matrix is the identity for this draw
      // and is put back afterwards.
      device.SetViewMatrix(identity);
      // The count is in triangles, two per quad: 100 particles make 400 vertices and 200
      // triangles.
      vbo.DrawChunk(channels, static_cast<uint32_t>(chunk * 2));
      device.SetViewMatrix(params.view);
      start += chunk;
    }
    return;
  }

  if (params.renderMode != kParticleRenderMesh || !m_CachedMesh) return;
  // The cached mesh may have been destroyed since it was read.
  if (m_Mesh.Dereference() != m_CachedMesh) return;
  const Mesh& mesh = *m_CachedMesh;
  const int V = static_cast<int>(mesh.GetVertexCount());
  const int I = static_cast<int>(m_CachedIndices.size());
  const int batch = GetMeshBatchSize(V, I);
  if (batch < 1) return;
  if (!ps.usesAxisOfRotation) return;
  const Matrix4x4f savedView = device.GetViewMatrix();
  const bool hasNormals = mesh.IsAvailable(kVertexChannelNormal);
  const bool hasColors = mesh.IsAvailable(kVertexChannelColor);
  const bool hasUV = mesh.IsAvailable(kVertexChannelUV);
  const bool hasTangents = mesh.IsAvailable(kVertexChannelTangent);
  StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
  for (size_t start = 0; start < n;) {
    const size_t count = std::min<size_t>(static_cast<size_t>(batch), n - start);
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kParticleVertexChannels, static_cast<uint32_t>(V * count),
                      static_cast<uint32_t>(I * count), kDrawIndexedTriangles, &vertices, &indices))
      break;
    ParticleVertex* out = static_cast<ParticleVertex*>(vertices);
    uint16_t* outIndices = static_cast<uint16_t*>(indices);
    // base is the first vertex of the current mesh copy within the chunk, so it restarts at 0 with
    // each chunk. The batch limit keeps it within 16 bits: 887 copies of 24 vertices end at 21288.
    uint16_t base = 0;
    for (size_t k = 0; k < count; ++k) {
      const size_t i = start + k;
      const Quaternionf q = AxisAngleToQuaternion(ps.axisOfRotation[i], ps.rotation[i]);
      const float s = attributes.size[i];
      // M includes the particle's size and is for positions. N leaves it out, so that the size
      // does not change the length of normals and tangents.
      Matrix4x4f trs, trsUnit;
      trs.SetTRS(ps.position[i], q, Vector3f(s, s, s));
      trsUnit.SetTRS(ps.position[i], q, Vector3f(1, 1, 1));
      Matrix4x4f M = params.particleToWorld;
      M *= trs;
      Matrix4x4f N = params.particleToWorld;
      N *= trsUnit;
      const ColorRGBA32 pc = attributes.color[i];
      for (int v = 0; v < V; ++v, ++out) {
        out->position = M.MultiplyPoint3(positions[v]);
        out->normal = hasNormals ? N.MultiplyVector3(mesh.GetNormalBegin()[v]) : Vector3f(0, 0, 1);
        // A missing colour channel counts as white, which leaves the tint to the particle's
        // colour.
        const ColorRGBA32 vc = hasColors ? mesh.GetChannelBegin<ColorRGBA32>(kVertexChannelColor)[v]
                                         : ColorRGBA32(255, 255, 255, 255);
        out->color = MultiplyColorBytes(pc, vc);
        const Vector2f uv =
            hasUV ? mesh.GetChannelBegin<Vector2f>(kVertexChannelUV)[v] : Vector2f(0, 0);
        out->u = uv.x;
        out->v = uv.y;
        const Vector4f tangent = hasTangents
                                     ? mesh.GetChannelBegin<Vector4f>(kVertexChannelTangent)[v]
                                     : Vector4f(1, 0, 0, 1);
        // Only the direction is transformed; w, by the usual convention the sign of the bitangent,
        // is copied unchanged.
        const Vector3f t = N.MultiplyVector3(Vector3f(tangent.x, tangent.y, tangent.z));
        out->tangent[0] = t.x;
        out->tangent[1] = t.y;
        out->tangent[2] = t.z;
        out->tangent[3] = tangent.w;
      }
      // The cached indices count from the mesh's own first vertex, so each copy shifts them: with
      // base 48, index 5 becomes 53.
      for (int j = 0; j < I; ++j)
        *outIndices++ = static_cast<uint16_t>(base + m_CachedIndices[static_cast<size_t>(j)]);
      base = static_cast<uint16_t>(base + V);
    }
    vbo.ReleaseChunk(static_cast<uint32_t>(V * count), static_cast<uint32_t>(I * count));
    // Mesh vertices are in world space, so this draw needs the real view matrix and not the
    // identity the quads use.
    device.SetViewMatrix(savedView);
    vbo.DrawChunk(channels, static_cast<uint32_t>((I / 3) * count));
    start += count;
  }
}
