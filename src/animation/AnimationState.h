// AnimationState: the playback state of one clip inside one Animation component — its own time
// and wrapped time, speed, weight with an optional fade, layer, wrap and blend modes, mixing
// transforms and the cursor over the clip's events. Not serialized.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "baseclasses/BaseTypes.h"
#include "containers/LinkedList.h"

class AnimationClip;
struct AnimationEvent;
class Transform;
namespace Korva {
class Component;
}

class AnimationState {
 public:
  // Cursor over the clip's events.
  enum EventCursor { kCursorValid = 0, kCursorResync = 1, kCursorNoneAhead = 2, kCursorPaused = 3 };
  // Calls an event's method on the component's scene object; false when that object is inactive.
  typedef bool EventInvoker(AnimationEvent& event, AnimationState& state,
                            Korva::Component* component);
  // Makes or detaches the script-side object of a state (the script host installs these).
  struct ScriptObjectHooks {
    UInt32 (*create)(AnimationState& state) = nullptr;  // a pinned strong handle
    bool (*isAlive)(UInt32 handle) = nullptr;
    void (*detach)(UInt32 handle) = nullptr;  // clears the native pointer and frees the handle
  };

  // Tells whether a state was destroyed while the watch lived: an event handler may destroy
  // the state, or the component owning it, in the middle of the update that fired the event.
  class DestroyWatch {
   public:
    explicit DestroyWatch(const AnimationState& state);
    ~DestroyWatch();
    DestroyWatch(const DestroyWatch&) = delete;
    DestroyWatch& operator=(const DestroyWatch&) = delete;
    bool StateDestroyed() const { return m_Destroyed; }

   private:
    friend class AnimationState;
    const AnimationState* m_State;
    DestroyWatch* m_Next;
    bool m_Destroyed = false;
  };

  AnimationState();
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode,
            bool isClone);

  void SetTime(float time);
  void SetWrapMode(int wrapMode);
  void SetSpeed(float speed);
  void SetEnabled(bool enabled);
  void Fade(float target, float length, bool stopWhenFaded);
  void SetWeightImmediate(float weight, bool stopWhenFaded);
  void SetFadeOutLength(float length) { m_FadeOutLength = length; }
  void Stop();
  // Advances by the global time since the last update; true when the state stopped now.
  bool UpdateAnimation(double globalTime, Korva::Component* component);
  bool UpdateFading(float dt, bool forceEnd);
  bool UpdateFadeOut(float dt);
  void UpdateStopTime();
  // Around the final-pose sample of a state that stopped in this update.
  void SetupUnstoppedState();
  void CleanupUnstoppedState();

  void AddMixingTransform(Transform* transform, bool recursive);
  bool ShouldMixTransform(Transform& transform) const;

  void AllocateCurveArray(int count);
  void FreeCurveArray();
  void ShareCurveArray(const AnimationState& other);
  // The curve of the clip driving each bound curve (its type is the bound curve's kind).
  void** GetCurves() const { return m_Curves; }

  // The script-side object's handle: the existing live one, or a new one.
  UInt32 GetScriptObject();

  // Re-reads range and events of every state playing the clip (null: the clip is destroyed).
  static void OnClipChanged(AnimationClip* clip, List<AnimationState>& users);
  static void SetEventInvoker(EventInvoker* invoker);
  static void SetScriptObjectHooks(const ScriptObjectHooks& hooks);

  // Time inside [range] by the wrap mode; unchanged inside the range.
  static float WrapAnimationTime(float time, std::pair<float, float> range, int wrapMode);

  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }
  const std::string& GetParentName() const { return m_ParentName; }
  void SetParentName(const std::string& name) { m_ParentName = name; }
  AnimationClip* GetClip() const { return m_Clip; }
  float GetWeight() const { return m_Weight; }
  void SetWeight(float weight) { m_Weight = weight; }
  float GetWrappedTime() const { return m_WrappedTime; }
  double GetTime() const { return m_Time; }
  int GetLayer() const { return m_Layer; }
  void SetLayer(int layer) {
    m_Layer = layer;
    m_DirtyMask |= 2;
  }
  float GetSpeed() const { return m_Speed; }
  int GetWrapMode() const { return m_WrapMode; }
  int GetBlendMode() const { return m_BlendMode; }
  void SetBlendMode(int mode) { m_BlendMode = mode; }
  float GetStopTime() const { return m_StopTime; }
  float GetTargetWeight() const { return m_TargetWeight; }
  float GetFadeSpeed() const { return m_FadeSpeed; }
  float GetLength() const { return m_RangeEnd; }
  std::pair<float, float> GetRange() const { return {m_RangeStart, m_RangeEnd}; }
  bool IsEnabled() const { return m_Enabled; }
  bool IsFading() const { return m_Fading; }
  bool ShouldAutoCleanup() const { return m_AutoCleanup; }
  void SetAutoCleanup(bool cleanup) { m_AutoCleanup = cleanup; }
  bool IsMarkedForDeletion() const { return m_DeleteMe; }
  void SetMarkedForDeletion(bool deleteMe) { m_DeleteMe = deleteMe; }
  bool HasEvents() const { return m_HasEvents; }
  bool IsClone() const { return m_IsClone; }
  int GetDirtyMask() const { return m_DirtyMask; }
  void ClearDirtyMask() { m_DirtyMask = 0; }
  int GetEventIndex() const { return m_EventIndex; }
  EventCursor GetEventCursor() const { return m_EventCursor; }

 private:
  // One sweep over the events towards bound; false when a handler changed time or direction.
  bool FireEvents(float bound, bool forward, double cycleBase, float cycleRef, bool reflect,
                  Korva::Component* component);
  void FireEventsOfUpdate(float oldWrapped, float wrapped, float delta, double oldTime,
                          bool forward, Korva::Component* component);
  int EventCount() const;

  UInt32 m_ScriptObject = 0;
  void** m_Curves = nullptr;
  float m_Weight = 0.0f;
  float m_WrappedTime = 0.0f;
  double m_Time = 0.0;
  double m_LastGlobalTime = 0.0;
  int m_Layer = 0;
  float m_Speed = 1.0f;
  float m_SyncedSpeed = 1.0f;
  float m_StopTime = 0.0f;
  float m_FadeOutLength = 0.0f;
  float m_TargetWeight = 0.0f;
  bool m_Fading = false;
  bool m_Enabled = false;
  bool m_StopWhenFaded = false;
  bool m_AutoCleanup = false;
  bool m_OwnsCurves = false;
  bool m_AutoFadeStarted = false;
  bool m_DeleteMe = false;
  bool m_HasEvents = false;
  bool m_IsClone = false;
  EventCursor m_EventCursor = kCursorResync;
  int m_EventIndex = -1;
  int m_DirtyMask = 0;
  int m_WrapMode = 0;
  bool m_ReportedWrapMode = false;  // an unknown wrap mode is reported once, not every frame
  int m_BlendMode = 0;
  float m_FadeSpeed = 0.0f;
  float m_SavedWrappedTime = 0.0f;
  float m_SavedWeight = 0.0f;
  float m_RangeStart = 0.0f;
  float m_RangeEnd = 0.0f;
  AnimationClip* m_Clip = nullptr;
  ListNode<AnimationState> m_ClipUserNode;
  std::string m_Name;
  std::string m_ParentName;
  std::map<SInt32, bool> m_MixingTransforms;  // Transform instance id -> recursive
};
