/*
 * Places one kit reverb in the scene for the zone. Activate creates it if needed, then
 * UpdateReverb sends position, distances and properties; ReleaseReverb gives it up, in the
 * destructor or when the audio manager shuts the kit down.
 */
#include "audio/AudioReverbZone.h"

#include "audio/AudioManager.h"
#include "audio/ReverbPresets.h"
#include "audiokit/Reverb.h"
#include "audiokit/System.h"
#include "core/Logging.h"
#include "graphics/Transform.h"

IMPLEMENT_OBJECT_CLASS(AudioReverbZone, false)

namespace {
constexpr LogSite kZoneSite = {"Runtime/Audio/AudioReverbZone.cpp", 0};
}

AudioReverbZone::~AudioReverbZone() { ReleaseReverb(); }

void AudioReverbZone::Activate() {
  AudioManager* manager = GetAudioManagerPtr();
  if (!m_KitReverb && manager && manager->GetSystem()) {
    FMOD_RESULT result = manager->GetSystem()->createReverb(&m_KitReverb);
    if (result != FMOD_OK) {
      // Kept null on failure, so the next Activate tries again.
      m_KitReverb = nullptr;
      LogAt(kLogModeError, FMOD_ErrorString(result), kZoneSite, GetInstanceID());
    }
  }
  // Without a reverb there is nothing to switch on.
  if (m_KitReverb) m_KitReverb->setActive(true);
  UpdateReverb();
}

void AudioReverbZone::UpdateReverb() {
  if (!m_KitReverb) return;
  Transform* transform = QueryComponent<Transform>();
  // Without a Transform the zone sits at the world origin.
  const Vector3f p = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
  const FMOD_VECTOR position = {p.x, p.y, p.z};
  m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
  const FMOD_REVERB_PROPERTIES properties = GetProperties(m_ReverbPreset);
  m_KitReverb->setProperties(&properties);
}

void AudioReverbZone::ReleaseReverb() {
  if (!m_KitReverb) return;
  m_KitReverb->release();
  // Null lets Activate create a new reverb after a kit restart and makes a second release, such as
  // the destructor's, do nothing.
  m_KitReverb = nullptr;
}

FMOD_REVERB_PROPERTIES AudioReverbZone::GetProperties(int preset) const {
  // A negative preset names no record: the zone's own values, as for 27 and above.
  if (const FMOD_REVERB_PROPERTIES* record = GetReverbPreset(preset)) return *record;
  // Starts from preset 0 so that the fields the zone has no value for are filled in too; this
  // relies on preset 0 having a record.
  FMOD_REVERB_PROPERTIES properties = *GetReverbPreset(0);
  properties.Room = m_Room;
  properties.RoomHF = m_RoomHF;
  properties.RoomLF = m_RoomLF;
  properties.DecayTime = m_DecayTime;
  properties.DecayHFRatio = m_DecayHFRatio;
  properties.Reflections = m_Reflections;
  properties.ReflectionsDelay = m_ReflectionsDelay;
  properties.Reverb = m_Reverb;
  properties.ReverbDelay = m_ReverbDelay;
  properties.HFReference = m_HFReference;
  properties.LFReference = m_LFReference;
  properties.Diffusion = m_Diffusion;
  properties.Density = m_Density;
  return properties;
}
