// A 3D reverb zone of the kit: its properties, position and active flag are kept and read
// back; the zones do not shape the mix.
#pragma once

#include "audiokit/KitTypes.h"

namespace FMOD {

class Reverb {
 public:
  FMOD_RESULT setActive(bool active);
  FMOD_RESULT getActive(bool* active);
  FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
  FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
  FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance);
  FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance);
  FMOD_RESULT release();

 private:
  friend class System;
  explicit Reverb(System* system) : m_System(system) {}
  ~Reverb() = default;

  System* m_System;
  bool m_Active = false;
  FMOD_REVERB_PROPERTIES m_Properties = {};
  FMOD_VECTOR m_Position = {0, 0, 0};
  float m_MinDistance = 0.0f;
  float m_MaxDistance = 0.0f;
};

}  // namespace FMOD
