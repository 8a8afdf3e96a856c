/*
 * Plays animation clips on a component. States are built from the clip list on first need; play,
 * fade and queue requests change their weights and enabled flags, and UpdateAnimation advances
 * them, deletes the marked ones, starts queued entries and samples. A queued play is an extra
 * clone state that sits in the same owned list as the others. Changes that affect binding or
 * layers are gathered as bits in m_DirtyFlags. AddToManager decides anew whether the component is
 * listed for updates, so code that changes visibility, clips or culling type ends by calling it.
 */
#include "animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "animation/AnimationClip.h"
#include "animation/AnimationManager.h"
#include "animation/AnimationState.h"
#include "baseclasses/MessageIdentifier.h"
#include "baseclasses/NotificationManager.h"
#include "core/Logging.h"
#include "input/TimeManager.h"
#include "serialize/BinaryReadTransfer.h"
#include "serialize/BinaryWriteTransfer.h"
#include "serialize/ReferenceRemapTransfer.h"
#include "serialize/TransferNameConversions.h"
#include "serialize/TypeTreeTransfer.h"

IMPLEMENT_OBJECT_CLASS(Animation, false)

namespace {

constexpr TransferMetaFlags kClipMetaFlags = 2048;
// A fade must be longer than this to run over time; a length of exactly 0.001 switches the weights
// at once.
constexpr float kShortestFade = 0.001f;
// A state has to weigh more than this to make an update sample; a weight of exactly 0.0001 does
// not count.
constexpr float kSmallestWeight = 0.0001f;

AnimationCullingHooks g_CullingHooks;

// Without a time manager the time is 0, so states can still be built.
double CurrentGlobalTime() {
  TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetCurTime() : 0.0;
}

// The Animation components that bound a component, per component: the notification manager
// tells one registration per object, so one registration per watched component fans out here.
struct ComponentWatch {
  SInt32 componentID = 0;
  // Not owned, and not checked for duplicates: an animation must watch a component once until it
  // unwatches it.
  std::vector<Animation*> watchers;
};
// The function-local static is built on first use, whatever the order in which globals are
// initialised. The address of each record doubles as the user data of its notification.
std::map<SInt32, ComponentWatch*>& Watches() {
  static std::map<SInt32, ComponentWatch*> watches;
  return watches;
}

// Drops the whole binding of each watcher, because its bound curves still refer to the component.
void OnWatchedComponentDestroyed(Object*, void* userData, NotificationManager::Entry&) {
  ComponentWatch* watch = static_cast<ComponentWatch*>(userData);
  // Clearing a binding unwatches, which edits this record: work on a copy.
  const std::vector<Animation*> watchers = watch->watchers;
  // The last watcher to unwatch deletes the record, so watch must not be read once this loop has
  // begun.
  for (Animation* animation : watchers) animation->ClearBinding();
}

void Watch(SInt32 componentID, Object* component, Animation* animation) {
  // For an unknown ID operator[] inserts a null pointer, and the reference lets the new record go
  // straight into that slot.
  ComponentWatch*& watch = Watches()[componentID];
  if (watch == nullptr) {
    watch = new ComponentWatch();
    watch->componentID = componentID;
    if (NotificationManager* notifications = GetNotificationManager())
      notifications->AddNotification(kOnDestroyedComponent, &OnWatchedComponentDestroyed, watch,
                                     component);
  }
  watch->watchers.push_back(animation);
}

void Unwatch(SInt32 componentID, Animation* animation) {
  auto found = Watches().find(componentID);
  if (found == Watches().end()) return;
  ComponentWatch* watch = found->second;
  auto at = std::find(watch->watchers.begin(), watch->watchers.end(), animation);
  if (at != watch->watchers.end()) watch->watchers.erase(at);
  // The registration stays while others still watch. The last one out removes it before the record
  // is deleted, since the notification holds the record's address.
  if (!watch->watchers.empty()) return;
  if (NotificationManager* notifications = GetNotificationManager())
    notifications->RemoveNotification(kOnDestroyedComponent, watch, componentID);
  Watches().erase(found);
  delete watch;
}

}  // namespace

