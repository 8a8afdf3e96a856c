// The audio kit as the audio tests run it: no output driver, mixed only when pumped, with a
// started audio manager in its slot. Header-only: the test kit library itself does not link the
// audio area.
#pragma once

#include "audio/AudioManager.h"
#include "audiokit/System.h"
#include "baseclasses/GameManager.h"

// Keeps the kit's settings in `saved`, sets no driver and pump mode, and puts a new awake
// manager in its slot. Putting `saved` back and taking the manager down are the caller's.
inline AudioManager* StartPumpedAudioManager(FMOD::KitSettings& saved) {
  saved = FMOD::GetKitSettings();
  FMOD::GetKitSettings().driverCount = 0;
  FMOD::GetKitSettings().pumped = true;
  AudioManager* manager = NewObject<AudioManager>();
  SetManagerInContext(kAudioManagerSlot, manager);
  manager->AwakeFromLoad(0);
  return manager;
}
