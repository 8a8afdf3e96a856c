/*
 * Hands the class table the functions that register the audio classes and connect them at run
 * time. RegisterAudioClasses passes over function pointers; the Register functions add a class and
 * its transfer functions, and the Initialize functions install the callbacks between sources,
 * listeners, clips and the manager. A Register function first looks up its class and returns if it
 * is there, so a repeated call is harmless.
 */
#include "audio/AudioClasses.h"

#include "audio/AudioBehaviour.h"
#include "audio/AudioClip.h"
#include "audio/AudioFilter.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioReverbFilter.h"
#include "audio/AudioReverbZone.h"
#include "audio/AudioSource.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(AudioBehaviour, true)

namespace {

void RegisterManager() {
  if (Object::GetClassInfo(AudioManager::kClassID) != nullptr) return;
  AudioManager::RegisterClass();
  RegisterObjectTransferFunctions<AudioManager>();
}

// The class is abstract, so no object of exactly this class is read or written and no transfer
// functions go with it.
void RegisterBehaviour() {
  if (Object::GetClassInfo(AudioBehaviour::kClassID) != nullptr) return;
  AudioBehaviour::RegisterClass();
}

void RegisterListener() {
  if (Object::GetClassInfo(AudioListener::kClassID) != nullptr) return;
  AudioListener::RegisterClass();
  RegisterObjectTransferFunctions<AudioListener>();
}

void RegisterClip() {
  if (Object::GetClassInfo(AudioClip::kClassID) != nullptr) return;
  AudioClip::RegisterClass();
  RegisterObjectTransferFunctions<AudioClip>();
}

void RegisterSource() {
  if (Object::GetClassInfo(AudioSource::kClassID) != nullptr) return;
  // The base has to be known before the derived class. RegisterBehaviour returns at once if it
  // already is, so the order of the table does not matter here.
  RegisterBehaviour();
  AudioSource::RegisterClass();
  RegisterObjectTransferFunctions<AudioSource>();
}

// The cast holds because InitializeSource installs this callback under the AudioSource class ID.
void ApplySourceFilters(Object* receiver, int, MessageData&) {
  static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// AudioClip::CreateChannel calls this before it reuses a stream instance. A channel that no source
// owns gives null and is left alone.
void StopChannelOwner(FMOD::Channel* channel) {
  if (AudioSource* source = AudioSource::GetSourceFromChannel(channel)) source->Stop();
}

// A filter added to the source's scene object joins its wet group at once; the kit asks the
// sources for their roll-off.
void InitializeSource() {
  RegisterMessageCallback(AudioSource::kClassID, kOnDidAddComponent, &ApplySourceFilters);
  AudioManager::SetRolloffCallback(&AudioSourceRolloffCallback);
  AudioClip::SetChannelOwnerStop(&StopChannelOwner);
}

void ApplyListenerFilters(Object* receiver, int, MessageData&) {
  static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// A component added to the listener's scene object may be a script filter.
void InitializeListener() {
  RegisterMessageCallback(AudioListener::kClassID, kOnDidAddComponent, &ApplyListenerFilters);
}

}  // namespace

void RegisterAudioClasses() {
  Object::ReplaceClassCallbacks(AudioManager::kClassID, &RegisterManager, nullptr, nullptr);
  Object::ReplaceClassCallbacks(AudioBehaviour::kClassID, &RegisterBehaviour, nullptr, nullptr);
  Object::ReplaceClassCallbacks(AudioClip::kClassID, &RegisterClip, nullptr, nullptr);
  Object::ReplaceClassCallbacks(AudioSource::kClassID, &RegisterSource, &InitializeSource, nullptr);
  Object::ReplaceClassCallbacks(AudioListener::kClassID, &RegisterListener, &InitializeListener,
                                nullptr);
}

void RegisterAudioFilterClasses() {
  // AudioFilter goes first, as the base of the reverb filter.
  if (Object::GetClassInfo(AudioFilter::kClassID) == nullptr) AudioFilter::RegisterClass();
  if (Object::GetClassInfo(AudioReverbFilter::kClassID) == nullptr)
    RegisterClassWithTransfer<AudioReverbFilter>();
  if (Object::GetClassInfo(AudioReverbZone::kClassID) == nullptr)
    RegisterClassWithTransfer<AudioReverbZone>();
}
