// Puts the audio classes (AudioManager, AudioBehaviour, AudioListener) in place of their
// stand-ins and hooks the manager into the player loop's audio steps.
#pragma once

void RegisterAudioClasses();
