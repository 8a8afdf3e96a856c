// One voice slot of the kit's mixer: what it plays, its settings, the gains and pitch factor
// worked out from them, and the code that renders it into a submix.
#pragma once

#include <cstdint>

#include "audiokit/KitTypes.h"

namespace FMOD {

constexpr int kMaxMixChannels = 8;

struct Voice {
  uint32_t generation = 0;  // 0: free
  uint64_t startOrder = 0;  // order of playSound calls, for stealing ties
  Sound* sound = nullptr;
  DSP* generator = nullptr;
  ChannelGroup* group = nullptr;
  bool paused = false;
  bool mute = false;
  bool delayed = false;
  uint64_t startClock = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  float frequency = 44100.0f;
  int priority = 128;
  FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_2D;
  double position = 0.0;  // frames of the sound (samples); fraction of a frame (streams)
  void* userData = nullptr;

  FMOD_VECTOR position3D = {0, 0, 0};
  FMOD_VECTOR velocity3D = {0, 0, 0};
  float minDistance = 1.0f;
  float maxDistance = 10000.0f;
  float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
  FMOD_VECTOR coneOrientation = {0, 0, 1};
  float spread = 0.0f;
  float panLevel = 1.0f;
  float dopplerLevel = 1.0f;

  // Worked out on the main thread (setters and System::update); read by the mixer.
  float rolloffGain = 1.0f;
  float dopplerFactor = 1.0f;
  float azimuth = 0.0f;                                // radians, 0 ahead, positive to the right
  float gains[kMaxMixChannels][kMaxMixChannels] = {};  // [input channel][output channel]

  bool Is3D() const { return (mode & FMOD_3D) != 0; }
  bool Loops() const { return (mode & FMOD_LOOP_NORMAL) != 0; }
  int InputChannels(int outputChannels) const;
};

}  // namespace FMOD
