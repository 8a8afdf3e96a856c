/*
 * Mixes whole blocks of sound until the next one would run past the game clock.
 */
#include "player/AudioPump.h"

#include "audio/AudioManager.h"
#include "audiokit/System.h"
#include "platform/linux/TimeSource.h"

void PumpAudio(uint64_t* mixedFrames) {
  AudioManager* audio = GetAudioManagerPtr();
  FMOD::System* system = audio != nullptr ? audio->GetSystem() : nullptr;
  if (system == nullptr) return;
  unsigned block = 0;
  int rate = 0;
  if (system->getDSPBufferSize(&block, nullptr) != FMOD_OK ||
      system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr) != FMOD_OK ||
      block == 0 || rate <= 0)
    return;
  // At 48000 Hz, 0.5 s makes 24000 frames due; blocks of 1024 then stop at 23 (23552 frames), and
  // the remainder waits for a later call.
  const uint64_t due =
      static_cast<uint64_t>(TimeSource::GetTimeSinceStartup() * static_cast<double>(rate));
  while (*mixedFrames + block <= due) {
    // A failed mix leaves the count as it was, so the next call tries that block again.
    if (system->mixBlocks(1) != FMOD_OK) return;
    *mixedFrames += block;
  }
}
