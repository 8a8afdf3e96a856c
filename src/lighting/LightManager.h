// LightManager: the list of the level's enabled lights, the brightest directional (main) light,
// the per-camera light culling and the per-object light choice: main light, additional pixel
// lights, up to four vertex lights and spherical harmonics for the forward loop, or a plain list
// of fixed-function lights for the vertex-lit loop.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/LinkedList.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "renderer/Culler.h"

class Light;
struct LightCullParameters;

struct VisibleLight {
  Light* light = nullptr;
  bool visible = false;
  float viewDepth = 0.0f;
  AABB bounds;
};

struct LightCandidate {
  Light* light;
  float importance;
  bool visible;
};

// One object's forward lights; the light pointers follow the block in the same buffer: first the
// additional pixel lights, then the vertex lights.
struct ObjectForwardLights {
  float sh[27];  // nine coefficients × (r, g, b), coefficient-major
  Light* mainLight;
  int32_t addLightCount;
  int32_t vertexLightCount;
  float lastAddLightBlend;
  float lastVertexLightBlend;

  Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
  Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
  Light* const* GetVertexLights() const { return GetLights() + addLightCount; }
  size_t GetSize() const {
    return sizeof(ObjectForwardLights) + sizeof(Light*) * (addLightCount + vertexLightCount);
  }
};

// One object's fixed-function lights: the count, then the light pointers in the same buffer.
struct alignas(8) ObjectVertexLights {
  int32_t count;
  Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
};

// A growable byte block; its size is what has been appended.
typedef std::vector<uint8_t> LightBuffer;

class LightManager {
 public:
  LightManager();
  ~LightManager();
  LightManager(const LightManager&) = delete;
  LightManager& operator=(const LightManager&) = delete;

  void AddLight(Light* light);
  void RemoveLight(Light* light);
  void UpdateMainLight(Light& light);
  void RecalculateMainLight();
  Light* GetMainLight() const { return m_MainLight; }
  float GetMainLightBrightness() const { return m_MainBrightness; }
  List<Light>& GetLights() { return m_Lights; }

  void BeginLightCulling(const LightCullParameters& parameters);
  void EndLightCulling();
  void CullLights(const LightCullParameters& parameters);
  const std::vector<VisibleLight>& GetVisibleLights() const { return m_VisibleLights; }
  bool IsCulling() const { return m_CullingStarted; }

  // Appends the sorted candidates to scratch and returns their number.
  int FindLightsForObject(const VisibleNode& node, uint32_t layerMask, bool excludeAutomatic,
                          LightBuffer& scratch) const;
  // Appends one ObjectForwardLights block to out; returns its offset.
  size_t FindForwardLightsForObject(const VisibleNode& node, bool lightmapped, bool dualLightmaps,
                                    bool vertexLitOnly, int pixelLightCount, bool noAdditionalPass,
                                    const ColorRGBAf& ambient, LightBuffer& out,
                                    LightBuffer& scratch) const;
  // Appends to out every value of the visible lights that FindForwardLightsForObject reads, so
  // that two frames whose bytes are equal choose alike for an object whose own inputs are
  // equal; false (nothing to compare) where the choice also depends on the renderer itself (the
  // scene's light probes).
  bool AppendForwardChoiceInputs(LightBuffer& out) const;
  // Appends a 32-bit count n and n light pointers to out; returns the offset.
  size_t FindVertexLightsForObject(const VisibleNode& node, bool lightmapped, LightBuffer& out,
                                   LightBuffer& scratch) const;

  // The fade of the cut-off candidate k, or a negative value when none applies.
  static float ComputeLightFade(const LightCandidate* candidates, int count, int k);
  static void AccumulateLightSH(const VisibleNode& node, Light& light, float sh[27], float weight);

 private:
  List<Light> m_Lights;
  std::vector<VisibleLight> m_VisibleLights;
  Light* m_MainLight = nullptr;
  float m_MainBrightness = 0.0f;
  bool m_CullingStarted = false;
  bool m_ResultsReady = false;
};

// The current level's light manager (through its render settings), or null.
LightManager* GetLightManagerPtr();
