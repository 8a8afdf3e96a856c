/*
 * Stores and returns a reverb zone's settings. The accessors copy values under the owning system's
 * recursive lock, so a reader does not see a half-written set. The system also lists its zones,
 * and release takes a zone off that list before destroying it.
 */
#include "audiokit/Reverb.h"

#include <algorithm>
#include <mutex>

#include "audiokit/System.h"

namespace FMOD {

FMOD_RESULT Reverb::setActive(bool active) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Active = active;
  return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active) {
  if (!active) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *active = m_Active;
  return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties) {
  if (!properties) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Properties = *properties;
  return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties) {
  if (!properties) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *properties = m_Properties;
  return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float minDistance,
                                    float maxDistance) {
  // The negated comparisons also reject NaN. Equal distances pass, while a minimum of 10 with a
  // maximum of 5 fails before anything is stored.
  if (!(minDistance >= 0) || !(maxDistance >= minDistance)) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // A null position keeps the old one while the distances still change.
  if (position) m_Position = *position;
  m_MinDistance = minDistance;
  m_MaxDistance = maxDistance;
  return FMOD_OK;
}

FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (position) *position = m_Position;
  if (minDistance) *minDistance = m_MinDistance;
  if (maxDistance) *maxDistance = m_MaxDistance;
  return FMOD_OK;
}

// The zone leaves the list before deletion so that no stale pointer stays there. The guard holds
// the system's mutex, not a member of the zone, so it can still unlock after the delete. Callers
// must drop their pointer afterwards.
FMOD_RESULT Reverb::release() {
  System* system = m_System;
  std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
  auto& list = system->m_Reverbs;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  delete this;
  return FMOD_OK;
}

}  // namespace FMOD
