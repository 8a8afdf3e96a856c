/*
 * Builds a camera's list of visible nodes and keeps destroyed renderers out of it. Cull lets the
 * scene fill the list through CullCallback, sends the will-render messages, then copies fresh
 * transform data into the nodes. Live Cullers register in one shared set, so that flushing and
 * forgetting a renderer reach all of them. A shared counter tells whether culling or rendering is
 * under way.
 */
#include "renderer/Culler.h"

#include <algorithm>
#include <set>

#include "baseclasses/GameObject.h"
#include "baseclasses/MessageIdentifier.h"
#include "core/Logging.h"
#include "renderer/CullingParameters.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"

namespace {

std::set<Culler*>& AllCullers() {
  static std::set<Culler*> cullers;
  return cullers;
}
// A count, not a flag, because culls can nest: when a will-render handler culls with a second
// Culler it goes 1, 2, 1, and the outer pass still counts as running.
int gRenderingCounter = 0;

const char kFlushWhileRendering[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside "
    "of a Render call?";

}  // namespace

bool IsRenderingOrCulling() { return gRenderingCounter > 0; }
void BeginRenderingOrCulling() { ++gRenderingCounter; }
void EndRenderingOrCulling() { --gRenderingCounter; }

Culler::Culler() { AllCullers().insert(this); }

Culler::~Culler() {
  Flush();
  AllCullers().erase(this);
}

bool Culler::CullCallback(void* context, const SceneNode& node, const AABB&) {
  Culler& culler = *static_cast<Culler*>(context);
  if (!node.cullerFlag && node.willRender) culler.m_WillRender.push_back(node.renderer);
  VisibleNode visible;
  visible.renderer = node.renderer;
  visible.layer = static_cast<int32_t>(node.layer);
  const SceneLODHooks& hooks = GetSceneLODHooks();
  visible.lodFade = hooks.getFade != nullptr ? hooks.getFade(node.lodGroup, node.lodMask) : 0.999f;
  culler.m_Output->push_back(visible);
  return true;
}

void Culler::Cull(CullingParameters& parameters, const IntermediateRenderers* intermediate,
                  VisibleNodes& output) {
  BeginRenderingOrCulling();
  if (m_Culling) {
    LogError("Recursive culling with the same camera is not possible");
    EndRenderingOrCulling();
    return;
  }
  // Kept after Cull returns, since Flush and Forget edit the caller's list through it; the list
  // must stay alive until a later Cull replaces it or the Culler is gone.
  m_Output = &output;
  output.clear();
  m_Culling = true;
  m_WillRender.clear();

  Korva::Scene* scene = GetScenePtr();
  if (parameters.cullingMask != 0 && scene != nullptr)
    scene->CullScene(parameters, &Culler::CullCallback, this, intermediate);

  if (!m_WillRender.empty()) {
    if (scene != nullptr) scene->LockRegistration(true);
    // Index walk: a renderer destroyed by a handler is taken out of the list (Forget).
    for (m_WillRenderCursor = 0;
         m_WillRenderCursor < static_cast<std::ptrdiff_t>(m_WillRender.size());
         ++m_WillRenderCursor) {
      BaseRenderer* renderer = m_WillRender[static_cast<size_t>(m_WillRenderCursor)];
      if (auto* component = dynamic_cast<Renderer*>(renderer)) {
        MessageData data;
        component->SendMessage(kOnWillRenderObject, data);
      }
    }
    if (scene != nullptr) scene->LockRegistration(false);
  }

  // Done after the messages, because a handler may have moved a renderer; copying earlier would
  // leave the node with the old placement.
  for (VisibleNode& node : output) {
    BaseRenderer* renderer = node.renderer;
    if (renderer->IsTransformDirty() || renderer->IsBoundsDirty()) {
      renderer->UpdateTransformInfo();
      renderer->ClearDirtyFlags();
    }
    node.transformInfo = renderer->GetTransformInfoRaw();
  }
  m_Culling = false;
  EndRenderingOrCulling();
}

void Culler::Flush() {
  if (IsRenderingOrCulling() && m_Output != nullptr && !m_Output->empty())
    LogError(kFlushWhileRendering);
  if (m_Output != nullptr) m_Output->clear();
}

void Culler::FlushAll() {
  if (IsRenderingOrCulling()) LogError(kFlushWhileRendering);
  const int saved = gRenderingCounter;
  gRenderingCounter = 0;  // the one report above is enough
  for (Culler* culler : AllCullers()) culler->Flush();
  // Restored so that passes still open find their own count when they end.
  gRenderingCounter = saved;
  if (Korva::Scene* scene = GetScenePtr()) {
    scene->EndFrameVisibility();
    scene->ResetVisibility();
  }
}

void Culler::Forget(const BaseRenderer* renderer) {
  for (size_t i = 0; i < m_WillRender.size();) {
    if (m_WillRender[i] == renderer) {
      m_WillRender.erase(m_WillRender.begin() + static_cast<std::ptrdiff_t>(i));
      // Entries behind the erased one shift down, so the cursor follows. Erasing index 1 with the
      // cursor at 2 moves it to 1, and the loop's increment then reaches the old index 3. Erasing
      // index 0 at cursor 0 gives -1, hence the signed type.
      if (static_cast<std::ptrdiff_t>(i) <= m_WillRenderCursor) --m_WillRenderCursor;
    } else {
      ++i;
    }
  }
  if (m_Output != nullptr)
    m_Output->erase(
        std::remove_if(m_Output->begin(), m_Output->end(),
                       [renderer](const VisibleNode& n) { return n.renderer == renderer; }),
        m_Output->end());
}

void Culler::ForgetRendererEverywhere(const BaseRenderer* renderer) {
  for (Culler* culler : AllCullers()) culler->Forget(renderer);
}