// Takes effect at the next attach or detach; components that are already attached are not visited.
void SetAnimationCullingHooks(const AnimationCullingHooks& hooks) { g_CullingHooks = hooks; }

Animation::Animation(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerNode(this) {}

Animation::~Animation() {
  DetachCulling();
  DestroyStates();
  // The watch records hold a raw pointer to this object, so they must let go of it before it is
  // gone.
  UnregisterBoundComponents();
  m_BoundCurves.clear();
  m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass() {
  RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
  RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer) {
  // The order of these calls is the layout of the binary data, so moving a field changes what
  // existing data is read as.
  Super::Transfer(transfer);
  transfer.SetVersion(3);
  transfer.Transfer(m_Animation, "m_Animation", kClipMetaFlags);
  transfer.Transfer(m_Animations, "m_Animations", kClipMetaFlags);
  transfer.TransferWithTypeString(m_WrapMode, "m_WrapMode", "int");
  transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kClipMetaFlags);
  transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
  // Pads after the bools so that the integer behind them starts aligned.
  transfer.Align();
  transfer.TransferWithTypeString(m_CullingType, "m_CullingType", "int");
  transfer.Transfer(m_UserAABB, "m_UserAABB");
}

// The template body is local to this source, so each transfer type used elsewhere needs its
// instantiation here.
template void Animation::Transfer(BinaryWriteTransfer&);
template void Animation::Transfer(BinaryReadTransfer&);
template void Animation::Transfer(ReferenceRemapTransfer&);
template void Animation::Transfer(TypeTreeTransfer&);

AnimationClip* Animation::GetClip() const { return m_Animation; }
void Animation::SetClip(AnimationClip* clip) { m_Animation = clip; }

// The old states point to the old clips, so they go together with the binding. With no states
// left, AddToManager takes the component off the list; the next lookup builds new states and joins
// again.
void Animation::SetClips(const Clips& clips) {
  m_Animations = clips;
  DestroyStates();
  ClearBinding();
  AddToManager();
}

void Animation::SetAnimatePhysics(bool value) {
  m_AnimatePhysics = value;
  // Joining again lets the manager see the new value; an unlisted component brings it along at its
  // next join.
  if (m_ManagerNode.IsInList()) AddToManager();
}

void Animation::SetCullingType(int type) {
  // Detaches before the type changes, so the detach hook still sees the old one.
  DetachCulling();
  m_CullingType = type;
  if (type == kCulling_BasedOnClipBounds) RecomputeClipsAABB();
  AttachCulling();
  AddToManager();
}

// For the other culling types the result is a default-constructed box, not a computed bound.
AABB Animation::GetCullingAABB() const {
  if (m_CullingType == kCulling_BasedOnClipBounds) return m_AABB;
  if (m_CullingType == kCulling_BasedOnUserBounds) return m_UserAABB;
  return AABB();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void Animation::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Loading may have changed m_CullingType, so the old attachment is dropped and a new one made
  // from the loaded value.
  DetachCulling();
  if (m_CullingType == kCulling_BasedOnClipBounds) RecomputeClipsAABB();
  AttachCulling();
  if (m_PlayAutomatically && (mode & (kAwakeFromLoad | kAwakeCreatedAtRuntime | kAwakeActivate)) &&
      IsActive()) {
    // Without a default clip there is nothing to report; only a default clip that none of the
    // listed clips plays is a mistake worth a message.
    if (!PlayDefaultAnimation(kStopAll) && GetClip() != nullptr)
      LogAt(kLogModeLog, "Default clip could not be found in attached animations list.",
            LogSite{"Runtime/Animation/Animation", 1033}, GetInstanceID());
  }
}

void Animation::Deactivate(int mode) {
  Super::Deactivate(mode);
  // In this mode the states and the binding are kept, so playback survives the toggle.
  if (mode == Korva::kDeprecatedDeactivateToggleForLevelLoad) return;
  Stop();
  ClearBinding();
}

// Requires an attachment: with no hook attached nothing would report visibility, so the component
// counts as seen.
bool Animation::IsCulled() const {
  return m_CullingType != kCulling_AlwaysAnimate && m_CullingAttached && !m_Visible;
}

void Animation::AddToManager() {
  // Unlinks first and then decides from scratch, so a component that no longer qualifies is off
  // the list after any early return.
  m_ManagerNode.RemoveFromList();
  if (!IsAddedToManager() || IsCulled() || m_States.empty()) return;
  AnimationManager* manager = GetAnimationManagerPtr();
  if (manager == nullptr) return;
  manager->Join(*this);
}

void Animation::RemoveFromManager() { m_ManagerNode.RemoveFromList(); }

void Animation::SetVisible(bool visible) {
  m_Visible = visible;
  // Read before AddToManager, which unlinks the node. A component that comes back onto the list is
  // updated at once, so it does not show an outdated pose until the manager's next pass.
  const bool wasListed = m_ManagerNode.IsInList();
  AddToManager();
  if (!wasListed && m_ManagerNode.IsInList()) UpdateAnimation(CurrentGlobalTime());
}

void Animation::AttachCulling() {
  if (m_CullingAttached || m_CullingType == kCulling_AlwaysAnimate) return;
  if (g_CullingHooks.attach == nullptr) return;
  // Set before the hook runs, so a hook that calls back, for instance through SetVisible, already
  // finds the component attached.
  m_CullingAttached = true;
  g_CullingHooks.attach(*this);
}

void Animation::DetachCulling() {
  if (!m_CullingAttached) return;
  m_CullingAttached = false;
  if (g_CullingHooks.detach != nullptr) g_CullingHooks.detach(*this);
}

void Animation::RecomputeClipsAABB() {
  bool any = false;
  MinMaxAABB box;
  for (const PPtr<AnimationClip>& reference : m_Animations) {
    AnimationClip* clip = reference;
    if (clip == nullptr) continue;
    const AABB& bounds = clip->GetBounds();
    // The first clip seeds the box; growing a default box instead could take in space that belongs
    // to no clip.
    if (!any) {
      box = MinMaxAABB(bounds.GetMin(), bounds.GetMax());
      any = true;
    } else {
      box.Encapsulate(bounds.GetMin());
      box.Encapsulate(bounds.GetMax());
    }
  }
  // Turns corners into centre and half size: a minimum of 0 and a maximum of 4 on one axis give
  // centre 2 and extent 2.
  m_AABB = any ? AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f) : AABB();
}

