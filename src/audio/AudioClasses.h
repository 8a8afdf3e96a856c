// Puts the audio classes (AudioManager, AudioBehaviour, AudioListener, AudioSource, AudioClip)
// in place of their stand-ins and hooks the sources into the kit's roll-off.
#pragma once

void RegisterAudioClasses();
// The built-in reverb filter (AudioFilter 181, AudioReverbFilter 164) and the reverb zone (167):
// not part of the engine's class list (no scene or script makes them); a program that wants
// them registers them itself.
void RegisterAudioFilterClasses();
