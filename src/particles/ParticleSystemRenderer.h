// ParticleSystemRenderer (class 199): draws the particles of the ParticleSystem on its scene
// object, and of its sub-emitters without a renderer of their own, as camera-facing, stretched,
// horizontal or vertical quads or as mesh copies, through the device's streaming vertex buffer.
#pragma once

#include "baseclasses/PPtr.h"
#include "containers/dynamic_array.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "renderer/Renderer.h"

class Mesh;
class ParticleSystem;
struct ParticleSystemParticles;

enum ParticleRenderMode {
  kParticleRenderBillboard = 0,
  kParticleRenderStretched = 1,
  kParticleRenderHorizontal = 2,
  kParticleRenderVertical = 3,
  kParticleRenderMesh = 4,
};
enum ParticleSortMode {
  kParticleSortNone = 0,
  kParticleSortByDistance = 1,
  kParticleSortYoungestFirst = 2,
  kParticleSortOldestFirst = 3,
};

// What every vertex writer of one draw reads.
struct ParticleDrawParams {
  Matrix4x4f view;
  Matrix4x4f particleToWorld;
  Vector3f cameraVelocity{0, 0, 0};
  const Mesh* mesh = nullptr;
  const uint16_t* meshIndices = nullptr;
  int meshIndexCount = 0;
  int renderMode = kParticleRenderBillboard;
  int tilesX = 1;
  int tilesY = 1;
  float maxParticleSize = 0.5f;
  float cameraVelocityScale = 0.0f;
  float lengthScale = 2.0f;
  float velocityScale = 0.0f;
  float farPlaneWidth = 1.0f;
  float farClip = 1.0f;
  bool orthographic = false;
};

// The particle vertex: position, normal, colour, uv0, tangent (channel mask 47).
struct ParticleVertex {
  Vector3f position;
  Vector3f normal;
  ColorRGBA32 color;
  float u, v;
  float tangent[4];
};
static_assert(sizeof(ParticleVertex) == 52, "particle vertex");
constexpr uint32_t kParticleVertexChannels = 47;

// Writes 4 vertices per particle for [first, first + count) in a quad mode.
void WriteParticleQuads(const ParticleDrawParams& params, const ParticleSystemParticles& ps,
                        const ColorRGBA32* colors, const float* sizes, const float* frames,
                        size_t first, size_t count, ParticleVertex* out);

class ParticleSystemRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer, 199)
 public:
  static constexpr int kMaxParticlesPerChunk = 5333;
  static constexpr int kMinParticlesForJobs = 1536;
  static constexpr int kParticlesPerJob = 1024;

  ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);
  ~ParticleSystemRenderer() override;

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void UpdateLocalAABB() override;
  void UpdateRendererRegistration() override;
  void Render(int subsetIndex, const ChannelBindings& channels) override;
  float GetSortingFudge() const override { return m_SortingFudge; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  void SetWorldAABB(const AABB& bounds);
  AABB GetWorldAABB() const { return m_Bounds; }
  AABB GetLocalAABB();
  void UpdateCachedMesh();

  int GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(int mode) { m_RenderMode = mode; }
  int GetSortMode() const { return m_SortMode; }
  void SetSortMode(int mode) { m_SortMode = mode; }
  float GetMaxParticleSize() const { return m_MaxParticleSize; }
  void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
  void SetVelocityScale(float v) { m_VelocityScale = v; }
  void SetLengthScale(float v) { m_LengthScale = v; }
  void SetCameraVelocityScale(float v) { m_CameraVelocityScale = v; }
  void SetMesh(Mesh* mesh);
  const Mesh* GetCachedMesh() const { return m_CachedMesh; }
  const dynamic_array<uint16_t>& GetCachedIndices() const { return m_CachedIndices; }

  // Sorts the storage in place by a sort mode; the matrix is used by mode 1 only.
  static void SortParticles(const Matrix4x4f& matrix, ParticleSystemParticles& ps, int mode);
  // The axis-of-rotation array on the system and on its rendererless sub-emitters.
  static void RequireAxisOfRotation(ParticleSystem& system, bool isRoot);
  // Particles per mesh batch for V vertices and I indices (0 when none fit).
  static int GetMeshBatchSize(int vertexCount, int indexCount);

  // The draw parameters of the camera now rendering (tests set them directly).
  void RenderParticles(const ParticleDrawParams& params, ParticleSystem& system,
                       ParticleSystemParticles& ps, const ChannelBindings& channels);

 private:
  int m_RenderMode = kParticleRenderBillboard;
  float m_MaxParticleSize = 0.5f;
  float m_CameraVelocityScale = 0.0f;
  float m_VelocityScale = 0.0f;
  float m_LengthScale = 2.0f;
  float m_SortingFudge = 0.0f;
  int m_SortMode = kParticleSortNone;
  PPtr<Mesh> m_Mesh;
  Mesh* m_CachedMesh = nullptr;
  dynamic_array<uint16_t> m_CachedIndices;
  AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_RenderMode, "m_RenderMode");
  transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
  transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
  transfer.Transfer(m_VelocityScale, "m_VelocityScale");
  transfer.Transfer(m_LengthScale, "m_LengthScale");
  transfer.Transfer(m_SortingFudge, "m_SortingFudge");
  transfer.Transfer(m_SortMode, "m_SortMode");
  transfer.Transfer(m_Mesh, "m_Mesh");
}