// ---------------------------------------------------------------------------------------------
// States

void Animation::DestroyStates() {
  // m_States owns the states, clones included, while m_Queued merely points to some of them; both
  // must be emptied together.
  for (AnimationState* state : m_States) delete state;
  m_States.clear();
  m_Queued.clear();
  m_ActiveStateCount = 0;
}

void Animation::BuildAnimationStates() {
  // A non-empty list counts as built. If every clip reference resolves to null, the list stays
  // empty and the next lookup tries again.
  if (!m_States.empty() || m_Animations.empty()) return;
  DestroyStates();
  m_States.reserve(m_Animations.size());
  const double time = CurrentGlobalTime();
  for (const PPtr<AnimationClip>& reference : m_Animations) {
    AnimationClip* clip = reference;
    if (clip == nullptr) continue;
    AnimationState* state = new AnimationState();
    // The clip's own wrap mode wins; 0 means it has none and the component's applies.
    const int wrapMode = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
    state->Init(clip->GetName(), clip, time, wrapMode, false);
    m_States.push_back(state);
  }
  if (m_CullingType == kCulling_BasedOnRenderers) {
    // Attaching again runs the hook on a component whose states now exist.
    DetachCulling();
    AttachCulling();
  }
  m_DirtyFlags |= kRebindDirtyMask;
  AddToManager();
}

// With duplicate names the first state in list order wins, and SortStates can change that order.
// Queued clones are found too, under their own names ending in " - Queued Clone".
AnimationState* Animation::GetState(const std::string& name) {
  BuildAnimationStates();
  for (AnimationState* state : m_States)
    if (state->GetName() == name) return state;
  return nullptr;
}

int Animation::GetStateCount() {
  BuildAnimationStates();
  return static_cast<int>(m_States.size());
}

