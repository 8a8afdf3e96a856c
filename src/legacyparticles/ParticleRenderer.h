// ParticleRenderer (class 26): draws the particles of its scene object's legacy emitter as
// camera-facing, velocity-stretched or plane-locked quads through the device's streaming
// buffer, optionally sorted back to front and animated through a grid of texture frames.
#pragma once

#include <vector>

#include "legacyparticles/Particle.h"
#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "renderer/Renderer.h"

// The 36-byte vertex of a particle quad (channels position, normal, colour, uv: mask 15).
struct ParticleVertex {
  Vector3f position;  // view space
  Vector3f normal;    // always (0, 0, 1)
  ColorRGBA32 color;
  Vector2f uv;
};
static_assert(sizeof(ParticleVertex) == 36, "the particle vertex layout");

// The grid of texture frames a particle runs through over its life.
struct UVAnimation {
  int xTile = 1;
  int yTile = 1;
  float cycles = 1.0f;

  static const char* GetTypeString() { return "UVAnimation"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.TransferWithTypeString(xTile, "x Tile", "int", 2048);
    transfer.TransferWithTypeString(yTile, "y Tile", "int", 2048);
    transfer.Transfer(cycles, "cycles", 2048);
  }
};

// What one draw needs besides the particles: the particle-to-view matrix and the current
// camera's values, in the particles' space.
struct LegacyParticleDrawParams {
  Matrix4x4f particleToView;
  Vector3f cameraVelocity;
  Vector3f cameraForward{0.0f, 0.0f, 1.0f};  // world, for the vertical mode
  float farPlaneWidth = 0.0f;
  float farDistance = 1.0f;
  bool orthographic = false;
  bool limitSize = false;  // without a camera the quads keep their sizes
};

class ParticleRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer, 26)
 public:
  enum RenderMode {
    kBillboard = 0,
    kStretched = 1,
    kSortedBillboard = 2,
    kTail = 3,
    kHorizontal = 4,
    kVertical = 5,
  };
  struct UVFrame {
    float u, v, width, height;
  };

  ParticleRenderer(MemoryLabel label, ObjectCreationMode mode);

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void UpdateTransformInfo() override;
  void UpdateRendererRegistration() override;
  void Render(int subsetIndex, const ChannelBindings& channels) override;

  // The emitter's per-frame call: queues this renderer in the renderer update list.
  void UpdateParticleRenderer();

  void GenerateUVFrames();
  const std::vector<UVFrame>& GetUVFrames() const { return m_UVFrames; }
  // The four vertices of every particle in array order; false (nothing written) for a render
  // mode outside 0-5.
  bool GenerateVertices(const Particle* particles, size_t count,
                        const LegacyParticleDrawParams& params, ParticleVertex* out) const;
  // Back to front in place by view depth; equal depths keep their order, and the order persists
  // in the array.
  static void SortByDepth(ParticleArray& particles, const Matrix4x4f& particleToView);

  float m_CameraVelocityScale = 0.0f;
  int m_StretchParticles = kBillboard;
  float m_LengthScale = 2.0f;
  float m_VelocityScale = 0.0f;
  float m_MaxParticleSize = 0.25f;
  UVAnimation m_UVAnimation;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.TransferWithTypeString(m_StretchParticles, "m_StretchParticles", "int", 2048);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 2048);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
  }

 private:
  bool FillDrawParams(const ParticleEmitterInfo& info, LegacyParticleDrawParams& params);

  std::vector<UVFrame> m_UVFrames;
};
