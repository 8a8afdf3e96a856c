/*
 * Wraps a script component as a kit DSP whose read callback passes each audio block to one process
 * function shared by all filters. The DSP is made in the constructor if the kit is running, or
 * later through GetOrCreateDSP, and carries the filter as its user data so that the static
 * callback can find it. The destructor releases it.
 */
#include "audio/AudioCustomFilter.h"

#include <cstring>

#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "audiokit/DSP.h"
#include "audiokit/System.h"
#include "baseclasses/Behaviour.h"
#include "core/Logging.h"

namespace {

constexpr LogSite kFilterSite = {"Runtime/Audio/AudioCustomFilter.cpp", 0};
AudioCustomFilter::ProcessFunction* g_Process = nullptr;

}  // namespace

void AudioCustomFilter::SetProcessFunction(ProcessFunction* function) { g_Process = function; }

AudioCustomFilter::AudioCustomFilter(Behaviour* owner) : m_Owner(owner) { CreateDSP(); }

AudioCustomFilter::~AudioCustomFilter() { ReleaseDSP(); }

// Does nothing if the DSP exists. Without a running kit m_DSP stays null, so a later
// GetOrCreateDSP tries again.
void AudioCustomFilter::CreateDSP() {
  if (m_DSP) return;
  AudioManager* manager = GetAudioManagerPtr();
  if (!manager || !manager->GetSystem()) return;
  FMOD_DSP_DESCRIPTION description;
  std::memset(&description, 0, sizeof(description));
  // Zero lets the DSP take whatever number of channels reaches it.
  description.channels = 0;
  description.read = &ReadCallback;
  description.userdata = this;
  FMOD_RESULT result = manager->GetSystem()->createDSP(&description, &m_DSP);
  if (result != FMOD_OK) {
    m_DSP = nullptr;
    LogAt(kLogModeError, FMOD_ErrorString(result), kFilterSite);
    return;
  }
  m_DSP->setBypass(true);
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP() {
  if (!m_DSP) CreateDSP();
  return m_DSP;
}

void AudioCustomFilter::ReleaseDSP() {
  if (!m_DSP) return;
  // The source may be playing this DSP, so it stops before the DSP is released.
  if (m_PlayingSource) m_PlayingSource->Stop();
  m_PlayingSource = nullptr;
  FMOD_RESULT result = m_DSP->release();
  if (result != FMOD_OK) LogAt(kLogModeError, FMOD_ErrorString(result), kFilterSite);
  m_DSP = nullptr;
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out,
                                            unsigned length, int inChannels, int) {
  void* user = nullptr;
  if (state && state->instance) state->instance->getUserData(&user);
  AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(user);
  // Length is in frames: 1024 frames of 2 channels make 2048 samples. A channel count of zero or
  // less gives 0, and the script is not called.
  const size_t count = size_t(length) * size_t(inChannels > 0 ? inChannels : 0);
  // The block passes through unchanged unless the script processes it: a disabled owner, a
  // missing script object or a script that threw never leaves stale samples in the output.
  if (out != in && count) std::memmove(out, in, count * sizeof(float));
  if (!filter || !filter->m_Owner || !filter->m_Owner->GetEnabled() || !g_Process || !count)
    return FMOD_OK;
  // The flag is up just while the script runs, so IsInRead tells other code that a block is being
  // processed.
  filter->m_InRead = true;
  g_Process(*filter->m_Owner, out, int(count), inChannels);
  filter->m_InRead = false;
  return FMOD_OK;
}