// An index is a position in the current list. Sorting, queueing and deletion shift positions, so
// do not keep an index across updates.
AnimationState* Animation::GetStateAtIndex(int index) {
  BuildAnimationStates();
  if (index < 0 || index >= static_cast<int>(m_States.size())) return nullptr;
  return m_States[static_cast<size_t>(index)];
}

// By layer, highest first; on one layer the name that compares greater byte-wise first.
void Animation::SortStates() {
  std::stable_sort(m_States.begin(), m_States.end(),
                   [](const AnimationState* a, const AnimationState* b) {
                     // Layer 2 "a", layer 0 "run" and layer 0 "walk" come out as a, walk, run. The
                     // stable sort keeps states of equal layer and name in their order.
                     if (a->GetLayer() != b->GetLayer()) return a->GetLayer() > b->GetLayer();
                     return a->GetName().compare(b->GetName()) > 0;
                   });
}

void Animation::ReportNotFound(const std::string& name) {
  LogError("The animation state " + name +
               " could not be played because it couldn't be found!\nPlease attach an animation "
               "clip with the name '" +
               name + "' or call this function only for existing animations.",
           GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state) {
  LogError("The animation state " + state.GetName() +
               " could not be played because it is not attached to the animation component!\n"
               "You have to provide an animation state that is attached to the same animation "
               "component.",
           GetInstanceID());
}

// ---------------------------------------------------------------------------------------------
// Playback

bool Animation::Play(const std::string& name, int mode) {
  AnimationState* state = GetState(name);
  if (state == nullptr) {
    ReportNotFound(name);
    return false;
  }
  return Play(*state, mode);
}

// A play is a cross fade of length zero, so weights switch at once. kQueue is compared as a whole
// value, whereas CrossFade tests kStopAll as bits.
bool Animation::Play(AnimationState& state, int mode) {
  if (mode == kQueue)
    QueueCrossFade(state, 0.0f, kStopSameLayer);
  else
    CrossFade(state, 0.0f, mode, true);
  return true;
}

// Matches by clip, not by name. False means either no default clip or no state that plays it;
// AwakeFromLoad tells the two apart.
bool Animation::PlayDefaultAnimation(int mode) {
  AnimationClip* clip = GetClip();
  if (clip == nullptr) return false;
  BuildAnimationStates();
  for (AnimationState* state : m_States)
    if (state->GetClip() == clip) return Play(*state, mode);
  return false;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode) {
  AnimationState* state = GetState(name);
  if (state == nullptr) {
    ReportNotFound(name);
    return;
  }
  CrossFade(*state, fadeLength, mode, true);
}

// Brings the target to weight 1 and the other states of its layer, or of all layers with kStopAll,
// to 0. The layer comes from the target, so it must be set before the call.
void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool stopQueued) {
  const bool allLayers = (mode & kStopAll) != 0;
  const int layer = target.GetLayer();
  const bool fades = fadeLength > kShortestFade;
  bool attached = false;
  for (AnimationState* state : m_States) {
    if (state == &target) attached = true;
    if (!allLayers && state->GetLayer() != layer) continue;
    if (state == &target) {
      state->SetEnabled(true);
      if (fades)
        state->Fade(1.0f, fadeLength, false);
      else
        state->SetWeightImmediate(1.0f, false);
      state->SetFadeOutLength(fadeLength);
    } else if (fades) {
      state->Fade(0.0f, fadeLength, true);
    } else {
      state->Stop();
      state->SetWeight(0.0f);
    }
  }
  if (stopQueued) {
    // The index advances only when nothing was erased, as erasing moves the next entry into the
    // same slot.
    for (size_t i = 0; i < m_Queued.size();) {
      AnimationState* clone = m_Queued[i].state;
      if (allLayers || clone->GetLayer() == layer) {
        // The clone is marked, not deleted: it is still in m_States, and an event handler may have
        // called this from inside UpdateAnimation's loop, which does the deleting.
        clone->Stop();
        clone->SetAutoCleanup(true);
        clone->SetMarkedForDeletion(true);
        m_Queued.erase(m_Queued.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  if (!attached) ReportNotAttached(target);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength) {
  AnimationState* state = GetState(name);
  if (state == nullptr) {
    ReportNotFound(name);
    return;
  }
  Blend(*state, targetWeight, fadeLength);
}

// Unlike CrossFade this leaves the other states of the layer alone. The search by address turns
// away a state that belongs to another component.
void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength) {
  if (std::find(m_States.begin(), m_States.end(), &state) == m_States.end()) {
    ReportNotAttached(state);
    return;
  }
  state.SetEnabled(true);
  state.Fade(targetWeight, fadeLength, false);
  state.SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int mode) {
  AnimationState* state = GetState(name);
  if (state == nullptr) {
    ReportNotFound(name);
    return nullptr;
  }
  return QueueCrossFade(*state, fadeLength, mode);
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int mode) {
  if (std::find(m_States.begin(), m_States.end(), &state) == m_States.end()) {
    ReportNotAttached(state);
    return nullptr;
  }
  // The clone has its own time and weight, so a clip can wait in the queue while the original
  // state is still playing it.
  AnimationState* clone = new AnimationState();
  clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), CurrentGlobalTime(),
              state.GetWrapMode(), true);
  clone->SetParentName(state.GetName());
  clone->SetLayer(state.GetLayer());
  // Drops the bits that the setup may have raised, which UpdateAnimation would otherwise merge
  // into m_DirtyFlags; the curves are shared from the original.
  clone->ClearDirtyMask();
  clone->ShareCurveArray(state);
  clone->SetAutoCleanup(true);
  // m_States owns the clone. An event handler can get here during UpdateAnimation and make the
  // vector reallocate, which is why that loop goes by index.
  m_States.push_back(clone);
  m_DirtyFlags |= kLayersDirtyMask;
  QueuedAnimation entry;
  entry.mode = mode;
  entry.queue = 0;
  entry.fadeLength = fadeLength;
  entry.state = clone;
  m_Queued.push_back(entry);
  return clone;
}

void Animation::Stop() {
  for (AnimationState* state : m_States) state->Stop();
  // Once the queue is empty nothing would start these clones, so they are marked for the next
  // update to delete.
  for (QueuedAnimation& entry : m_Queued) entry.state->SetMarkedForDeletion(true);
  m_Queued.clear();
}

// A running clone counts as its original: after "run" was queued, asking for "run" is true once
// "run - Queued Clone" is enabled.
bool Animation::IsPlaying(const std::string& name) {
  BuildAnimationStates();
  for (AnimationState* state : m_States) {
    if (!state->IsEnabled()) continue;
    if (state->GetName() == name) return true;
    if (state->IsClone() && state->GetParentName() == name) return true;
  }
  return false;
}

// Does not build states, since states that were not built yet cannot be enabled.
bool Animation::IsPlayingAny() const {
  for (const AnimationState* state : m_States)
    if (state->IsEnabled()) return true;
  return false;
}

void Animation::SetWrapMode(int mode) {
  m_WrapMode = mode;
  // Overrides the modes existing states took from their clips. States built later prefer the
  // clip's own nonzero mode again.
  for (AnimationState* state : m_States) state->SetWrapMode(mode);
}

// ---------------------------------------------------------------------------------------------
// The update step

void Animation::UpdateQueuedAnimations(bool& needsSample) {
  // Remaining play time of what an entry waits for, per layer (and for all layers), computed
  // once until an entry starts.
  std::map<int, float> remainingByLayer;
  bool haveAll = false;
  float remainingAll = 0.0f;
  // The longest time left among the enabled states looked at. With none enabled it is 0, so an
  // entry on an idle layer starts at once.
  auto remainingFor = [&](bool all, int layer) {
    float remaining = 0.0f;
    for (AnimationState* state : m_States) {
      if (!state->IsEnabled() || (!all && state->GetLayer() != layer)) continue;
      // Only the default and once modes have an end to wait for. Any other mode counts as
      // infinite, so a finite fade behind it waits until that state is disabled.
      const int wrap = state->GetWrapMode();
      const float left = (wrap == kWrapDefault || wrap == kWrapOnce)
                             ? state->GetRange().second - static_cast<float>(state->GetTime())
                             : __builtin_inff();
      remaining = std::max(remaining, left);
    }
    return remaining;
  };
  for (size_t i = 0; i < m_Queued.size();) {
    // A copy, because the entry is erased before its values are used.
    QueuedAnimation entry = m_Queued[i];
    const bool all = (entry.mode & kStopAll) != 0;
    const int layer = entry.state->GetLayer();
    float remaining;
    if (all) {
      if (!haveAll) {
        remainingAll = remainingFor(true, 0);
        haveAll = true;
      }
      remaining = remainingAll;
    } else {
      auto found = remainingByLayer.find(layer);
      if (found == remainingByLayer.end())
        found = remainingByLayer.emplace(layer, remainingFor(false, layer)).first;
      remaining = found->second;
    }
    // Starts the entry once the time left fits into its fade. With a range ending at 2.0 and the
    // time at 1.6, 0.4 is left: a fade of 0.5 starts now, one of 0.3 waits.
    if (entry.fadeLength >= remaining) {
      m_Queued.erase(m_Queued.begin() + static_cast<std::ptrdiff_t>(i));
      // The last argument is false so that starting this entry does not cancel those queued behind
      // it.
      CrossFade(*entry.state, entry.fadeLength, entry.mode, false);
      // The cached times are out of date now. Computed anew, they include the clone just started,
      // so the next entry on its layer waits behind it.
      remainingByLayer.clear();
      haveAll = false;
      needsSample = true;
    } else {
      ++i;
    }
  }
}

namespace {

// The states that stopped in one update: on the stack while they fit in 2000 bytes.
class StoppedStates {
 public:
  void push_back(AnimationState* state) {
    if (m_Heap.empty() && m_Count < kInline) {
      m_Inline[m_Count++] = state;
      return;
    }
    // On overflow the inline items move to the heap, which from then on holds the whole list; at()
    // chooses the storage by whether the heap is empty.
    if (m_Heap.empty()) m_Heap.assign(m_Inline, m_Inline + m_Count);
    m_Heap.push_back(state);
    ++m_Count;
  }
  void remove(AnimationState* state) {
    for (size_t i = 0; i < m_Count; ++i)
      if (at(i) == state) {
        // The last item fills the gap, so order is not kept. A state that is not listed changes
        // nothing.
        at(i) = at(m_Count - 1);
        if (!m_Heap.empty()) m_Heap.pop_back();
        --m_Count;
        return;
      }
  }
  size_t size() const { return m_Count; }
  AnimationState*& at(size_t i) { return m_Heap.empty() ? m_Inline[i] : m_Heap[i]; }

 private:
  // With 8-byte pointers this is 2000 / 8 - 1 = 249 slots; the 250th state moves the list to the
  // heap.
  static constexpr size_t kInline = 2000 / sizeof(AnimationState*) - 1;
  AnimationState* m_Inline[kInline];
  std::vector<AnimationState*> m_Heap;
  size_t m_Count = 0;
};

}  // namespace

// Deletion comes before the queue step, so that step sees advanced times and no freed states, and
// sampling comes last so that entries started in this update take part in it.
void Animation::UpdateAnimation(double time) {
  // Kept in a local because an event handler may destroy this object; looking the ID up then tells
  // so without touching a member.
  const SInt32 self = GetInstanceID();
  StoppedStates stopped;
  bool needsSample = false;
  for (size_t i = 0; i < m_States.size();) {
    AnimationState* state = m_States[i];
    if (state->IsEnabled()) {
      // Both of these are set up before the update, as the state may no longer exist after it.
      const bool hasEvents = state->HasEvents();
      AnimationState::DestroyWatch watch(*state);
      const bool stoppedNow = state->UpdateAnimation(time, this);
      // An event handler may have destroyed this component with its states, or replaced the
      // states (new clips): what is left of this update belongs to states that are gone.
      if (hasEvents && Object::LookupInstanceID(self) != this) return;
      if (watch.StateDestroyed()) return;
      if (stoppedNow && !state->IsMarkedForDeletion()) stopped.push_back(state);
    }
    // Tested after the update, with the state's new weight and enabled flag.
    if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSmallestWeight)
      needsSample = true;
    // Moved into the component's mask and cleared, so a change is passed on once.
    m_DirtyFlags |= state->GetDirtyMask();
    state->ClearDirtyMask();
    if (state->IsMarkedForDeletion()) {
      // A clone of this clone may still share its curve array: rebind before sampling.
      for (AnimationState* other : m_States)
        if (other != state && other->GetCurves() != nullptr &&
            other->GetCurves() == state->GetCurves())
          m_DirtyFlags |= kRebindDirtyMask;
      stopped.remove(state);
      // The queue step after this loop dereferences its entries, so none may still point to the
      // state about to be deleted.
      for (size_t q = 0; q < m_Queued.size(); ++q)
        if (m_Queued[q].state == state) {
          m_Queued.erase(m_Queued.begin() + static_cast<std::ptrdiff_t>(q));
          break;
        }
      delete state;
      m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(i));
      m_DirtyFlags |= kLayersDirtyMask;
      m_ActiveStateCount = 0;
      // The index stays, because erasing moved the next state into this slot.
      continue;
    }
    ++i;
  }
  UpdateQueuedAnimations(needsSample);
  if (stopped.size() > 0) {
    // States that stopped in this update are set up for one last sample and cleaned up after it.
    for (size_t s = 0; s < stopped.size(); ++s) stopped.at(s)->SetupUnstoppedState();
    Sample();
    // If the component was destroyed during sampling, the list holds pointers to freed states, so
    // leave before the cleanup.
    if (Object::LookupInstanceID(self) != this) return;
    for (size_t s = 0; s < stopped.size(); ++s) stopped.at(s)->CleanupUnstoppedState();
  } else if (needsSample) {
    Sample();
  }
}

