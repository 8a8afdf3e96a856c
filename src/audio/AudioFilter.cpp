/*
 * Owns one built-in kit DSP and ties its bypass state to the component being enabled. The DSP is
 * made on first need, by AddToManager or GetDSP, and kept while disabled, so enabling again only
 * lifts the bypass.
 */
#include "audio/AudioFilter.h"

#include "audio/AudioManager.h"
#include "audiokit/DSP.h"
#include "audiokit/System.h"

IMPLEMENT_OBJECT_CLASS(AudioFilter, true)

AudioFilter::~AudioFilter() { ReleaseDSP(); }

void AudioFilter::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  Update();
}

void AudioFilter::AddToManager() {
  if (!m_DSP) CreateDSP();
  // Comes after CreateDSP so that a new DSP has its parameters before it is heard.
  Update();
  if (m_DSP) m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager() {
  if (m_DSP) m_DSP->setBypass(true);
}

void AudioFilter::CreateDSP() {
  if (m_DSP || m_DSPType == kNoDSP) return;
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager || !manager->GetSystem()) return;
  if (manager->GetSystem()->createDSPByType(FMOD_DSP_TYPE(m_DSPType), &m_DSP) != FMOD_OK) {
    m_DSP = nullptr;
    return;
  }
  m_DSP->setBypass(!GetEnabled());
}

FMOD::DSP* AudioFilter::GetDSP() {
  if (!m_DSP) CreateDSP();
  return m_DSP;
}

void AudioFilter::ReleaseDSP() {
  if (!m_DSP) return;
  m_DSP->release();
  m_DSP = nullptr;
}
