// PlayerLoop: one frame of the game, from presenting the previous picture through time, input,
// the fixed steps, the behaviour updates and delayed calls to rendering. The frame keeps seven
// timings and its fixed-step count in a process-wide record that other code can read.
#pragma once

#include <cstdint>

// Durations are ticks of the monotonic clock (core/Ticks.h), summed over one frame.
struct PlayerFrameTimings {
  uint64_t fixedBehaviourTime;  // fixed-update list, over all fixed steps
  uint64_t physicsStepTime;     // the physics manager's FixedStep, over all fixed steps
  uint64_t behaviourTime;       // update and late-update lists
  uint64_t delayedCallTime;     // every delayed-call pass but the end-of-frame one
  uint64_t skinningTime;
  uint64_t animationTime;  // in every fixed step and once per frame
  uint64_t renderTime;     // cameras, GUI repaint, end-of-frame calls, the scene's end step
  uint32_t fixedStepCount;
};

// Main thread only. Refuses to run inside itself ("PlayerLoop called recursively!").
void PlayerLoop();
// The record of the frame that ran last (or is running).
PlayerFrameTimings* GetPlayerFrameTimings();

// The rate the frame is limited to: the target rate, or refresh / vSyncCount when the quality
// level syncs; 1000 when that is 0 or less, else at most 1000.
int GetFrameRateLimit();
// Application.targetFrameRate: -1 by default. Setting it asks the frame driver to re-time.
int GetTargetFrameRate();
void SetTargetFrameRate(int rate);

// Incremented at the end of every frame; fonts stamp the characters they render with it.
uint32_t GetFontFrameCounter();

// For tests and tools that run the frame from a fresh start: the first-frame flag is set again
// and the timings, the font counter and the target rate are back to their start values.
void ResetPlayerLoopState();
