// Internal calls of KorvaEngine.Time over the time manager; without one every clock reads 0.
#include "input/TimeManager.h"
#include "platform/PlatformServices.h"
#include "script/InternalCalls.h"

// Lets scripts read the engine's clocks and frame count and change the time scale and fixed step.
// Each call fetches the time manager afresh and copes with there being none: getters return a
// fallback and setters do nothing.
float Time_Get_Custom_PropTime() {
  TimeManager* time = GetTimeManagerPtr();
  // The script gets a float, whose steps widen as the value grows: near 100000 they are 1/128,
  // about 0.008.
  return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropTimeSinceLevelLoad() {
  TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
}

float Time_Get_Custom_PropDeltaTime() {
  TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_Get_Custom_PropFixedDeltaTime() {
  TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

void Time_Set_Custom_PropFixedDeltaTime(float seconds) {
  if (TimeManager* time = GetTimeManagerPtr()) time->SetFixedDeltaTime(seconds);
}

float Time_Get_Custom_PropTimeScale() {
  TimeManager* time = GetTimeManagerPtr();
  // The fallback is 1, the neutral scale, since 0 would read as stopped time.
  return time != nullptr ? time->GetTimeScale() : 1.0f;
}

void Time_Set_Custom_PropTimeScale(float scale) {
  if (TimeManager* time = GetTimeManagerPtr()) time->SetTimeScale(scale);
}

int Time_Get_Custom_PropFrameCount() {
  TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_Get_Custom_PropRealtimeSinceStartup() {
  TimeManager* time = GetTimeManagerPtr();
  // Without a manager this falls back to the platform's time since startup, not to a constant.
  return time != nullptr ? float(time->GetRealtimeSinceStartup()) : float(GetTimeSinceStartup());
}
