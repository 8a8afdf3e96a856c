// RenderLoop: one camera's render-loop state and the dispatch that turns its visible nodes into
// queue records per material, splits them at queue 2500 into the opaque and transparent queues
// and draws each through the forward or vertex-lit loop, with the skybox between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera/ImageFilters.h"
#include "camera/RenderLoopLights.h"
#include "gfx/RenderBatchQueue.h"
#include "lighting/LightCullParameters.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"
#include "renderer/Culler.h"

class Camera;
class RenderTexture;
class Shader;
namespace Korva {
class Material;
}

// One drawn material of a visible renderer.
struct RenderQueueRecord {
  Korva::Material* material = nullptr;
  int16_t queue = 0;
  uint16_t subset = 0;
  int32_t materialIndex = 0;
  int32_t staticBatchIndex = 0;
  float sortDistance = 0.0f;  // larger is nearer
  float viewDepth = 0.0f;
  const VisibleNode* node = nullptr;
  Shader* shader = nullptr;
};
typedef std::vector<RenderQueueRecord> RenderQueue;

// The forward loop's pass record: an object (queue record) index and the flag word: bit 24 the
// object's first pass, bit 25 the object has several passes, bits 8-15 the light mode, bits 0-7
// the pass index.
struct ForwardPassRecord {
  int32_t object;
  uint32_t flags;
  enum : uint32_t { kFirstPass = 1u << 24, kMultiPass = 1u << 25 };
  int LightMode() const { return static_cast<int>((flags >> 8) & 0xFF); }
  int PassIndex() const { return static_cast<int>(flags & 0xFF); }
};

// The vertex-lit loop's pass record: an object index and the flag word: bit 16 the object's first
// pass, bit 17 the object has several passes, bits 0-7 the pass index.
struct VertexLitPassRecord {
  int32_t object;
  uint32_t flags;
  enum : uint32_t { kFirstPass = 1u << 16, kMultiPass = 1u << 17 };
  int PassIndex() const { return static_cast<int>(flags & 0xFF); }
};

class RenderLoop {
 public:
  explicit RenderLoop(Camera& camera);
  ~RenderLoop();

  Camera& GetCamera() const { return m_Camera; }
  void Prepare();
  // The camera's image filters: prepared before the scene, run after the opaque queue and at
  // the end of the camera.
  ImageFilters& GetImageFilters() { return m_ImageFilters; }
  bool HasOpaqueImageFilters() const { return m_ImageFilters.HasOpaqueFilters(); }
  void PrepareImageFilters(bool force, bool hdr) { m_ImageFilters.Prepare(force, hdr); }
  RenderTexture* GetImageFilterTarget() const { return m_ImageFilters.GetFirstTarget(); }
  void RunImageFilters(RenderTexture* destination, bool afterOpaque);
  void RunFinalImageFilters(RenderTexture* destination) { RunImageFilters(destination, false); }
  void ReleaseFrameResources() {}

  RenderQueue& GetOpaqueQueue() { return m_Opaque; }
  RenderQueue& GetTransparentQueue() { return m_Transparent; }
  const Matrix4x4f& GetViewMatrix() const { return m_ViewMatrix; }
  const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
  bool IsOrthographic() const { return m_Orthographic; }
  int GetRangeStart() const { return m_RangeStart; }
  int GetRangeEnd() const { return m_RangeEnd; }
  void SetRange(int start, int end) {
    m_RangeStart = start;
    m_RangeEnd = end;
  }
  // The pass records of the last forward draw, in drawing order.
  const std::vector<ForwardPassRecord>& GetLastPassRecords() const { return m_PassRecords; }
  std::vector<ForwardPassRecord>& PassRecords() { return m_PassRecords; }
  // The pass records of the last vertex-lit draw, in drawing order.
  const std::vector<VertexLitPassRecord>& GetLastVertexLitPassRecords() const {
    return m_VertexLitPassRecords;
  }
  std::vector<VertexLitPassRecord>& VertexLitPassRecords() { return m_VertexLitPassRecords; }
  // The subshader of each object (queue record) of the last build; -1 for none.
  std::vector<int32_t>& ObjectSubShaders() { return m_ObjectSubShaders; }
  // Consecutive draws of equal pass state, handed to the mesh renderers' batch drawing.
  RenderBatchQueue& GetBatcher() { return m_Batcher; }
  // The lights of each object of the last build, and the camera's light-cull record.
  RenderLoopLights& ObjectLights() { return m_Lights; }
  const LightCullParameters& GetLightCullParameters() const { return m_LightCull; }

 private:
  Camera& m_Camera;
  Matrix4x4f m_ViewMatrix;
  Vector3f m_CameraPosition;
  bool m_Orthographic = false;
  int m_RangeStart = 0, m_RangeEnd = 5000;
  RenderQueue m_Opaque;
  RenderQueue m_Transparent;
  std::vector<ForwardPassRecord> m_PassRecords;
  std::vector<VertexLitPassRecord> m_VertexLitPassRecords;
  std::vector<int32_t> m_ObjectSubShaders;
  RenderBatchQueue m_Batcher;
  RenderLoopLights m_Lights;
  LightCullParameters m_LightCull;
  ImageFilters m_ImageFilters;
};

void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& nodes);
// Builds the sorted pass records of one queue for the forward (path 1) or vertex-lit (path 0)
// loop (GetLastPassRecords or GetLastVertexLitPassRecords); the drawing step walks them.
void BuildPassRecords(RenderLoop& loop, const RenderQueue& queue, bool opaque, int path);
void RenderForwardShaderLoop(RenderLoop& loop, RenderQueue& queue, bool opaque, bool linear);
void RenderVertexLitLoop(RenderLoop& loop, RenderQueue& queue, bool opaque, bool linear);
// The inverse scale and LOD fade of the object about to be drawn.
void SetObjectScaleAndFade(float invScale, float lodFade);
// Whether the quality level enables every option the pass of that index in the first subshader
// of the material's shader requires (false for a pass that does not exist).
bool IsPassEnabledByQuality(int pass, Korva::Material& material);
// Draws every visible renderer's materials with the subshader of replacement whose tag value
// matches the material's own shader (any material and the first subshader for an empty tag):
// grouped by subshader, nearer first, with the active camera's view; no lights, batching or
// queues.
void RenderReplacementShaderLoop(const VisibleNodes& nodes, Shader& replacement,
                                 const std::string& tag);
