/*
 * Keeps the playback of one clip: its time, speed, weight, fades, event cursor and the curve
 * pointers that sampling reads. UpdateAnimation advances the unwrapped time, derives the wrapped
 * one, fires the events passed on the way and then runs the fades. Event handlers may change, stop
 * or destroy the state, so that path checks the state after each call before it goes on. The event
 * invoker and the script hooks are shared by all states.
 */
#include "animation/AnimationState.h"

#include <cmath>
#include <cstring>

#include "animation/AnimationClip.h"
#include "animation/AnimationCurve.h"
#include "core/Logging.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"

namespace {

// A state is sampled once more after it stopped, with a weight too small to show, so that its
// final pose is written.
constexpr UInt32 kUnstoppedWeightBits = 0x38D1ECC8;  // 0.0001001
// Weight change per second that carries a fade past its target within any ordinary frame;
// UpdateFading then sets the exact target.
constexpr float kInstantFadeSpeed = 100000.0f;
constexpr double kShortestStateFade = 0.001;
constexpr float kSameTargetWeight = 0.0001f;
constexpr float kSlowestFadeSpeed = 0.0001f;

AnimationState::EventInvoker* g_EventInvoker = nullptr;
// The live watches, innermost first (they live on the stack of the updating thread).
thread_local AnimationState::DestroyWatch* t_DestroyWatches = nullptr;
AnimationState::ScriptObjectHooks g_ScriptObjectHooks;

// Zero has a sign of its own, so stopping and starting count as a change of direction in SetSpeed
// and FireEvents.
int Sign(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

// Built from its bits so that it lands just above the 0.0001 limit the sampling code tests
// against.
float UnstoppedWeight() {
  float weight;
  std::memcpy(&weight, &kUnstoppedWeightBits, sizeof weight);
  return weight;
}

// Modes above once (loop, ping-pong, clamp forever) never end by themselves; the mode is read
// unsigned, so a negative stored value counts as one of them.
bool EndsByItself(int wrapMode) { return static_cast<unsigned>(wrapMode) <= 1u; }

// Number of the ping-pong cycle a time is in.
float CycleOf(double time, float start, float end) {
  return std::floor(static_cast<float>((time - start) / (end - start)));
}

}  // namespace

AnimationState::AnimationState() : m_ClipUserNode(this) {}

// Watches form a stack through t_DestroyWatches. Each must be a local variable, so that the
// innermost one is removed first and the head returns to the one below.
AnimationState::DestroyWatch::DestroyWatch(const AnimationState& state)
    : m_State(&state), m_Next(t_DestroyWatches) {
  t_DestroyWatches = this;
}

AnimationState::DestroyWatch::~DestroyWatch() { t_DestroyWatches = m_Next; }

// Marks every watch on this state, not just the innermost: UpdateAnimation and FireEvents each
// hold one during a handler call, and both must learn of it.
AnimationState::~AnimationState() {
  for (DestroyWatch* watch = t_DestroyWatches; watch != nullptr; watch = watch->m_Next)
    if (watch->m_State == this) watch->m_Destroyed = true;
  m_Clip = nullptr;
  m_MixingTransforms.clear();
  m_Name.clear();
  FreeCurveArray();
  // The node is a member of this object, so it must leave the clip's user list before its memory
  // goes.
  m_ClipUserNode.RemoveFromList();
  if (m_ScriptObject != 0 && g_ScriptObjectHooks.detach != nullptr)
    g_ScriptObjectHooks.detach(m_ScriptObject);
  m_ScriptObject = 0;
}

void AnimationState::SetEventInvoker(EventInvoker* invoker) { g_EventInvoker = invoker; }
void AnimationState::SetScriptObjectHooks(const ScriptObjectHooks& hooks) {
  g_ScriptObjectHooks = hooks;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime,
                          int wrapMode, bool isClone) {
  m_IsClone = isClone;
  m_Clip = clip;
  m_HasEvents = false;
  if (clip != nullptr) {
    const std::pair<float, float> range = clip->GetTimeRange();
    m_RangeStart = range.first;
    m_RangeEnd = range.second;
    clip->GetUserList().push_back(m_ClipUserNode);
    m_Name = name;
    m_HasEvents = !clip->GetEvents().empty();
  }
  m_EventIndex = -1;
  m_EventCursor = kCursorResync;
  m_BlendMode = 0;
  m_Time = 0.0;
  m_Weight = 0.0f;
  m_LastGlobalTime = globalTime;
  m_Layer = 0;
  m_FadeOutLength = 0.0f;
  m_WrappedTime = 0.0f;
  m_Speed = m_SyncedSpeed = 1.0f;
  m_Fading = m_Enabled = m_StopWhenFaded = m_AutoCleanup = m_AutoFadeStarted = m_DeleteMe = false;
  // Comes after range and speed, because UpdateStopTime reads both.
  SetWrapMode(wrapMode);
  SetTime(0.0f);
  m_DirtyMask = 3;
}

// The range includes its start but not its end. For a range of 1 to 3 and a time of 3.5, loop
// gives 1 + 0.5 = 1.5, once gives 3, and the default mode leaves 3.5.
float AnimationState::WrapAnimationTime(float t, std::pair<float, float> range, int wrapMode) {
  const float start = range.first;
  const float end = range.second;
  if (start <= t && t < end) return t;
  switch (wrapMode) {
    case kWrapLoop:
      return start + Repeat(t - start, end - start);
    case kWrapOnce:
    case kWrapClampForever:
      return t >= end ? end : (t < start ? start : t);
    case kWrapPingPong:
      return start + PingPong(t - start, end - start);
    default:
      return t;
  }
}

// The resync makes the next FireEvents search from the new position, so events jumped over are not
// fired.
void AnimationState::SetTime(float time) {
  m_Time = time;
  m_WrappedTime = WrapAnimationTime(time, GetRange(), m_WrapMode);
  m_EventCursor = kCursorResync;
}

void AnimationState::SetWrapMode(int wrapMode) {
  m_WrapMode = wrapMode;
  m_WrappedTime = WrapAnimationTime(static_cast<float>(m_Time), GetRange(), m_WrapMode);
  UpdateStopTime();
}

void AnimationState::UpdateStopTime() {
  if (!EndsByItself(m_WrapMode))
    m_StopTime = m_Speed >= 0.0f ? __builtin_inff() : -__builtin_inff();
  else
    m_StopTime = m_Speed >= 0.0f ? m_RangeEnd : m_RangeStart;
}

// From a pause the cursor still rests on the event that caused it, which has already fired. It is
// moved one step in the direction of play so that event does not fire again.
void AnimationState::SetSpeed(float speed) {
  if (m_EventCursor == kCursorPaused) {
    if (speed != 0.0f) {
      int direction = Sign(speed);
      if (m_WrapMode == kWrapPingPong) {
        const float cycle = CycleOf(m_Time, m_RangeStart, m_RangeEnd);
        // In odd ping-pong cycles the clip runs against the sign of the speed. Resuming at event 2
        // with a positive speed goes to event 3 in cycle 0 but to event 1 in cycle 1.
        if (std::fmod(cycle, 2.0f) != 0.0f) direction = -direction;
      }
      m_EventCursor = kCursorValid;
      m_EventIndex += direction > 0 ? 1 : -1;
    }
  } else if (Sign(m_Speed) != Sign(speed)) {
    m_EventCursor = kCursorResync;
  }
  m_Speed = m_SyncedSpeed = speed;
  UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled) {
  if (enabled && !m_Enabled) {
    TimeManager* time = GetTimeManagerPtr();
    // Without this, the first update after a pause of five seconds would advance the state by
    // those five seconds.
    if (time != nullptr) m_LastGlobalTime = time->GetCurTime();
  }
  m_Enabled = enabled;
}

// The speed is weight per second: from 0 to 1 in 0.5 s gives 2. The weight itself changes only in
// UpdateFading.
void AnimationState::Fade(float target, float length, bool stopWhenFaded) {
  float speed;
  if (static_cast<double>(length) > kShortestStateFade)
    speed = (target - m_Weight) / length;
  else
    speed = (target - m_Weight) * kInstantFadeSpeed;
  // Repeating the same fade does not stretch it. Halfway through the example above, a new call
  // would compute 0.5 / 0.5 = 1, so the running speed of 2 stays.
  const bool keepFaster = m_Fading && std::fabs(m_TargetWeight - target) < kSameTargetWeight &&
                          std::fabs(m_FadeSpeed) > std::fabs(speed);
  if (!keepFaster) m_FadeSpeed = speed;
  m_TargetWeight = target;
  m_Fading = true;
  m_StopWhenFaded = stopWhenFaded;
  m_AutoFadeStarted = false;
  // A speed near zero, as when the weight already equals the target, would never cross it. The
  // large positive speed forces the crossing, so the fade ends and stopWhenFaded takes effect.
  if (std::fabs(m_FadeSpeed) < kSlowestFadeSpeed) m_FadeSpeed = kInstantFadeSpeed;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded) {
  m_Weight = weight;
  m_StopWhenFaded = stopWhenFaded;
  m_Fading = false;
  m_AutoFadeStarted = false;
}

void AnimationState::Stop() {
  // Tested before the flag is cleared, so only a state that was still enabled is marked for
  // deletion.
  if (m_Enabled && m_AutoCleanup) m_DeleteMe = true;
  m_Enabled = false;
  SetTime(0.0f);
  m_Fading = false;
  m_StopWhenFaded = false;
}

// Answers true only when the end of the fade also stopped the state; a fade that merely reached
// its target answers false.
bool AnimationState::UpdateFading(float dt, bool forceEnd) {
  m_Weight += dt * m_FadeSpeed;
  const bool ended = forceEnd || (m_FadeSpeed > 0.0f && m_Weight > m_TargetWeight) ||
                     (m_FadeSpeed <= 0.0f && m_Weight < m_TargetWeight);
  if (!ended) return false;
  m_Weight = m_TargetWeight;
  m_Fading = false;
  m_AutoFadeStarted = false;
  if (m_StopWhenFaded) {
    // Stop resets the time to zero, so the last position is kept first; SetupUnstoppedState needs
    // it for the final pose.
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
  }
  return false;
}

bool AnimationState::UpdateFadeOut(float dt) {
  bool result = false;
  if (!m_AutoFadeStarted && EndsByItself(m_WrapMode)) {
    // How far the time is past the point where the fade must begin. With stop time 2, fade length
    // 0.3 and m_Time 1.8 it is 1.8 - 1.7 = 0.1; a value of zero or less means it is too early.
    const double remainingDouble =
        m_Speed >= 0.0f ? m_Time - (static_cast<double>(m_StopTime) - m_FadeOutLength)
                        : (static_cast<double>(m_StopTime) + m_FadeOutLength) - m_Time;
    const float remaining = static_cast<float>(remainingDouble);
    if (remaining > 0.0f) {
      Fade(0.0f, m_FadeOutLength, true);
      // Must follow Fade, which clears the flag.
      m_AutoFadeStarted = true;
      result = UpdateFading(remaining, m_FadeOutLength == 0.0f);
    }
  }
  if (m_Fading) result = UpdateFading(dt, false);
  return result;
}

// Time moves by dt times the synced speed, but fades use plain dt, so they go on at speed zero.
bool AnimationState::UpdateAnimation(double globalTime, Korva::Component* component) {
  const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
  m_LastGlobalTime = globalTime;
  const float delta = dt * m_SyncedSpeed;
  if (delta != 0.0f) {
    const double oldTime = m_Time;
    m_Time += delta;
    const float oldWrapped = m_WrappedTime;
    const bool forward = m_SyncedSpeed >= 0.0f;
    const float start = m_RangeStart;
    const float end = m_RangeEnd;
    float w;
    switch (m_WrapMode) {
      case kWrapLoop:
        w = oldWrapped + delta;
        if (w >= end || w < start) {
          const double length = static_cast<double>(end) - start;
          const double offset = m_Time - start;
          // Recomputed from the unwrapped double time when the range is left, which also covers
          // backward play: for a range of 0 to 2 and a time of -0.1, floor gives -1 and the result
          // is 1.9.
          w = static_cast<float>(start + (offset - std::floor(offset / length) * length));
        }
        break;
      case kWrapOnce:
      case kWrapClampForever:
        // Only the wrapped time is held in the range. m_Time runs on past the end, which is how
        // UpdateFadeOut notices it.
        w = static_cast<float>(m_Time < start ? start : (m_Time > end ? end : m_Time));
        break;
      case kWrapDefault:
        w = oldWrapped + delta;
        break;
      case kWrapPingPong:
        w = start + PingPong(static_cast<float>(m_Time) - start, end - start);
        break;
      default:
        if (!m_ReportedWrapMode)
          LogAt(kLogModeError, "Unknown wrapMode", LogSite{"AnimationState", 520});
        m_ReportedWrapMode = true;
        w = oldWrapped + delta;
        break;
    }
    if (m_HasEvents) {
      DestroyWatch watch(*this);
      FireEventsOfUpdate(oldWrapped, w, delta, oldTime, forward, component);
      if (watch.StateDestroyed()) return false;
    }
    // Still the old value unless a handler moved the state or FireEvents left it resting on an
    // event; in those cases that position stands.
    if (m_WrappedTime == oldWrapped) m_WrappedTime = w;
  }
  return UpdateFadeOut(dt);
}

int AnimationState::EventCount() const {
  return m_Clip != nullptr ? static_cast<int>(m_Clip->GetEvents().size()) : 0;
}

// Fires events from the cursor up to and including bound, and answers false when a handler changed
// the playback, so the caller must not fire the next leg. The cycle arguments turn an event's clip
// time back into m_Time.
bool AnimationState::FireEvents(float bound, bool forward, double cycleBase, float cycleRef,
                                bool reflect, Korva::Component* component) {
  if (m_Clip == nullptr) return true;
  AnimationClip::Events& events = m_Clip->GetEvents();
  const int count = static_cast<int>(events.size());
  // Finds the first event at or after the wrapped time, or the last at or before it when running
  // backward. This relies on the events being sorted by time.
  if (m_EventCursor == kCursorResync) {
    int index = -1;
    if (forward) {
      index = count;
      for (int i = 0; i < count; ++i)
        if (events[i].time >= m_WrappedTime) {
          index = i;
          break;
        }
      m_EventCursor = index < count ? kCursorValid : kCursorNoneAhead;
    } else {
      for (int i = count - 1; i >= 0; --i)
        if (events[i].time <= m_WrappedTime) {
          index = i;
          break;
        }
      m_EventCursor = index >= 0 ? kCursorValid : kCursorNoneAhead;
    }
    m_EventIndex = index;
  }
  const float startSpeed = m_SyncedSpeed;
  const float startWrapped = m_WrappedTime;
  while (m_EventIndex >= 0 && m_EventIndex < count) {
    const int i = m_EventIndex;
    // The handler may change the clip's event list (a reload): keep a copy of what it fires.
    const float eventTime = events[i].time;
    if (forward ? eventTime > bound : eventTime < bound) break;
    const EventCursor cursorBefore = m_EventCursor;
    const int indexBefore = m_EventIndex;
    if (g_EventInvoker != nullptr) {
      DestroyWatch watch(*this);
      g_EventInvoker(events[i], *this, component);
      if (watch.StateDestroyed()) return false;  // nothing of this state may be touched
    }
    if (m_Clip == nullptr) return false;  // the clip went away during the call
    if (m_EventCursor == cursorBefore && m_EventIndex == indexBefore) {
      m_EventIndex += forward ? 1 : -1;
      continue;
    }
    if (m_EventCursor == kCursorResync) {
      // A resync with the same direction, or with a moved time, means the handler set a new
      // position, which must stand. Otherwise only the speed changed: a stop on an event at 1.2,
      // in a step from 1.0 to 1.5, leaves the state at 1.2.
      if (Sign(m_SyncedSpeed) == Sign(startSpeed) || m_WrappedTime != startWrapped) return false;
      // The handler reversed or stopped playback on this event: rest there.
      m_WrappedTime = eventTime;
      const double distance = static_cast<double>(eventTime) - cycleRef;
      m_Time = cycleBase + (reflect ? -distance : distance);
      if (m_SyncedSpeed == 0.0f) {
        m_EventCursor = kCursorPaused;
        m_EventIndex = i;
      } else {
        // Playback now runs the other way, so the next event is the one before this one, and this
        // one is not fired twice.
        m_EventIndex = forward ? i - 1 : i + 1;
        m_EventCursor = kCursorValid;
      }
    }
    return false;
  }
  if (m_EventIndex < 0 || m_EventIndex >= count) m_EventCursor = kCursorNoneAhead;
  return true;
}

void AnimationState::FireEventsOfUpdate(float oldWrapped, float w, float delta, double oldTime,
                                        bool forward, Korva::Component* component) {
  const float start = m_RangeStart;
  const float end = m_RangeEnd;
  const int count = EventCount();
  switch (m_WrapMode) {
    case kWrapLoop: {
      // Unwrapped time at which the present cycle began. FireEvents adds an event's distance from
      // the range start to it.
      const double base = m_Time - (w - start);
      const float unwrapped = oldWrapped + delta;
      if (unwrapped >= end) {
        if (FireEvents(end, true, base - (end - start), start, false, component)) {
          // The cursor is set by hand for the second leg, because m_WrappedTime still holds the
          // position before the step and a search would start there.
          m_EventIndex = 0;
          m_EventCursor = kCursorValid;
          FireEvents(w, true, base, start, false, component);
        }
      } else if (unwrapped < start) {
        const double backBase = m_Time + (end - w);
        if (FireEvents(start, false, backBase, start, false, component)) {
          m_EventIndex = count - 1;
          m_EventCursor = kCursorValid;
          FireEvents(w, false, backBase - (end - start), start, false, component);
        }
      } else {
        FireEvents(w, forward, base, start, false, component);
      }
      break;
    }
    case kWrapOnce:
    case kWrapClampForever:
      FireEvents(static_cast<float>(m_Time), forward, start, start, false, component);
      break;
    case kWrapPingPong: {
      const float c0 = CycleOf(oldTime, start, end);
      const float c1 = CycleOf(m_Time, start, end);
      bool direction = forward;
      // From here on, direction is that of the clip in the final cycle. For a range of 0 to 2, a
      // step from 1.8 to 2.3 goes from cycle 0 to cycle 1, so the clip turned at its end and now
      // runs backward.
      if (std::fmod(c1, 2.0f) != 0.0f) direction = !direction;
      AnimationClip::Events& events = m_Clip->GetEvents();
      if (c0 == c1) {
        FireEvents(w, direction, m_Time - (w - start), start, false, component);
      } else if (direction) {
        // Turned at the start.
        const double base = forward ? m_Time - (w - start) : m_Time + (w - start);
        if (FireEvents(start, false, base, start, forward, component)) {
          // An event exactly at the turning point was fired by the leg that reached it, so the way
          // back begins with its neighbour.
          m_EventIndex = count > 0 && events[0].time == start ? 1 : 0;
          m_EventCursor = kCursorValid;
          FireEvents(w, true, base, end, !forward, component);
        }
      } else {
        // Turned at the end.
        const double base = forward ? m_Time - (end - w) : m_Time + (end - w);
        if (FireEvents(end, true, base, end, !forward, component)) {
          m_EventIndex = count > 0 && events[count - 1].time == end ? count - 2 : count - 1;
          m_EventCursor = kCursorValid;
          FireEvents(w, false, base, start, forward, component);
        }
      }
      break;
    }
    default:
      FireEvents(w, forward, start, start, false, component);
      break;
  }
}

// Must be paired with CleanupUnstoppedState: the swap brings back the time saved before Stop, and
// the second swap undoes it. A second setup in a row would lose the real weight.
void AnimationState::SetupUnstoppedState() {
  std::swap(m_WrappedTime, m_SavedWrappedTime);
  m_SavedWeight = m_Weight;
  m_Weight = UnstoppedWeight();
  m_Enabled = true;
}

void AnimationState::CleanupUnstoppedState() {
  std::swap(m_WrappedTime, m_SavedWrappedTime);
  m_Weight = m_SavedWeight;
  m_Enabled = false;
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive) {
  const SInt32 id = transform != nullptr ? transform->GetInstanceID() : 0;
  m_MixingTransforms.emplace(id, recursive);  // an existing entry keeps its flag
  m_DirtyMask |= 1;
}

// An empty list lets every transform through. An entry whose object is gone matches nothing but
// still counts, so the list does not open up when its transforms are destroyed.
bool AnimationState::ShouldMixTransform(Transform& transform) const {
  if (m_MixingTransforms.empty()) return true;
  for (const auto& [id, recursive] : m_MixingTransforms) {
    if (recursive) {
      Object* object = DereferencePPtr(id);
      if (object != nullptr && Object::IsDerivedFromClassID(*object, Transform::kClassID) &&
          transform.IsChildOf(*static_cast<Transform*>(object)))
        return true;
    } else if (id == transform.GetInstanceID()) {
      return true;
    }
  }
  return false;
}

// The entries start as null, which means the state has no curve for that slot. An owned array must
// be released with FreeCurveArray first, since the pointer is simply replaced.
void AnimationState::AllocateCurveArray(int count) {
  m_Curves = new void*[static_cast<size_t>(count)]();
  m_OwnsCurves = true;
}

void AnimationState::FreeCurveArray() {
  if (m_OwnsCurves) delete[] m_Curves;
  m_Curves = nullptr;
  m_OwnsCurves = false;
}

// Borrows the array: the other state stays its owner and must keep it for as long as this one uses
// it.
void AnimationState::ShareCurveArray(const AnimationState& other) {
  m_Curves = other.m_Curves;
  m_OwnsCurves = false;
}

// A dead script object is detached before a new one is created, and without an isAlive hook a
// stored one counts as dead. Zero means there is none.
UInt32 AnimationState::GetScriptObject() {
  if (m_ScriptObject != 0) {
    if (g_ScriptObjectHooks.isAlive != nullptr && g_ScriptObjectHooks.isAlive(m_ScriptObject))
      return m_ScriptObject;
    if (g_ScriptObjectHooks.detach != nullptr) g_ScriptObjectHooks.detach(m_ScriptObject);
    m_ScriptObject = 0;
  }
  if (g_ScriptObjectHooks.create != nullptr) m_ScriptObject = g_ScriptObjectHooks.create(*this);
  return m_ScriptObject;
}

// A null clip means the clip is going away: its users drop the pointer, which FireEvents checks
// after each handler call. The list is cleared only after the walk, because the walk runs on its
// nodes.
void AnimationState::OnClipChanged(AnimationClip* clip, List<AnimationState>& users) {
  for (ListNode<AnimationState>& node : users) {
    AnimationState& state = *node.GetData();
    if (clip != nullptr) {
      const std::pair<float, float> range = clip->GetTimeRange();
      state.m_RangeStart = range.first;
      state.m_RangeEnd = range.second;
      state.m_HasEvents = !clip->GetEvents().empty();
    } else {
      state.m_Clip = nullptr;
      state.m_HasEvents = false;
    }
    state.m_DirtyMask |= 1;
  }
  if (clip == nullptr) users.clear();
}
