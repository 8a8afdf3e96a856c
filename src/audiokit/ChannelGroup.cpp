/*
 * Edits the tree of groups that voices are mixed through. Groups, voices and units refer to each
 * other in both directions, so each move first takes the item out of its old place and then
 * updates both the list and the back pointer. All of it happens under the owning system's lock,
 * which must be recursive because release calls addGroup and DSP::remove, and these take it again.
 */
#include "audiokit/ChannelGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audiokit/DSP.h"
#include "audiokit/System.h"

namespace FMOD {

FMOD_RESULT ChannelGroup::setVolume(float volume) {
  // There is no upper limit, so unlike a channel's volume a group's may exceed 1 and amplify.
  if (!std::isfinite(volume) || volume < 0) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Volume = volume;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume) {
  if (!volume) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *volume = m_Volume;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Mute = mute;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection) {
  if (connection) *connection = nullptr;
  if (!dsp || dsp->m_System != m_System) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // A unit that is being played as a voice's source cannot also sit in a chain.
  if (dsp->m_GeneratorVoice >= 0) return FMOD_ERR_DSP_IN_USE;
  // Removing first keeps the unit from being listed twice. Adding A again to the chain A, B gives
  // B, A.
  dsp->remove();
  m_Chain.push_back(dsp);
  dsp->m_Group = this;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumDSPs(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *count = int(m_Chain.size());
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSP(int index, DSP** dsp) {
  if (!dsp) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *dsp = nullptr;
  if (index < 0 || size_t(index) >= m_Chain.size()) return FMOD_ERR_INVALID_PARAM;
  *dsp = m_Chain[size_t(index)];
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group) {
  if (!group || group == this || group->m_System != m_System) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (group == m_System->m_Master) return FMOD_ERR_INVALID_PARAM;
  // Walks from this group up to the root. Meeting the group on the way means that it is an
  // ancestor of its intended parent.
  for (ChannelGroup* up = this; up; up = up->m_Parent)
    if (up == group) return FMOD_ERR_INVALID_PARAM;  // would make a cycle
  m_System->DetachGroup(group);
  group->m_Parent = this;
  m_Children.push_back(group);
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *group = m_Parent;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumChannels(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *count = int(m_Voices.size());
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int length) {
  if (!name || length <= 0) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // strncpy leaves no terminator when the name is too long, so the last byte is set by hand. With
  // length 4, "Music" becomes "Mus".
  std::strncpy(name, m_Name.c_str(), size_t(length) - 1);
  name[length - 1] = 0;
  return FMOD_OK;
}

FMOD_RESULT ChannelGroup::release() {
  // Kept in a local because the lock is released after this object has been deleted.
  System* system = m_System;
  std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
  if (this == system->m_Master) return FMOD_ERR_INVALID_PARAM;
  while (!m_Voices.empty()) system->RouteVoice(m_Voices.back(), system->m_Master);
  ChannelGroup* parent = m_Parent ? m_Parent : system->m_Master;
  // Loops over copies, since moving a child or removing a unit edits the list being walked. The
  // units survive, only detached.
  for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Children)) parent->addGroup(child);
  for (DSP* dsp : std::vector<DSP*>(m_Chain)) dsp->remove();
  system->DetachGroup(this);
  auto& groups = system->m_Groups;
  groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
  delete this;
  return FMOD_OK;
}

}  // namespace FMOD
