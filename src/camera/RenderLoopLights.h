// The render loops' side of the light choice: per object, the light block chosen by the light
// manager (forward) or the fixed-function light list (vertex-lit), kept in the loop's light
// buffer, and the per-pass setup that hands those lights to the device.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/AABB.h"
#include "lighting/LightManager.h"
#include "math/Matrix4x4f.h"
#include "math/Vector4f.h"

class RenderLoop;
struct VisibleNode;

// The lights of the objects of one queue build.
class RenderLoopLights {
 public:
  // Empties the buffers (their capacity stays).
  void Clear();
  // Reads the per-frame inputs (quality, render settings, lightmap settings) for a build of
  // objectCount objects of the forward (1) or vertex-lit (0) loop; queue names the queue built
  // (0 opaque, 1 transparent), whose objects' forward choices are kept from its last build.
  void BeginBuild(int path, size_t objectCount, int queue = 0);
  // Appends the object's forward block (path 1) or vertex-light list (path 0) and records its
  // offset; returns whether the object has additional pixel lights. A forward block is the one
  // kept from the queue's last build where the object at that place had the same inputs and the
  // lights the same values (what the choice reads is compared, so nothing needs telling when a
  // light or a renderer changes).
  bool Gather(int object, const VisibleNode& node, bool lightmapped, bool vertexLitOnly,
              bool noAdditionalPass);
  const ObjectForwardLights& Forward(int object) const;
  // Starts fetching the object's light block into the cache (the draw loop, a few passes ahead).
  void Prefetch(int object) const;
  const ObjectVertexLights& Vertex(int object) const;
  int GetPath() const { return m_Path; }
  // The option bits the quality level enables (bit 0: soft vegetation), read by BeginBuild.
  int GetEnabledPassOptions() const { return m_EnabledPassOptions; }
  // Whether two objects are lit alike (same blocks or lists, fades within 0.000001), so that
  // their passes may share a batch; false for -1.
  bool SameLights(int a, int b) const;

  // The device setup of a pass that is not an additional-light pass: modes 0 to 4 of the
  // forward loop, any mode of the vertex-lit loop.
  void SetupPass(int object, int lightMode) const;

 private:
  // An object's forward block as the last build chose it, with the inputs it was chosen from.
  struct KeptChoice {
    static constexpr int kMaxLights = 8;
    uint64_t stamp = 0;  // m_Stamp of the lights it was chosen under; 0 for none
    const void* renderer = nullptr;
    Matrix4x4f worldMatrix;
    AABB worldAABB, localAABB;
    float invScale = 0.0f;
    int32_t layer = 0;
    uint32_t flags = 0;
    uint32_t size = 0;
    alignas(8) uint8_t block[sizeof(ObjectForwardLights) + kMaxLights * sizeof(Light*)];
  };
  static uint32_t ChoiceFlags(bool lightmapped, bool vertexLitOnly, bool noAdditionalPass);
  static bool SameInputs(const KeptChoice& kept, const VisibleNode& node, uint32_t flags);

  LightManager* m_Manager = nullptr;  // the render settings' own, read by BeginBuild
  LightBuffer m_Data;
  // The build-wide inputs of the forward choice as the last build read them, and its stamp
  // (raised whenever they change); the kept choices of each queue's objects, by place.
  LightBuffer m_ChoiceInputs, m_ChoiceInputsNow;
  uint64_t m_Stamp = 0;
  bool m_Keep = false;
  std::vector<KeptChoice> m_Kept[2];
  std::vector<KeptChoice>* m_KeptQueue = nullptr;
  LightBuffer m_Scratch;
  std::vector<size_t> m_Offsets;
  int m_Path = 1;
  // Per build: the quality level's pixel light count, the ambient and dual lightmaps.
  int m_PixelLightCount = 0;
  int m_EnabledPassOptions = 0;
  ColorRGBAf m_Ambient;
  bool m_DualLightmaps = false;
};

// The pass option bits the current quality level enables (bit 0: soft vegetation).
int GetQualityPassOptions();

class RenderSettings;
// Per pass: the device ambient from the render settings (GetRenderSettings(), looked up by the
// caller once for its run of passes); none sets nothing.
void SetupAmbientForPass(const RenderSettings* settings);

class LightmapSettings;
// The lightmap keywords and built-in values of an object's lightmap index: "LIGHTMAP_OFF" and
// "DIRLIGHTMAP_OFF" alone when the settings have no first texture for it; else "LIGHTMAP_ON",
// "DIRLIGHTMAP_ON" or "_OFF" by the directional mode (2), its three textures (white for a missing
// second or third), "korva_LightmapST" = tilingOffset and, with bindMatrix, the matching
// "korva_LightmapMatrix".
void SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex,
                          const Vector4f& tilingOffset, bool bindMatrix);
// Whether the settings hold a first lightmap texture for the index (what the vertex-lit loop
// calls lightmapped).
bool HasLightmapTexture(const LightmapSettings* settings, int lightmapIndex);
