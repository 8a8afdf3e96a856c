#include "animation/AnimationManager.h"

#include "animation/Animation.h"
#include "input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(AnimationManager, false)

AnimationManager::AnimationManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {}

AnimationManager::~AnimationManager() {
  m_UpdateList.clear();
  m_FixedUpdateList.clear();
}

void AnimationManager::Join(Animation& animation) {
  AnimationList& list = animation.GetAnimatePhysics() ? m_FixedUpdateList : m_UpdateList;
  list.push_back(animation.GetManagerNode());
}

void AnimationManager::Update() {
  TimeManager* time = GetTimeManagerPtr();
  const double now = time != nullptr ? time->GetCurTime() : 0.0;
  const bool fixedStep = time != nullptr && time->IsUsingFixedTimeStep();
  AnimationList& list = fixedStep ? m_FixedUpdateList : m_UpdateList;
  // The walk takes its nodes from a private head: whatever leaves is simply gone from it, and
  // whatever joins lands in the real list behind the nodes already moved back.
  AnimationList pending;
  pending.swap(list);
  while (!pending.empty()) {
    ListNode<Animation>& node = pending.front();
    list.push_back(node);
    node->UpdateAnimation(now);
  }
}

AnimationManager* GetAnimationManagerPtr() {
  Object* manager = GetManagerFromContext(kAnimationManagerSlot);
  if (manager == nullptr ||
      !Object::IsDerivedFromClassID(*manager, AnimationManager::GetClassIDStatic()))
    return nullptr;
  return static_cast<AnimationManager*>(manager);
}
