// Culler: one camera's cull. It asks the scene registry for the visible renderer nodes, sends
// "OnWillRenderObject" to the renderers whose scripts want it, and then copies each visible
// renderer's current transform data into its visible node. VisibleNode is that output record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/BaseRenderer.h"

struct CullingParameters;
class IntermediateRenderers;

struct VisibleNode {
  TransformInfo transformInfo;
  BaseRenderer* renderer = nullptr;
  float lodFade = 0.999f;  // fully visible
  // The renderer's layer as the scene keeps it for the cull, so that the lights' layer test
  // need not load each renderer's scene object; -1 (a node made by hand) asks the renderer.
  int32_t layer = -1;
};
typedef std::vector<VisibleNode> VisibleNodes;

class Culler {
 public:
  Culler();
  ~Culler();
  Culler(const Culler&) = delete;
  Culler& operator=(const Culler&) = delete;

  void Cull(CullingParameters& parameters, const IntermediateRenderers* intermediate,
            VisibleNodes& output);
  // Empties the output list of the last cull.
  void Flush();
  // Flushes every culler, then ends and resets the scene's visibility (level unload).
  static void FlushAll();
  // Takes a renderer that is going away out of every culler's lists.
  static void ForgetRendererEverywhere(const BaseRenderer* renderer);

  bool IsCulling() const { return m_Culling; }

 private:
  static bool CullCallback(void* context, const struct SceneNode& node, const AABB& bounds);
  void Forget(const BaseRenderer* renderer);

  VisibleNodes* m_Output = nullptr;
  std::vector<BaseRenderer*> m_WillRender;
  std::ptrdiff_t m_WillRenderCursor = -1;  // next entry to notify during step 5
  bool m_Culling = false;
};

// Whether a cull, a camera render or a depth-texture pass is under way.
bool IsRenderingOrCulling();
// Raised and lowered in pairs by culling and camera rendering.
void BeginRenderingOrCulling();
void EndRenderingOrCulling();