void Animation::UnregisterBoundComponents() {
  for (SInt32 id : m_WatchedComponents) Unwatch(id, this);
  m_WatchedComponents.clear();
}

void Animation::ClearBinding() {
  // No bound curves means there is nothing to clear, so a repeated call has no effect.
  if (m_BoundCurves.empty()) return;
  UnregisterBoundComponents();
  m_BoundCurves.clear();
  m_MaterialTargets.clear();
  m_AffectedTransforms.clear();
  m_ActiveStateCount = 0;
  // Asks for a new binding; the states are kept, so playback goes on from where it was.
  m_DirtyFlags |= kRebindDirtyMask;
}

// Keeps one destroy notification per bound component: a rebind that binds the same components
// registers nothing anew.
void Animation::WatchBoundComponents() {
  std::vector<std::pair<SInt32, Object*>> wanted;
  wanted.reserve(m_BoundCurves.size());
  for (const BoundCurve& curve : m_BoundCurves)
    if (curve.component != nullptr)
      wanted.emplace_back(curve.component->GetInstanceID(), curve.component);
  // Pairs sort by ID first. Several curves may bind one component, so equal IDs are reduced to
  // one, and both lists end up ascending for the merge below.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               wanted.end());
  std::sort(m_WatchedComponents.begin(), m_WatchedComponents.end());
  std::vector<SInt32> kept;
  kept.reserve(wanted.size());
  size_t w = 0;
  // Walks both sorted lists together. With 3, 5, 8 watched and 5, 9 wanted, it unwatches 3, keeps
  // 5, unwatches 8 and leaves 9 to the loop below.
  for (SInt32 id : m_WatchedComponents) {
    while (w < wanted.size() && wanted[w].first < id) {
      Watch(wanted[w].first, wanted[w].second, this);
      kept.push_back(wanted[w++].first);
    }
    if (w < wanted.size() && wanted[w].first == id) {
      kept.push_back(wanted[w++].first);
    } else {
      Unwatch(id, this);
    }
  }
  // Wanted IDs above the last old one are left over here; on a first binding the old list is empty
  // and all of them are.
  for (; w < wanted.size(); ++w) {
    Watch(wanted[w].first, wanted[w].second, this);
    kept.push_back(wanted[w].first);
  }
  m_WatchedComponents.swap(kept);
}
