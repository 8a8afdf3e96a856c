/*
 * Links each culling Animation to whatever reports whether it can be seen, and turns those reports
 * into SetVisible calls. Attach builds one link per animation: with renderer-based culling the
 * link claims renderers in the hierarchy, otherwise it joins the scene's list and supplies bounds
 * and a layer on request. Links() owns the stored links until Detach removes and deletes them.
 * Renderers and scene hold plain pointers back to a link, so its destructor has to withdraw them.
 */
#include "renderer/AnimationCulling.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "animation/Animation.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"

namespace {

class CullingLink;
std::unordered_map<Animation*, CullingLink*>& Links() {
  static std::unordered_map<Animation*, CullingLink*> links;
  return links;
}

// Every report ends with the animation's SetVisible, which may update it at once and so run
// event handlers that destroy it (and with it this link): nothing touches the link afterwards.
class CullingLink : public RendererCullingAnimation, public CulledAnimation {
 public:
  explicit CullingLink(Animation& animation) : m_Animation(animation) {}
  ~CullingLink() override {
    for (Renderer* renderer : m_Renderers) renderer->SetCullingAnimation(nullptr);
    // The stored scene is only dereferenced while it is still the current one; after a scene
    // change the pointer may no longer be valid.
    if (m_InScene != nullptr && GetScenePtr() == m_InScene) m_InScene->RemoveCulledAnimation(*this);
  }

  // Collects the first renderer of each scene object below the animation's; false (with
  // nothing collected) when one of them already culls another animation.
  bool CollectRenderers() {
    Transform* root = m_Animation.QueryComponent<Transform>();
    if (root != nullptr && !Collect(*root)) {
      // The walk may have claimed some renderers before it met the conflict. With three objects
      // whose third renderer belongs to another animation, the first two are released here and the
      // third keeps its owner.
      for (Renderer* renderer : m_Renderers) renderer->SetCullingAnimation(nullptr);
      m_Renderers.clear();
      return false;
    }
    return true;
  }
  bool AnyRendererVisible() const {
    for (Renderer* renderer : m_Renderers)
      if (renderer->IsVisibleInScene()) return true;
    // An empty list also ends here, so a hierarchy without renderers counts as not visible.
    return false;
  }
  void JoinScene(Korva::Scene& scene) {
    m_InScene = &scene;
    scene.AddCulledAnimation(*this);
  }

  // Renderer reports.
  void RendererBecameVisible() override { m_Animation.SetVisible(true); }
  // One renderer going out of view proves nothing about the others, so the list is asked again.
  void CheckRendererVisibility() override { m_Animation.SetVisible(AnyRendererVisible()); }
  void RemoveRenderer(Renderer& renderer) override {
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
      if (m_Renderers[i] != &renderer) continue;
      // Order carries no meaning in the list, so the last entry fills the gap: removing A from A,
      // B, C leaves C, B.
      m_Renderers[i] = m_Renderers.back();
      m_Renderers.pop_back();
      return;
    }
  }

  // Scene reports.
  AABB GetCullingBounds() override {
    const AABB local = m_Animation.GetCullingAABB();
    Transform* transform = m_Animation.QueryComponent<Transform>();
    return transform != nullptr ? TransformAABBByMatrix(local, transform->GetLocalToWorldMatrix())
                                : local;
  }
  uint32_t GetCullingLayer() override {
    Korva::GameObject* go = m_Animation.GetGameObjectPtr();
    return go != nullptr ? go->GetLayer() : 0u;
  }
  void SetCullingVisible(bool visible) override { m_Animation.SetVisible(visible); }

 private:
  bool Collect(Transform& transform) {
    if (Korva::GameObject* go = transform.GetGameObjectPtr()) {
      for (int i = 0; i < go->GetComponentCount(); ++i) {
        auto* renderer = dynamic_cast<Renderer*>(&go->GetComponentAtIndex(i));
        if (renderer == nullptr) continue;
        if (renderer->GetCullingAnimation() != nullptr) return false;
        renderer->SetCullingAnimation(this);
        m_Renderers.push_back(renderer);
        break;
      }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
      if (!Collect(transform.GetChild(i))) return false;
    return true;
  }

  Animation& m_Animation;
  std::vector<Renderer*> m_Renderers;
  Korva::Scene* m_InScene = nullptr;
};

void Detach(Animation& animation) {
  auto it = Links().find(&animation);
  if (it == Links().end()) return;
  CullingLink* link = it->second;
  Links().erase(it);
  delete link;
}

void Attach(Animation& animation) {
  Detach(animation);
  auto* link = new CullingLink(animation);
  bool visible = true;
  if (animation.GetCullingType() == Animation::kCulling_BasedOnRenderers) {
    if (!link->CollectRenderers()) {
      // The failed collection emptied the link's list, so this delete leaves the other animation's
      // renderers untouched.
      delete link;
      Korva::GameObject* go = animation.GetGameObjectPtr();
      LogInfo(std::string("Multiple visibility culling animations in the same hierarchy, "
                          "animation culling for animation component in ") +
                  (go != nullptr ? go->GetName() : "") + " will be turned off.",
              animation.GetInstanceID());
      animation.SetCullingType(Animation::kCulling_AlwaysAnimate);
      return;
    }
    visible = link->AnyRendererVisible();
  } else if (Korva::Scene* scene = GetScenePtr()) {
    // Reported by the cameras from the next cull on; without a scene nothing would ever
    // report, so the animation stays visible.
    link->JoinScene(*scene);
    visible = false;
  }
  // Stored before SetVisible, because a handler run by that call may destroy the animation, and
  // Detach must then find the link to free it.
  Links()[&animation] = link;
  animation.SetVisible(visible);
}

}  // namespace

void InstallAnimationCulling() {
  AnimationCullingHooks hooks;
  hooks.attach = &Attach;
  hooks.detach = &Detach;
  SetAnimationCullingHooks(hooks);
}

int GetAnimationCullingLinkCount() { return static_cast<int>(Links().size()); }
