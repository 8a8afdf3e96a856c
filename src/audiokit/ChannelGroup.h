// A node of the kit's mixing tree: it mixes its voices and its subgroups, runs its DSP chain on
// that submix (in the order the units were added: a new unit processes after the earlier
// ones), applies its volume and adds the result into its parent. The master group feeds the
// output.
#pragma once

#include <string>
#include <vector>

#include "audiokit/KitTypes.h"

namespace FMOD {

class DSPConnection;

class ChannelGroup {
 public:
  FMOD_RESULT setVolume(float volume);
  FMOD_RESULT getVolume(float* volume);
  FMOD_RESULT setMute(bool mute);
  // Appends the unit to this group's chain; a unit connected elsewhere is moved here.
  FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection = nullptr);
  FMOD_RESULT getNumDSPs(int* count);
  FMOD_RESULT getDSP(int index, DSP** dsp);
  // Moves a group (and its subtree) under this one.
  FMOD_RESULT addGroup(ChannelGroup* group);
  FMOD_RESULT getParentGroup(ChannelGroup** group);
  FMOD_RESULT getNumChannels(int* count);
  FMOD_RESULT getName(char* name, int length);
  // Frees the group: its voices move to the master group, its subgroups to its parent. The
  // master group belongs to the system and is refused (FMOD_ERR_INVALID_PARAM).
  FMOD_RESULT release();

 private:
  friend class System;
  friend class Channel;
  friend class DSP;
  ChannelGroup(System* system, const char* name) : m_System(system), m_Name(name ? name : "") {}
  ~ChannelGroup() = default;

  System* m_System;
  std::string m_Name;
  float m_Volume = 1.0f;
  bool m_Mute = false;
  ChannelGroup* m_Parent = nullptr;
  std::vector<ChannelGroup*> m_Children;
  std::vector<int> m_Voices;  // indices of the voices routed here
  std::vector<DSP*> m_Chain;
};

}  // namespace FMOD
