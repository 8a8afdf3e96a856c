/*
 * Controls playing voices through handles that are numbers in pointer form. Every public method
 * passes its this pointer to With, which finds the voice and runs a small lambda on it with the
 * system locked. Setters store the value in the Voice and, where the mix depends on it, ask the
 * System to recompute: UpdateVoiceMix for volume, pan, mute, spread and pan level, Update3D for
 * position, distances and Doppler level. Most getters clear their output before the lookup,
 * because the lambda does not run for a stale handle.
 */
#include "audiokit/Channel.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "audiokit/ChannelGroup.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"

namespace FMOD {

template <class Body>
FMOD_RESULT Channel::With(const Channel* handle, Body&& body) {
  // The low 16 bits hold the voice index, the next 4 the system slot and the rest the generation.
  // The value 0x310005 is voice 5 of slot 1 in generation 3.
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t generation = uint32_t(value >> 20);
  const int slot = int((value >> 16) & 0xF);
  const int index = int(value & 0xFFFF);
  if (generation == 0) return FMOD_ERR_INVALID_HANDLE;  // also the null handle
  System* system = System::FromSlot(slot);
  if (!system) return FMOD_ERR_INVALID_HANDLE;
  // Index and generation are checked with the lock already held, and it stays held while the body
  // runs, so the voice cannot be handed to another sound between the check and the use by code
  // that takes the same lock.
  std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
  if (size_t(index) >= system->m_Voices.size()) return FMOD_ERR_INVALID_HANDLE;
  Voice& voice = system->m_Voices[size_t(index)];
  // A slot is reused with another generation, so a handle to its earlier occupant fails here even
  // though the index is still in range.
  if (voice.generation != generation) return FMOD_ERR_INVALID_HANDLE;
  return body(*system, index, voice);
}

namespace {
bool Finite(const FMOD_VECTOR& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

FMOD_RESULT Channel::stop() {
  return With(this, [](System& system, int index, Voice&) {
    system.FreeVoice(index);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setPaused(bool paused) {
  return With(this, [paused](System& system, int index, Voice& voice) {
    // Only the change from paused to playing refreshes the 3D state, and it does so before the
    // flag is cleared, so the voice resumes with values computed from its current attributes.
    // Unpausing a voice that already plays skips this.
    if (voice.paused && !paused && voice.Is3D()) system.Update3D(index);
    voice.paused = paused;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getPaused(bool* paused) {
  if (paused) *paused = false;
  return With(this, [paused](System&, int, Voice& voice) {
    if (paused) *paused = voice.paused;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setVolume(float volume) {
  if (!std::isfinite(volume)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [volume](System& system, int, Voice& voice) {
    // A finite value outside the range is accepted and limited: 1.5 is stored as 1 and -0.2 as 0.
    // Only infinities and NaN are refused.
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    system.UpdateVoiceMix(voice);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getVolume(float* volume) {
  if (volume) *volume = 0.0f;
  return With(this, [volume](System&, int, Voice& voice) {
    if (volume) *volume = voice.volume;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setFrequency(float frequency) {
  if (!std::isfinite(frequency)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [frequency](System&, int, Voice& voice) {
    // Any finite rate is stored as it is, including zero and negative ones, and no mix update is
    // requested.
    voice.frequency = frequency;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getFrequency(float* frequency) {
  if (frequency) *frequency = 0.0f;
  return With(this, [frequency](System&, int, Voice& voice) {
    if (frequency) *frequency = voice.frequency;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setPan(float pan) {
  if (!std::isfinite(pan)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [pan](System& system, int, Voice& voice) {
    voice.pan = std::clamp(pan, -1.0f, 1.0f);
    system.UpdateVoiceMix(voice);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setMute(bool mute) {
  return With(this, [mute](System& system, int, Voice& voice) {
    voice.mute = mute;
    system.UpdateVoiceMix(voice);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setPriority(int priority) {
  // Unlike volume and pan, a priority outside the range is refused and the old one stays.
  if (priority < 0 || priority > 256) return FMOD_ERR_INVALID_PARAM;
  return With(this, [priority](System&, int, Voice& voice) {
    voice.priority = priority;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getPriority(int* priority) {
  if (priority) *priority = 0;
  return With(this, [priority](System&, int, Voice& voice) {
    if (priority) *priority = voice.priority;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo) {
  if (type != FMOD_DELAYTYPE_DSPCLOCK_START) return FMOD_ERR_UNSUPPORTED;
  return With(this, [hi, lo](System&, int, Voice& voice) {
    // The two halves form one 64-bit clock value: hi 1 and lo 5 give 4294967301. The separate flag
    // marks the delay as set, so a clock of 0 needs no special meaning.
    voice.startClock = (uint64_t(hi) << 32) | lo;
    voice.delayed = true;
    return FMOD_OK;
  });
}

// Converts the position to a frame number first, then checks it against the length, so all units
// share one range check. A refused position leaves the voice where it was.
FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT unit) {
  return With(this, [position, unit](System&, int, Voice& voice) {
    Sound* sound = voice.sound;
    if (!sound) return FMOD_ERR_UNSUPPORTED;
    uint64_t frame = position;
    // At 44100 Hz, 500 ms become frame 22050. For bytes, 4000 in 16-bit stereo are 4000 / 4 =
    // frame 1000, and an offset inside a frame rounds down to its start. The minimum of 1 keeps
    // the divisor from being zero when the format has no fixed sample size.
    if (unit == FMOD_TIMEUNIT_MS)
      frame = uint64_t(double(position) * double(sound->m_Frequency) / 1000.0);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
      frame = position /
              uint64_t(std::max(1, sound->m_Channels * FMOD_BytesPerSample(sound->m_Format)));
    else if (unit != FMOD_TIMEUNIT_PCM)
      return FMOD_ERR_INVALID_PARAM;
    // The frame equal to the length is already past the last one and is refused. A length of 0
    // turns the check off.
    if (sound->m_Frames && frame >= sound->m_Frames) return FMOD_ERR_INVALID_PARAM;
    // A stream keeps its place in the Sound, so the seek is done there and the voice's own
    // position restarts at 0. Other sounds are read at the voice's position directly. getPosition
    // makes the same distinction.
    if (sound->IsStream()) {
      sound->SeekStream(frame);
      voice.position = 0.0;
    } else {
      voice.position = double(frame);
    }
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit) {
  if (position) *position = 0;
  return With(this, [position, unit](System&, int, Voice& voice) {
    // The null test sits inside the body, so a stale handle is reported as such even when the
    // output is null too.
    if (!position) return FMOD_ERR_INVALID_PARAM;
    Sound* sound = voice.sound;
    // A voice without a sound succeeds and reports the 0 written above, whereas setPosition
    // refuses it.
    if (!sound) return FMOD_OK;
    double frame = sound->IsStream() ? double(sound->m_ReadPosition) : voice.position;
    switch (unit) {
      case FMOD_TIMEUNIT_MS:
        *position = unsigned(frame * 1000.0 / double(sound->m_Frequency));
        return FMOD_OK;
      case FMOD_TIMEUNIT_PCM:
        *position = unsigned(frame);
        return FMOD_OK;
      // The fraction of the frame is dropped before multiplying, which keeps the result on a frame
      // boundary: frame 10.7 in 16-bit stereo gives 10 * 4 = 40 bytes.
      case FMOD_TIMEUNIT_PCMBYTES:
        *position = unsigned(uint64_t(frame) * uint64_t(sound->m_Channels) *
                             uint64_t(FMOD_BytesPerSample(sound->m_Format)));
        return FMOD_OK;
      default:
        return FMOD_ERR_INVALID_PARAM;
    }
  });
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group) {
  return With(this, [group](System& system, int index, Voice&) {
    // Null sends the voice back to the master group. A group of another system is refused, since
    // voice indices only have meaning within their own system.
    ChannelGroup* target = group ? group : system.m_Master;
    if (target->m_System != &system) return FMOD_ERR_INVALID_PARAM;
    system.RouteVoice(index, target);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group) {
  if (group) *group = nullptr;
  return With(this, [group](System&, int, Voice& voice) {
    if (group) *group = voice.group;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) {
  // Both vectors are checked before either is stored, so a bad one changes nothing. A null pointer
  // leaves that attribute as it is.
  if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)))
    return FMOD_ERR_INVALID_PARAM;
  return With(this, [position, velocity](System& system, int index, Voice& voice) {
    if (position) voice.position3D = *position;
    if (velocity) voice.velocity3D = *velocity;
    // A 2D voice only stores the values. They come into use if setMode later makes it 3D, because
    // that call runs Update3D itself.
    if (voice.Is3D()) system.Update3D(index);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity) {
  return With(this, [position, velocity](System&, int, Voice& voice) {
    if (position) *position = voice.position3D;
    if (velocity) *velocity = voice.velocity3D;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance) {
  // The comparisons are written negated so that NaN, which fails every comparison, is refused.
  // Equal distances are allowed, and an infinite minimum is caught through the maximum, which must
  // be at least as large yet finite.
  if (!(minDistance >= 0) || !(maxDistance >= minDistance) || !std::isfinite(maxDistance))
    return FMOD_ERR_INVALID_PARAM;
  return With(this, [minDistance, maxDistance](System& system, int index, Voice& voice) {
    voice.minDistance = minDistance;
    voice.maxDistance = maxDistance;
    if (voice.Is3D()) system.Update3D(index);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance) {
  return With(this, [minDistance, maxDistance](System&, int, Voice& voice) {
    if (minDistance) *minDistance = voice.minDistance;
    if (maxDistance) *maxDistance = voice.maxDistance;
    return FMOD_OK;
  });
}

// Cones are kept; with the 360/360 settings the engine uses they have no effect.
FMOD_RESULT Channel::set3DConeSettings(float inside, float outside, float outsideVolume) {
  // The inner angle may equal but not exceed the outer one. As with the distances, the negated
  // form also refuses NaN.
  if (!(inside >= 0 && inside <= 360) || !(outside >= inside && outside <= 360) ||
      !(outsideVolume >= 0 && outsideVolume <= 1))
    return FMOD_ERR_INVALID_PARAM;
  return With(this, [=](System&, int, Voice& voice) {
    voice.coneInside = inside;
    voice.coneOutside = outside;
    voice.coneOutsideVolume = outsideVolume;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation) {
  if (!orientation || !Finite(*orientation)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [orientation](System&, int, Voice& voice) {
    voice.coneOrientation = *orientation;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DSpread(float angle) {
  if (!(angle >= 0 && angle <= 360)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [angle](System& system, int, Voice& voice) {
    voice.spread = angle;
    system.UpdateVoiceMix(voice);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DPanLevel(float level) {
  if (!(level >= 0 && level <= 1)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [level](System& system, int, Voice& voice) {
    voice.panLevel = level;
    system.UpdateVoiceMix(voice);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::get3DPanLevel(float* level) {
  if (level) *level = 0;
  // The null test comes before the handle lookup, so a null output gives FMOD_ERR_INVALID_PARAM
  // even through a stale handle.
  if (!level) return FMOD_ERR_INVALID_PARAM;
  return With(this, [level](System&, int, Voice& voice) {
    *level = voice.panLevel;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::get3DSpread(float* angle) {
  if (angle) *angle = 0;
  if (!angle) return FMOD_ERR_INVALID_PARAM;
  return With(this, [angle](System&, int, Voice& voice) {
    *angle = voice.spread;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::set3DDopplerLevel(float level) {
  if (!(level >= 0 && level <= 5)) return FMOD_ERR_INVALID_PARAM;
  return With(this, [level](System& system, int index, Voice& voice) {
    voice.dopplerLevel = level;
    if (voice.Is3D()) system.Update3D(index);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::isPlaying(bool* playing) {
  if (playing) *playing = false;
  // Reaching the body is the whole test: a handle that still resolves counts as playing, so a
  // paused or delayed voice reports true as well.
  return With(this, [playing](System&, int, Voice&) {
    if (playing) *playing = true;
    return FMOD_OK;
  });
}

// The loop bits and the 2D/3D bits are handled as two separate groups. A group with no bit in the
// argument keeps its setting, so passing just FMOD_3D leaves looping alone. If both bits of a
// group are given, FMOD_LOOP_NORMAL and FMOD_3D win.
FMOD_RESULT Channel::setMode(FMOD_MODE mode) {
  return With(this, [mode](System& system, int index, Voice& voice) {
    if (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) {
      voice.mode &= ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL);
      voice.mode |= (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
      if (voice.sound && voice.sound->IsStream()) {
        Sound* sound = voice.sound;
        // The stream holds its own copy of the loop setting, which has to follow the voice's mode.
        sound->m_StreamLoops = voice.Loops();
        // A stream that had decoded to its end and now loops carries on from its start.
        if (sound->m_StreamLoops && sound->m_DecodeEnded) {
          sound->m_DecodeEnded = false;
          sound->m_DecodePosition = sound->m_Frames;
          sound->FillStream();
        }
      }
    }
    if (mode & (FMOD_2D | FMOD_3D)) {
      voice.mode &= ~(FMOD_2D | FMOD_3D);
      voice.mode |= (mode & FMOD_3D) ? FMOD_3D : FMOD_2D;
    }
    // Runs without the Is3D test used elsewhere, because a voice that has just become 2D needs its
    // mix recomputed too.
    system.Update3D(index);
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode) {
  if (mode) *mode = 0;
  return With(this, [mode](System&, int, Voice& voice) {
    if (mode) *mode = voice.mode;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::setUserData(void* userdata) {
  return With(this, [userdata](System&, int, Voice& voice) {
    voice.userData = userdata;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getUserData(void** userdata) {
  if (userdata) *userdata = nullptr;
  return With(this, [userdata](System&, int, Voice& voice) {
    if (userdata) *userdata = voice.userData;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound) {
  if (sound) *sound = nullptr;
  return With(this, [sound](System&, int, Voice& voice) {
    // Null with FMOD_OK means that the voice is valid but has no sound.
    if (sound) *sound = voice.sound;
    return FMOD_OK;
  });
}

FMOD_RESULT Channel::getIndex(int* index) {
  if (index) *index = -1;
  return With(this, [index](System&, int i, Voice&) {
    if (index) *index = i;
    return FMOD_OK;
  });
}

}  // namespace FMOD
