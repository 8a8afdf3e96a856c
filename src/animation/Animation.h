// Animation (class 111): the component that plays keyframed clips on its scene object and the
// hierarchy below it. It owns one AnimationState per clip, plays, cross-fades, blends, queues
// and stops them, stays in the animation manager's lists while it has something to animate,
// and in each update advances its states and writes the blended pose into the bound targets.
#pragma once

#include <string>
#include <vector>

#include "animation/AnimationBinder.h"
#include "baseclasses/Behaviour.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "geometry/AABB.h"

class AnimationClip;
class AnimationState;
class Transform;

// Who reports an Animation's visibility when it culls (types 1 to 3): the areas that own
// renderers and the scene install these; without them a culling component counts as visible.
struct AnimationCullingHooks {
  // Starts and stops the visibility reports for the component's current culling type.
  void (*attach)(class Animation& animation) = nullptr;
  void (*detach)(class Animation& animation) = nullptr;
};
void SetAnimationCullingHooks(const AnimationCullingHooks& hooks);

class Animation : public Behaviour {
  DECLARE_OBJECT_CLASS(Animation, Behaviour, 111)
 public:
  enum PlayMode { kStopSameLayer = 0, kQueue = 1, kStopAll = 4 };
  enum CullingType {
    kCulling_AlwaysAnimate = 0,
    kCulling_BasedOnRenderers = 1,
    kCulling_BasedOnClipBounds = 2,
    kCulling_BasedOnUserBounds = 3,
  };
  enum DirtyFlags { kRebindDirtyMask = 1, kLayersDirtyMask = 2 };
  static constexpr int kMaxActiveStates = 32;
  typedef std::vector<AnimationState*> States;
  typedef std::vector<PPtr<AnimationClip>> Clips;

  struct QueuedAnimation {
    int mode = 0;
    int queue = 0;  // 0: start after the others
    float fadeLength = 0.0f;
    AnimationState* state = nullptr;
  };

  Animation(MemoryLabel label, ObjectCreationMode mode);
  ~Animation() override;

  void AwakeFromLoad(int mode) override;
  void Deactivate(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // States.
  void BuildAnimationStates();
  AnimationState* GetState(const std::string& name);
  AnimationState* GetStateAtIndex(int index);
  int GetStateCount();
  States& GetStates() { return m_States; }

  // Playback.
  bool Play(const std::string& name, int mode);
  bool Play(AnimationState& state, int mode);
  bool PlayDefaultAnimation(int mode);
  void CrossFade(const std::string& name, float fadeLength, int mode);
  void CrossFade(AnimationState& state, float fadeLength, int mode, bool stopQueued);
  void Blend(const std::string& name, float targetWeight, float fadeLength);
  void Blend(AnimationState& state, float targetWeight, float fadeLength);
  AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int mode);
  AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int mode);
  void Stop();
  bool IsPlaying(const std::string& name);
  bool IsPlayingAny() const;
  void SetWrapMode(int mode);
  int GetWrapMode() const { return m_WrapMode; }

  // The per-update step with the global time in seconds.
  void UpdateAnimation(double time);
  // Culling report: joining the manager's list because of it updates at once.
  void SetVisible(bool visible);
  bool IsVisible() const { return m_Visible; }

  // Sampling and binding (AnimationSampling.cpp).
  void Sample();
  void RebuildBinding();
  void ClearBinding();
  bool RebuildActiveStates();
  // Writes one clip onto a scene object without states, with the clip's own binding.
  static void SampleClipOnObject(Korva::GameObject& gameObject, AnimationClip& clip, float time,
                                 int wrapMode);

  // Serialized values.
  AnimationClip* GetClip() const;
  void SetClip(AnimationClip* clip);
  Clips& GetClips() { return m_Animations; }
  void SetClips(const Clips& clips);
  bool GetPlayAutomatically() const { return m_PlayAutomatically; }
  void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
  bool GetAnimatePhysics() const { return m_AnimatePhysics; }
  void SetAnimatePhysics(bool value);
  int GetCullingType() const { return m_CullingType; }
  void SetCullingType(int type);
  const AABB& GetUserAABB() const { return m_UserAABB; }
  void SetUserAABB(const AABB& box) { m_UserAABB = box; }
  const AABB& GetClipsAABB() const { return m_AABB; }
  // The local box culling tests for the current type (zero for types 0 and 1).
  AABB GetCullingAABB() const;

  // What the binding produced.
  const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
  const std::vector<MaterialTarget>& GetMaterialTargets() const { return m_MaterialTargets; }
  const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
  int GetAnimatedChannels() const { return m_AnimatedChannels; }
  int GetActiveStateCount() const { return m_ActiveStateCount; }
  int GetDirtyFlags() const { return m_DirtyFlags; }
  const std::vector<QueuedAnimation>& GetQueue() const { return m_Queued; }
  ListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

  static void InitializeClass();

 private:
  friend struct AnimationBlending;
  void DestroyStates();
  void SortStates();
  void UpdateQueuedAnimations(bool& needsSample);
  void RecomputeClipsAABB();
  void AttachCulling();
  void DetachCulling();
  bool IsCulled() const;
  void ReportNotAttached(const AnimationState& state);
  void ReportNotFound(const std::string& name);
  void UnregisterBoundComponents();
  void WatchBoundComponents();

  PPtr<AnimationClip> m_Animation;
  Clips m_Animations;
  int m_WrapMode = 0;
  bool m_PlayAutomatically = true;
  bool m_AnimatePhysics = false;
  int m_CullingType = 0;
  AABB m_UserAABB;

  bool m_Visible = false;
  std::vector<Transform*> m_AffectedTransforms;
  int m_AnimatedChannels = 0;
  std::vector<BoundCurve> m_BoundCurves;
  std::vector<MaterialTarget> m_MaterialTargets;
  States m_States;
  AnimationState* m_ActiveStates[kMaxActiveStates] = {};
  int m_ActiveStateCount = 0;
  int m_DirtyFlags = 0;
  ListNode<Animation> m_ManagerNode;
  std::vector<QueuedAnimation> m_Queued;
  AABB m_AABB;
  std::vector<SInt32> m_WatchedComponents;  // instance ids with a destroy notification
  bool m_CullingAttached = false;
};

// Defined with the passes (Animation.cpp) so that this header stays light.
extern template void Animation::Transfer(BinaryWriteTransfer&);
extern template void Animation::Transfer(BinaryReadTransfer&);
extern template void Animation::Transfer(ReferenceRemapTransfer&);
extern template void Animation::Transfer(TypeTreeTransfer&);
