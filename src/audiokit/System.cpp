/*
 * Keeps a fixed pool of voices and mixes them in blocks of m_BufferLength frames into an output
 * sink. Playing a sound or a generator takes a voice, gives it a new generation and returns a
 * handle packed from generation, system slot and voice index. Gains and pitch are worked out on
 * the calling side, by the play calls and update, and only read by the mixer, which walks the
 * group tree from the master down, sums voices and subgroups, and then runs effects and volume.
 * Blocks are made by a mixer thread, by a sink that pulls through renderInto, or by mixBlocks. One
 * recursive lock guards this state, and it must not be held while output starts or stops. Settings
 * that shape the buffers come before init, and close frees everything the system created.
 */
#include "audiokit/System.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/Decoder.h"
#include "audiokit/OutputSink.h"
#include "audiokit/Reverb.h"
#include "audiokit/Sound.h"

namespace FMOD {

namespace {

// Channel handles name their system by a slot of this table, so a handle outliving its system
// resolves to nothing instead of to freed memory.
constexpr int kMaxSystems = 16;
std::atomic<System*> gSystems[kMaxSystems];
// Voice generations are unique across systems: a handle never matches a later play.
std::atomic<uint32_t> gGeneration{0};

constexpr float kPi = 3.14159265358979f;

// Zero marks a free voice, so the counter skips it when it wraps: after 0xFFFFFFFF the sum is 0
// and the loop takes 1 instead.
uint32_t NextGeneration() {
  uint32_t g;
  do {
    g = gGeneration.fetch_add(1) + 1;
  } while (g == 0);
  return g;
}

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FMOD_VECTOR Sub(const FMOD_VECTOR& a, const FMOD_VECTOR& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Written as a negated test so that a NaN length also takes the fallback, along with zero and
// near-zero vectors that have no usable direction.
FMOD_VECTOR Normalized(const FMOD_VECTOR& v, const FMOD_VECTOR& fallback) {
  float length = std::sqrt(Dot(v, v));
  if (!(length > 1e-6f)) return fallback;
  return {v.x / length, v.y / length, v.z / length};
}
bool FiniteSystemVector(const FMOD_VECTOR& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Constant-power pan of one signal at pan p (-1..1) into left and right, weighted.
void PanInto(float p, float weight, float* left, float* right) {
  // Maps p to an angle from 0 to a quarter turn: -1 gives cos 1 and sin 0, 0 gives 0.707 on both
  // sides, 1 gives 0 and 1. The results are added, not stored, so a caller can place several
  // weighted parts into the same pair.
  float theta = (std::clamp(p, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
  *left += weight * std::cos(theta);
  *right += weight * std::sin(theta);
}

// 2D: a mono input is panned with constant power (centre 0.707 on each side); inputs of two
// or more channels keep their channels, with pan as a balance on the first two; inputs beyond
// the output's channels fold into left and right at -3 dB. A mono output averages.
void Pan2D(int inputs, int outputs, float pan, float g[kMaxMixChannels][kMaxMixChannels]) {
  // Only the entries in use are written from here on, so the caller passes a zeroed matrix. With a
  // mono output the pan has no effect.
  if (outputs == 1) {
    for (int c = 0; c < inputs; ++c) g[c][0] = 1.0f / float(inputs);
    return;
  }
  if (inputs == 1) {
    PanInto(pan, 1.0f, &g[0][0], &g[0][1]);
    return;
  }
  // The balance lowers only the side turned away from: pan 0.5 gives left 0.5 and right 1, and the
  // centre leaves both at 1.
  float leftGain = pan <= 0.0f ? 1.0f : 1.0f - pan;
  float rightGain = pan >= 0.0f ? 1.0f : 1.0f + pan;
  for (int c = 0; c < inputs; ++c) {
    // Even inputs count as left and odd ones as right. With a stereo output and pan 0, input 2
    // folds into left at 0.707 and input 3 into right at 0.707.
    float side = (c % 2) ? rightGain : leftGain;
    if (c < outputs)
      g[c][c] = c < 2 ? side : 1.0f;
    else
      g[c][c % 2] = 0.70710678f * side;
  }
}

// 3D: every input channel is placed at the voice's azimuth, spread across spread degrees
// (a mono input as two halves at +-spread/2), averaged and panned with constant power into the
// front pair.
void Pan3D(int inputs, int outputs, float azimuth, float spreadDegrees,
           float g[kMaxMixChannels][kMaxMixChannels]) {
  // Works in radians from here. The sine of an angle is what becomes the pan, so a source behind
  // the listener lands at the same pan as its mirror image in front.
  float spread = std::clamp(spreadDegrees, 0.0f, 360.0f) * kPi / 180.0f;
  for (int c = 0; c < inputs; ++c) {
    float left = 0, right = 0;
    if (inputs == 1) {
      if (spread > 0) {
        PanInto(std::sin(azimuth - spread * 0.5f), 0.5f, &left, &right);
        PanInto(std::sin(azimuth + spread * 0.5f), 0.5f, &left, &right);
      } else {
        PanInto(std::sin(azimuth), 1.0f, &left, &right);
      }
    } else {
      // Spaces the inputs evenly from -spread/2 to +spread/2: two channels at 90 degrees sit 45
      // degrees to each side of the azimuth. A single input was handled above, so the divisor is
      // at least 1.
      float offset = spread * (float(c) / float(inputs - 1) - 0.5f);
      PanInto(std::sin(azimuth + offset), 1.0f / float(inputs), &left, &right);
    }
    if (outputs == 1) {
      // Scaled so that a centred source keeps its level: 0.707 + 0.707 times 0.707 is 1.
      g[c][0] = (left + right) * 0.70710678f;
    } else {
      g[c][0] = left;
      g[c][1] = right;
    }
  }
}

}  // namespace

// One instance shared by the process, built on first use. Each System copies what it needs in its
// constructor, so a change here reaches only systems created afterwards.
KitSettings& GetKitSettings() {
  static KitSettings settings;
  return settings;
}

// A generator has no channel count of its own: it is run at the output's width, so its gain matrix
// is as wide as the output.
int Voice::InputChannels(int outputChannels) const {
  if (sound) return sound->m_Channels;
  return outputChannels;
}

FMOD_RESULT System_Create(System** system) {
  if (!system) return FMOD_ERR_INVALID_PARAM;
  *system = nullptr;
  System* created = new System();
  for (int i = 0; i < kMaxSystems; ++i) {
    // Must be reset on each pass, because a failed exchange writes the slot's current pointer into
    // it, and the next compare would then look for that system instead of an empty slot.
    System* expected = nullptr;
    if (gSystems[i].compare_exchange_strong(expected, created)) {
      created->m_Slot = i;
      *system = created;
      return FMOD_OK;
    }
  }
  // All 16 slots are taken. A system without a slot could not be named by a channel handle, so it
  // is not handed out.
  delete created;
  return FMOD_ERR_MEMORY;
}

FMOD_RESULT Debug_SetLevel(unsigned int) { return FMOD_OK; }

// Gives null for a number outside the table and for a slot whose system has been released, so a
// caller resolving a handle has to check the result.
System* System::FromSlot(int slot) {
  if (slot < 0 || slot >= kMaxSystems) return nullptr;
  return gSystems[slot].load();
}

System::System() {
  const KitSettings& settings = GetKitSettings();
  m_DriverCount = settings.driverCount;
  // A negative count asks for detection. With SDL_AUDIODRIVER set, the devices SDL lists are
  // counted, up to one; otherwise one driver is reported only if the default device is wanted and
  // really opens.
  if (m_DriverCount < 0) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver && *driver)
      m_DriverCount = std::min(SdlDeviceCount(), 1);
    else
      m_DriverCount = settings.defaultDevice && SdlDefaultDeviceOpens() ? 1 : 0;
  }
  m_ControlPanelSpeakerMode = settings.controlPanelSpeakerMode;
  m_SampleRate = settings.sampleRate;
  m_Pumped = settings.pumped;
  m_WavPath = settings.wavPath;
  m_WavFloat = settings.wavFloat;
  m_Output = settings.output;
}

System::~System() {}

int System::OutputChannels() const { return FMOD_SpeakerModeChannels(m_SpeakerMode); }

// ---- settings before init ----

FMOD_RESULT System::getNumDrivers(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  *count = m_Output == FMOD_OUTPUTTYPE_NOSOUND ? 1 : m_DriverCount;
  return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver) {
  if (!driver) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  *driver = m_Driver;
  return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // The silent output counts as having one driver, so index 0 can be selected on a machine with no
  // device.
  int count = m_Output == FMOD_OUTPUTTYPE_NOSOUND ? 1 : m_DriverCount;
  if (driver < 0 || driver >= count) return FMOD_ERR_INVALID_PARAM;
  m_Driver = driver;
  return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* rate, FMOD_SPEAKERMODE* mode) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  int count = m_Output == FMOD_OUTPUTTYPE_NOSOUND ? 1 : m_DriverCount;
  // Driver 0 can be queried even when the count is 0, unlike in setDriver, so a caller can read
  // the default rate and speaker mode before choosing an output.
  if (id < 0 || id >= std::max(count, 1)) return FMOD_ERR_INVALID_PARAM;
  if (caps) *caps = FMOD_CAPS_OUTPUT_MULTICHANNEL;
  if (rate) *rate = m_SampleRate;
  if (mode) *mode = m_ControlPanelSpeakerMode;
  return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // init picks and opens the sink from this value, so it can't change until close has run.
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  switch (output) {
    case FMOD_OUTPUTTYPE_AUTODETECT:
    case FMOD_OUTPUTTYPE_NOSOUND:
    case FMOD_OUTPUTTYPE_WAVWRITER:
    case FMOD_OUTPUTTYPE_SDL:
      m_Output = output;
      return FMOD_OK;
  }
  return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output) {
  if (!output) return FMOD_ERR_INVALID_PARAM;
  *output = m_Output;
  return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // The speaker mode fixes the channel count that init uses to size the block and group buffers,
  // so changing it later would make the mixer run with buffers of another width.
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  if (mode < FMOD_SPEAKERMODE_RAW || mode > FMOD_SPEAKERMODE_SRS5_1_MATRIX)
    return FMOD_ERR_INVALID_PARAM;
  m_SpeakerMode = mode;
  return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode) {
  if (!mode) return FMOD_ERR_INVALID_PARAM;
  *mode = m_SpeakerMode;
  return FMOD_OK;
}

FMOD_RESULT System::setDSPBufferSize(unsigned int length, int count) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  // The count does not add buffers to the mix itself: it sets how far the mixer thread may fall
  // behind and how long stream rings are. Length 1024 with count 4 gives a ring of at least 8192
  // frames.
  if (length < 16 || length > 65536 || count < 2 || count > 64) return FMOD_ERR_INVALID_PARAM;
  m_BufferLength = length;
  m_BufferCount = count;
  return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* length, int* count) {
  if (length) *length = m_BufferLength;
  if (count) *count = m_BufferCount;
  return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int sampleRate, int maxInputChannels) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  // The input limit can't pass kMaxMixChannels, the side of each voice's gain matrix. createSound
  // turns away sounds wider than this limit, which keeps the mixer's channel loops inside the
  // matrix.
  if (sampleRate < 8000 || sampleRate > 192000 || maxInputChannels < 1 ||
      maxInputChannels > kMaxMixChannels)
    return FMOD_ERR_INVALID_PARAM;
  m_SampleRate = sampleRate;
  m_MaxInputChannels = maxInputChannels;
  return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format,
                                      int* outputChannels, int* maxInputChannels, int* bits) {
  if (sampleRate) *sampleRate = m_SampleRate;
  if (format) *format = FMOD_SOUND_FORMAT_PCMFLOAT;
  if (outputChannels) *outputChannels = OutputChannels();
  if (maxInputChannels) *maxInputChannels = m_MaxInputChannels;
  if (bits) *bits = 32;
  return FMOD_OK;
}

// Takes ownership of the sink, which the next init prefers over the output type. When the call is
// refused, the sink is destroyed along with the parameter.
FMOD_RESULT System::setOutputSink(std::unique_ptr<OutputSink> sink) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  m_PendingSink = std::move(sink);
  return FMOD_OK;
}

// ---- life cycle ----

FMOD_RESULT System::init(int maxChannels, unsigned int, void*) {
  // A unique_lock rather than a lock_guard, because the lock has to be let go before a pulling
  // sink is started at the end.
  std::unique_lock<std::recursive_mutex> lock(m_Lock);
  if (m_Initialized) return FMOD_ERR_INITIALIZED;
  // The largest voice index is then 4094, which stays below bit 16 of a handle, where the system
  // slot begins.
  if (maxChannels < 1 || maxChannels > 4095) return FMOD_ERR_INVALID_PARAM;
  // The pending sink is used up by this attempt even if it fails to open; a further init then
  // chooses by output type unless a new sink is set.
  std::unique_ptr<OutputSink> sink = std::move(m_PendingSink);
  if (!sink) {
    FMOD_OUTPUTTYPE output = m_Output;
    if (output == FMOD_OUTPUTTYPE_AUTODETECT)
      output = m_DriverCount > 0 ? FMOD_OUTPUTTYPE_SDL : FMOD_OUTPUTTYPE_NOSOUND;
    if (output == FMOD_OUTPUTTYPE_SDL) sink = MakeSdlSink();
    if (output == FMOD_OUTPUTTYPE_WAVWRITER) sink = MakeWavSink(m_WavPath, m_WavFloat);
    if (output == FMOD_OUTPUTTYPE_NOSOUND) sink = MakeNullSink();
    if (!sink) return FMOD_ERR_OUTPUT_INIT;
  }
  const int channels = OutputChannels();
  // Opened before any voice or group exists, so a failure here leaves nothing to undo and the
  // system still counts as uninitialised.
  if (!sink->Open(m_SampleRate, channels, m_BufferLength)) return FMOD_ERR_OUTPUT_INIT;
  m_Sink = std::move(sink);

  m_Voices.assign(size_t(maxChannels), Voice());
  m_Master = new ChannelGroup(this, "FMOD master group");
  m_Groups.push_back(m_Master);
  m_Block.assign(size_t(m_BufferLength) * channels, 0.0f);
  // These two are sized for the widest layout rather than the current one. The zeros are the input
  // fed to generators, and the scratch buffer receives what a DSP writes.
  m_Zeros.assign(size_t(m_BufferLength) * kMaxMixChannels, 0.0f);
  m_Scratch.assign(size_t(m_BufferLength) * kMaxMixChannels, 0.0f);
  m_GroupBuffers.assign(4, std::vector<float>(size_t(m_BufferLength) * channels, 0.0f));
  // The clock restarts, and samples left over from an earlier session are dropped so that
  // renderInto can't play them.
  m_Clock = 0;
  m_Carry.clear();
  m_CarryStart = 0;
  m_Initialized = true;

  OutputSink* started = m_Sink.get();
  const bool pulls = started->PullsItself();
  // A pulling sink calls renderInto from its own side, and a pumped system is driven through
  // mixBlocks, so neither gets a mixer thread.
  if (!pulls && !m_Pumped) {
    m_Running = true;
    m_Thread = std::thread([this] { MixerThread(); });
  }
  // A device's thread pulls the mix under the device layer's own lock and then takes the kit's;
  // the device is started without the kit's lock held, so the two are never taken the other way
  // round.
  lock.unlock();
  // The system is already marked initialised, since the sink may pull blocks as soon as it starts.
  // On failure the sink is closed first, without the lock, and only then is the state it could
  // have been reading freed.
  if (pulls && !started->Start(this)) {
    started->Close();
    std::lock_guard<std::recursive_mutex> relock(m_Lock);
    FreeEverything();
    m_Sink.reset();
    m_Initialized = false;
    return FMOD_ERR_OUTPUT_INIT;
  }
  return FMOD_OK;
}

// The thread is joined before the sink is closed because its last pass can still be inside Write.
void System::StopOutput() {
  // The mixer takes the lock per block, so it is joined without holding it.
  m_Running = false;
  if (m_Thread.joinable()) m_Thread.join();
  if (m_Sink) m_Sink->Close();
}

// Does nothing on a system that isn't initialised, so it can be called twice. Output is stopped
// before anything is freed, since a block in progress reads the voices, groups and sounds.
// Settings are kept, and init may follow. Don't call it between lockDSP and unlockDSP: the mixer
// thread would wait for the lock while this waits for the thread.
FMOD_RESULT System::close() {
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_Initialized) return FMOD_OK;
  }
  StopOutput();
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  FreeEverything();
  m_Sink.reset();
  m_Initialized = false;
  return FMOD_OK;
}

// The system owns these objects, so sound, DSP, group and reverb pointers still held by the caller
// are dead afterwards. The caller holds the lock and has stopped the output. The master group is
// also in m_Groups, so the loop deletes it and only its pointer is left to clear.
void System::FreeEverything() {
  for (Sound* sound : m_Sounds) delete sound;
  m_Sounds.clear();
  for (DSP* dsp : m_DSPs) delete dsp;
  m_DSPs.clear();
  for (ChannelGroup* group : m_Groups) delete group;
  m_Groups.clear();
  m_Master = nullptr;
  for (Reverb* reverb : m_Reverbs) delete reverb;
  m_Reverbs.clear();
  m_Voices.clear();
}

FMOD_RESULT System::release() {
  close();
  // The slot is emptied before the delete, so a late handle resolves to null and the slot can
  // serve a new system.
  if (m_Slot >= 0) gSystems[m_Slot].store(nullptr);
  delete this;
  return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(unsigned int size, FMOD_TIMEUNIT unit) {
  if (size == 0 || (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM &&
                    unit != FMOD_TIMEUNIT_PCMBYTES && unit != FMOD_TIMEUNIT_RAWBYTES))
    return FMOD_ERR_INVALID_PARAM;
  // Read when createSound builds a stream, so streams that already exist keep the ring they have.
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_StreamBufferSize = size;
  m_StreamBufferUnit = unit;
  return FMOD_OK;
}

FMOD_RESULT System::getStreamBufferSize(unsigned int* size, FMOD_TIMEUNIT* unit) {
  if (size) *size = m_StreamBufferSize;
  if (unit) *unit = m_StreamBufferUnit;
  return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Callback = callback;
  return FMOD_OK;
}

// The callback is copied under the lock but called without it, so the mixer keeps running however
// long the callback takes. Its result becomes the result of this call.
FMOD_RESULT System::notifyDeviceListChanged() {
  FMOD_SYSTEM_CALLBACK callback;
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    callback = m_Callback;
  }
  if (!callback) return FMOD_OK;
  return callback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Used only for voices whose sound has FMOD_3D_CUSTOMROLLOFF. A null callback sends those back
  // to the built-in curve at their next 3D update.
  m_Rolloff = callback;
  return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  // The negated comparisons reject NaN as well as values out of range. The distance factor must be
  // above zero because it scales the speed of sound that Update3D divides by.
  if (!(dopplerScale >= 0) || !(distanceFactor > 0) || !(rolloffScale >= 0) ||
      !std::isfinite(dopplerScale) || !std::isfinite(distanceFactor) ||
      !std::isfinite(rolloffScale))
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_DopplerScale = dopplerScale;
  m_DistanceFactor = distanceFactor;
  m_RolloffScale = rolloffScale;
  return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) {
  if (dopplerScale) *dopplerScale = m_DopplerScale;
  if (distanceFactor) *distanceFactor = m_DistanceFactor;
  if (rolloffScale) *rolloffScale = m_RolloffScale;
  return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position,
                                            const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up) {
  if (listener != 0) return FMOD_ERR_INVALID_PARAM;
  // Every vector is checked before one is stored, so a rejected call leaves the listener as it
  // was. A null pointer keeps the current value. Playing voices follow the new listener at the
  // next update.
  if ((position && !FiniteSystemVector(*position)) ||
      (velocity && !FiniteSystemVector(*velocity)) || (forward && !FiniteSystemVector(*forward)) ||
      (up && !FiniteSystemVector(*up)))
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (position) m_ListenerPosition = *position;
  if (velocity) m_ListenerVelocity = *velocity;
  // Stored at unit length, because Update3D takes dot products with these axes. A zero vector
  // falls back to +z for forward and +y for up.
  if (forward) m_ListenerForward = Normalized(*forward, {0, 0, 1});
  if (up) m_ListenerUp = Normalized(*up, {0, 1, 0});
  return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* position,
                                            FMOD_VECTOR* velocity, FMOD_VECTOR* forward,
                                            FMOD_VECTOR* up) {
  if (listener != 0) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (position) *position = m_ListenerPosition;
  if (velocity) *velocity = m_ListenerVelocity;
  if (forward) *forward = m_ListenerForward;
  if (up) *up = m_ListenerUp;
  return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  *group = m_Master;
  return m_Master ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group) {
  if (!group) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  *group = nullptr;
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  ChannelGroup* created = new ChannelGroup(this, name);
  // Linked under the master at once, so the mixer reaches it. m_Children is only the tree that is
  // mixed; m_Groups is the list that close deletes from.
  created->m_Parent = m_Master;
  m_Master->m_Children.push_back(created);
  m_Groups.push_back(created);
  *group = created;
  return FMOD_OK;
}

// Unlinks the group from the mixing tree only: it stays in m_Groups, and while it has no parent
// the walk from the master doesn't reach it or its voices.
void System::DetachGroup(ChannelGroup* group) {
  if (!group->m_Parent) return;
  auto& siblings = group->m_Parent->m_Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
  group->m_Parent = nullptr;
}

FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp) {
  if (!dsp) return FMOD_ERR_INVALID_PARAM;
  *dsp = nullptr;
  if (!description) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  DSP* created = new DSP(this, FMOD_DSP_TYPE_UNKNOWN);
  created->m_Description = *description;
  // The copied name is cut at its last byte, so it ends in a zero even if the caller filled the
  // whole array.
  created->m_Description.name[sizeof(created->m_Description.name) - 1] = 0;
  m_DSPs.push_back(created);
  *dsp = created;
  return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp) {
  if (!dsp) return FMOD_ERR_INVALID_PARAM;
  *dsp = nullptr;
  if (type != FMOD_DSP_TYPE_SFXREVERB) return FMOD_ERR_UNSUPPORTED;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  DSP* created = new DSP(this, type);
  m_DSPs.push_back(created);
  *dsp = created;
  return FMOD_OK;
}

FMOD_RESULT System::createReverb(Reverb** reverb) {
  if (!reverb) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  *reverb = nullptr;
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  Reverb* created = new Reverb(this);
  m_Reverbs.push_back(created);
  *reverb = created;
  return FMOD_OK;
}

// Holds the kit's own lock, so no block is mixed until unlockDSP. The lock is recursive: the same
// thread can go on calling the kit, but it must unlock once for each lock, on that thread.
FMOD_RESULT System::lockDSP() {
  m_Lock.lock();
  return FMOD_OK;
}

FMOD_RESULT System::unlockDSP() {
  m_Lock.unlock();
  return FMOD_OK;
}

// The clock counts mixed frames and moves by a whole block at a time. It is split into halves:
// 0x100000400 gives hi 1 and lo 0x400.
FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (hi) *hi = unsigned(m_Clock >> 32);
  if (lo) *lo = unsigned(m_Clock & 0xFFFFFFFFu);
  return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* count) {
  if (!count) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  int playing = 0;
  // Paused voices and voices waiting for their start clock hold a generation too, so they are
  // counted.
  for (const Voice& voice : m_Voices)
    if (voice.generation) ++playing;
  *count = playing;
  return FMOD_OK;
}

// ---- voices ----

Channel* System::HandleOf(int index) {
  // The index sits in the low 16 bits, the slot in the next four, which is just enough for 16
  // systems, and the generation above. Generation 5, slot 1 and index 3 make 0x510003. The value
  // is a number in pointer form and must never be dereferenced.
  uintptr_t value = (uintptr_t(m_Voices[size_t(index)].generation) << 20) |
                    (uintptr_t(m_Slot) << 16) | uintptr_t(index);
  return reinterpret_cast<Channel*>(value);
}

// Keeps voice.group and the group's index list in step: the voice leaves its old list before it
// joins the new one, so it is never mixed twice. A null group only detaches it.
void System::RouteVoice(int index, ChannelGroup* group) {
  Voice& voice = m_Voices[size_t(index)];
  if (voice.group) {
    auto& list = voice.group->m_Voices;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
  }
  voice.group = group;
  if (group) group->m_Voices.push_back(index);
}

void System::FreeVoice(int index) {
  Voice& voice = m_Voices[size_t(index)];
  // Freeing a free voice does nothing, so callers needn't check first.
  if (!voice.generation) return;
  RouteVoice(index, nullptr);
  // The back link is cleared only if it still names this voice, so a sound or generator that has
  // moved to another voice keeps its new link.
  if (voice.sound && voice.sound->m_StreamVoice == index) voice.sound->m_StreamVoice = -1;
  if (voice.generator && voice.generator->m_GeneratorVoice == index)
    voice.generator->m_GeneratorVoice = -1;
  // Comes last because the steps above read the group, sound and generator that it wipes. It also
  // clears the generation, which makes old handles stale.
  voice = Voice();
}

// A free voice for index -1; when all are busy, the least important voice whose priority value
// is at least the new one's (the oldest of equals) is taken; else none.
int System::AllocateVoice(FMOD_CHANNELINDEX index, int priority) {
  const int count = int(m_Voices.size());
  // A voice asked for by number is taken whatever its priority and whether or not it is playing; a
  // number past the pool fails.
  if (index >= 0) {
    if (index >= count) return -1;
    FreeVoice(index);
    return index;
  }
  if (index != FMOD_CHANNEL_FREE) return -1;
  for (int i = 0; i < count; ++i)
    if (!m_Voices[size_t(i)].generation) return i;
  int victim = -1;
  for (int i = 0; i < count; ++i) {
    const Voice& voice = m_Voices[size_t(i)];
    // A larger value means less important. For a new priority of 128 among voices at 200, 128 and
    // 64, the one at 200 goes; if all are at 64, none is taken and the play fails.
    if (voice.priority < priority) continue;
    if (victim < 0 || voice.priority > m_Voices[size_t(victim)].priority ||
        (voice.priority == m_Voices[size_t(victim)].priority &&
         voice.startOrder < m_Voices[size_t(victim)].startOrder))
      victim = i;
  }
  if (victim >= 0) FreeVoice(victim);
  return victim;
}

void System::StartVoice(int index, Sound* sound, DSP* generator, bool paused, Channel** channel) {
  Voice& voice = m_Voices[size_t(index)];
  // Overwrites the voice without unlinking it, so it must already be free, as AllocateVoice leaves
  // it; otherwise its index would stay in the old group's list.
  voice = Voice();
  voice.generation = NextGeneration();
  voice.startOrder = ++m_PlayOrder;
  voice.sound = sound;
  voice.generator = generator;
  voice.paused = paused;
  if (sound) {
    // Only the loop and 2D/3D bits are copied, so a voice has its own setting for them. Other
    // bits, such as custom roll-off, are read from the sound when needed.
    voice.mode = sound->m_Mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_3D);
    voice.frequency = sound->m_Frequency;
    voice.volume = sound->m_Volume;
    voice.pan = sound->m_Pan;
    voice.priority = sound->m_Priority;
  } else {
    voice.mode = FMOD_LOOP_OFF | FMOD_2D;
    voice.frequency = float(m_SampleRate);
  }
  RouteVoice(index, m_Master);
  // The sound records its voice because it has a single ring and read position; playSound uses
  // that link to stop the earlier play.
  if (sound && sound->IsStream()) {
    sound->m_StreamVoice = index;
    sound->m_StreamLoops = voice.Loops();
    sound->SeekStream(0);
  }
  if (generator) generator->m_GeneratorVoice = index;
  // Fills in the gains before the lock is released, so the first mixed block already has the right
  // level and position instead of waiting for update.
  Update3D(index);
  if (channel) *channel = HandleOf(index);
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused,
                              Channel** channel) {
  if (channel) *channel = nullptr;
  if (!sound) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  if (sound->m_System != this) return FMOD_ERR_INVALID_PARAM;
  // A stream plays on one voice at a time: playing it again restarts it on a new voice.
  if (sound->IsStream() && sound->m_StreamVoice >= 0) FreeVoice(sound->m_StreamVoice);
  // Comes after the stream's old voice is freed, so that voice is available again even when the
  // pool was full.
  int slot = AllocateVoice(index, sound->m_Priority);
  if (slot < 0) return FMOD_ERR_CHANNEL_ALLOC;
  StartVoice(slot, sound, nullptr, paused, channel);
  return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX index, DSP* dsp, bool paused, Channel** channel) {
  if (channel) *channel = nullptr;
  if (!dsp) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  // A DSP works either as an effect in a group's chain or as a generator on a voice, not both at
  // once.
  if (dsp->m_Group) return FMOD_ERR_DSP_IN_USE;
  // A generator has one voice at a time, so playing it again ends the earlier play.
  if (dsp->m_GeneratorVoice >= 0) FreeVoice(dsp->m_GeneratorVoice);
  int slot = AllocateVoice(index, 128);
  if (slot < 0) return FMOD_ERR_CHANNEL_ALLOC;
  StartVoice(slot, nullptr, dsp, paused, channel);
  return FMOD_OK;
}

// Roll-off, azimuth and Doppler of a 3D voice from the listener, then its gains. Runs on the
// calling (main) thread, so the roll-off callback never runs on the mixer thread.
void System::Update3D(int index) {
  Voice& voice = m_Voices[size_t(index)];
  // Neutral values come first, so a voice switched from 3D to 2D loses its old roll-off, Doppler
  // and azimuth.
  voice.rolloffGain = 1.0f;
  voice.dopplerFactor = 1.0f;
  voice.azimuth = 0.0f;
  if (voice.Is3D()) {
    FMOD_VECTOR offset = Sub(voice.position3D, m_ListenerPosition);
    float distance = std::sqrt(Dot(offset, offset));
    if (voice.sound && (voice.sound->m_Mode & FMOD_3D_CUSTOMROLLOFF) && m_Rolloff) {
      float gain = m_Rolloff(HandleOf(index), distance);
      // A NaN or infinite answer from the callback becomes silence instead of spreading through
      // the mix.
      voice.rolloffGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    } else {
      // Full level up to the minimum distance, then falling as an inverse curve. With minimum 1,
      // scale 1 and distance 4 the gain is 1 / (1 + 3) = 0.25. Past the maximum distance it stops
      // falling but doesn't reach zero.
      float d = std::min(distance, voice.maxDistance);
      voice.rolloffGain =
          d <= voice.minDistance
              ? 1.0f
              : voice.minDistance / (voice.minDistance + m_RolloffScale * (d - voice.minDistance));
    }
    // A source on top of the listener has no direction, and the divisions by distance below would
    // fail, so it stays in front and at normal pitch.
    if (distance > 1e-6f) {
      // Up +y and forward +z give right +x. The azimuth is then 0 ahead, a quarter turn positive
      // to the right and half a turn behind.
      FMOD_VECTOR right = Cross(m_ListenerUp, m_ListenerForward);
      voice.azimuth = std::atan2(Dot(offset, right), Dot(offset, m_ListenerForward));
      // Doppler from the radial velocities, toward each other raising the pitch.
      const float c = 340.0f * m_DistanceFactor;
      // Speeds are measured along the line from source to listener, so a positive source speed is
      // an approach and a positive listener speed a retreat. With c at 340, a source approaching
      // at 34 gives 340 / 306, about 1.11.
      const float scale = m_DopplerScale * voice.dopplerLevel;
      FMOD_VECTOR toListener = {-offset.x / distance, -offset.y / distance, -offset.z / distance};
      float sourceSpeed =
          std::clamp(Dot(voice.velocity3D, toListener) * scale, -0.9f * c, 0.9f * c);
      float listenerSpeed =
          std::clamp(Dot(m_ListenerVelocity, toListener) * scale, -0.9f * c, 0.9f * c);
      // The clamps to 0.9c keep the divisor at or above 0.1c, so the factor stays positive and
      // can't exceed 1.9 / 0.1 = 19.
      voice.dopplerFactor = (c - listenerSpeed) / (c - sourceSpeed);
    }
  }
  UpdateVoiceMix(voice);
}

// Builds the gain matrix, input channel by output channel, that the render methods read. It has to
// run after any change to volume, pan, mute or 3D state, or the mixer goes on with the old gains.
void System::UpdateVoiceMix(Voice& voice) {
  const int outputs = OutputChannels();
  const int inputs = std::clamp(voice.InputChannels(outputs), 1, kMaxMixChannels);
  float flat[kMaxMixChannels][kMaxMixChannels] = {};
  float placed[kMaxMixChannels][kMaxMixChannels] = {};
  Pan2D(inputs, outputs, voice.pan, flat);
  float level = 0.0f;
  // Mute only zeroes the gains: the voice is still rendered and keeps moving through its sound.
  float gain = voice.mute ? 0.0f : voice.volume;
  if (voice.Is3D()) {
    Pan3D(inputs, outputs, voice.azimuth, voice.spread, placed);
    // The pan level blends the two placements, 0 being plain 2D and 1 fully placed, but roll-off
    // scales the whole gain at any level. The loop below writes the full matrix, so no entry
    // survives from an earlier layout.
    level = voice.panLevel;
    gain *= voice.rolloffGain;
  }
  for (int c = 0; c < kMaxMixChannels; ++c)
    for (int o = 0; o < kMaxMixChannels; ++o)
      voice.gains[c][o] = gain * ((1.0f - level) * flat[c][o] + level * placed[c][o]);
}

// Needs calling regularly while sounds play. Moving sources and a moving listener are heard only
// through it, and a user stream falls silent once its ring runs dry between calls.
FMOD_RESULT System::update() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;
  for (size_t i = 0; i < m_Voices.size(); ++i) {
    Voice& voice = m_Voices[i];
    if (!voice.generation) continue;
    if (voice.Is3D()) Update3D(int(i));
    // User streams are read here, on the thread that runs the engine, and nowhere else: every
    // call into the engine's sample reader happens on one thread.
    if (voice.sound && voice.sound->IsStream()) voice.sound->FillStream();
  }
  return FMOD_OK;
}

// ---- mixing ----

FMOD_RESULT System::mixBlocks(int count) {
  if (count < 0) return FMOD_ERR_INVALID_PARAM;
  // The lock is taken for each block, so other calls get in between, and a close part way ends the
  // run with an error. The sink is written outside the lock. Pump from one thread, since the
  // blocks share m_Block.
  for (int i = 0; i < count; ++i) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      if (!m_Initialized || !m_Sink) return FMOD_ERR_UNINITIALIZED;
      MixBlock(m_Block.data());
    }
    m_Sink->Write(m_Block.data(), m_BufferLength);
  }
  return FMOD_OK;
}

void System::MixerThread() {
  using Clock = std::chrono::steady_clock;
  // The playing time of one block: 1024 frames at 48000 Hz is about 21.3 ms.
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(m_BufferLength) / double(m_SampleRate)));
  auto next = Clock::now();
  // The thread mixes into a buffer of its own, so Write can read it after the lock is released.
  std::vector<float> block(m_Block.size());
  while (m_Running.load()) {
    {
      std::lock_guard<std::recursive_mutex> lock(m_Lock);
      MixBlock(block.data());
    }
    m_Sink->Write(block.data(), m_BufferLength);
    // The deadline moves by a fixed period rather than from the current time, so time spent mixing
    // and writing doesn't add up as drift.
    next += period;
    auto now = Clock::now();
    if (now - next > period * m_BufferCount) next = now;  // fell behind: do not race to catch up
    std::this_thread::sleep_until(next);
  }
}

// A sink may ask for any number of frames while the mixer makes whole blocks, so the rest of a
// block waits in m_Carry. With stereo blocks of 1024 frames, a request for 1500 frames (3000
// samples) uses one block and 952 samples of the next, leaving 1096 for the following call.
void System::renderInto(float* samples, unsigned frames) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  const size_t channels = size_t(OutputChannels());
  size_t wanted = size_t(frames) * channels;
  while (wanted > 0) {
    if (m_CarryStart >= m_Carry.size()) {
      // Once the system is closed nothing can be mixed, and the rest of the request is filled with
      // silence.
      if (!m_Initialized) {
        std::fill(samples, samples + wanted, 0.0f);
        return;
      }
      m_Carry.resize(m_Block.size());
      MixBlock(m_Carry.data());
      m_CarryStart = 0;
    }
    size_t take = std::min(wanted, m_Carry.size() - m_CarryStart);
    std::memcpy(samples, m_Carry.data() + m_CarryStart, take * sizeof(float));
    samples += take;
    m_CarryStart += take;
    wanted -= take;
  }
}

// The caller holds the lock and passes room for m_Block.size() samples.
void System::MixBlock(float* out) {
  if (!m_Master) {
    std::fill(out, out + m_Block.size(), 0.0f);
    return;
  }
  // Ended voices are collected during the walk and freed after it, because FreeVoice removes
  // indices from the very lists that MixGroup is looping over.
  m_Ended.clear();
  MixGroup(m_Master, 0);
  std::memcpy(out, m_GroupBuffers[0].data(), m_Block.size() * sizeof(float));
  // Moves only after the walk, so all voices of a block measure their delayed starts against the
  // same clock.
  m_Clock += m_BufferLength;
  for (int index : m_Ended) FreeVoice(index);
}

// Depth first, with one buffer per depth. Sibling groups share the buffer of their depth, which
// works because each is added into the parent before the next is mixed. The result is left in the
// buffer of the group's own depth.
void System::MixGroup(ChannelGroup* group, int depth) {
  if (size_t(depth + 2) > m_GroupBuffers.size())
    m_GroupBuffers.resize(size_t(depth + 2), std::vector<float>(m_Block.size(), 0.0f));
  std::vector<float>& buffer = m_GroupBuffers[size_t(depth)];
  std::fill(buffer.begin(), buffer.end(), 0.0f);
  const unsigned frames = m_BufferLength;
  const int channels = OutputChannels();
  for (size_t i = 0; i < group->m_Voices.size(); ++i) {
    int index = group->m_Voices[i];
    if (!RenderVoice(index, buffer.data(), frames, m_Clock)) m_Ended.push_back(index);
  }
  for (size_t i = 0; i < group->m_Children.size(); ++i) {
    MixGroup(group->m_Children[i], depth + 1);
    const std::vector<float>& sub = m_GroupBuffers[size_t(depth + 1)];
    for (size_t s = 0; s < buffer.size(); ++s) buffer[s] += sub[s];
  }
  // Effects run in chain order on the sum of voices and subgroups. A DSP reads the buffer and
  // writes to scratch, and the copy back makes its output the input of the next.
  for (size_t i = 0; i < group->m_Chain.size(); ++i) {
    DSP* dsp = group->m_Chain[i];
    if (dsp->m_Bypass) continue;
    dsp->Process(buffer.data(), m_Scratch.data(), frames, channels, m_SampleRate);
    std::memcpy(buffer.data(), m_Scratch.data(), buffer.size() * sizeof(float));
  }
  // Applied after the effects and to everything beneath the group, so nested volumes multiply: 0.5
  // inside 0.5 plays at 0.25. A muted group's voices still advance.
  float gain = group->m_Mute ? 0.0f : group->m_Volume;
  if (gain != 1.0f)
    for (float& s : buffer) s *= gain;
}

namespace {

// Linear resampling of an in-memory sample; returns false when a one-shot ran off its end.
template <int kIn, int kOut>
bool ResampleInto(const float* data, int64_t frames, int inputs, int outputs, bool loops,
                  double& position, double step,
                  const float (&gains)[kMaxMixChannels][kMaxMixChannels], float* out,
                  unsigned first, unsigned count) {
  // Channel counts given as template arguments are constants in the inner loops, which makes the
  // common layouts faster; 0 means the count is taken from the run-time argument.
  const int in = kIn > 0 ? kIn : inputs;
  const int outCh = kOut > 0 ? kOut : outputs;
  const double length = double(frames);
  double pos = position;
  for (unsigned f = first; f < count; ++f) {
    int64_t i = int64_t(pos);
    // Holds a position at or past the end on the last frame, so the read stays inside the data.
    if (i >= frames) i = frames - 1;
    float frac = float(pos - double(i));
    int64_t j = i + 1;
    // After the last frame a loop blends towards the first one, which avoids a click at the seam,
    // while a one-shot repeats its last frame.
    if (j >= frames) j = loops ? 0 : i;
    const float* a = data + i * in;
    const float* b = data + j * in;
    float* o = out + size_t(f) * outCh;
    for (int c = 0; c < in; ++c) {
      // Linear blend: at position 2.25, with frames 0.4 and 0.8, the result is 0.4 + 0.4 * 0.25 =
      // 0.5.
      float s = a[c] + (b[c] - a[c]) * frac;
      for (int k = 0; k < outCh; ++k) o[k] += s * gains[c][k];
    }
    pos += step;
    if (pos >= length) {
      // The position isn't written back for a one-shot that ended, as the caller goes on to free
      // the voice.
      if (!loops) return false;
      // Keeps the overshoot so the loop stays in time: position 100.5 in 100 frames becomes 0.5.
      // Using fmod also covers a step longer than the whole sample.
      pos = std::fmod(pos, length);
    } else if (pos < 0.0) {
      // Reached with a negative step, when a sample plays backwards: -0.25 in 100 frames wraps to
      // 99.75.
      if (!loops) return false;
      pos = length + std::fmod(pos, length);
      // A tiny negative position can round up to exactly the length, which is one past the last
      // frame.
      if (pos >= length) pos = 0.0;
    }
  }
  position = pos;
  return true;
}

}  // namespace

// Adds the voice to out, and returns false once it has ended and may be freed. Paused and waiting
// voices return true, so they keep their place.
bool System::RenderVoice(int index, float* out, unsigned frames, uint64_t blockClock) {
  Voice& voice = m_Voices[size_t(index)];
  if (voice.paused || !voice.generation) return true;
  unsigned first = 0;
  if (voice.delayed) {
    // A start in a later block leaves the voice waiting. For a start inside this one, first is the
    // offset: clock 2048 and start 2148 begin at frame 100. A start already past begins at frame
    // 0.
    if (voice.startClock >= blockClock + frames) return true;
    if (voice.startClock > blockClock) first = unsigned(voice.startClock - blockClock);
    voice.delayed = false;
  }
  const int outputs = OutputChannels();
  if (voice.generator) {
    float* generated = m_Scratch.data();
    // Generators are fed silence and write to scratch. They are run for the whole block even when
    // the voice starts part way through it, and they have no end: only a stop or a stolen voice
    // frees them.
    voice.generator->Process(m_Zeros.data(), generated, frames, outputs, m_SampleRate);
    if (voice.Is3D()) {
      // A generator in 3D is taken as mono before it is placed.
      for (unsigned f = first; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < outputs; ++c) sum += generated[size_t(f) * outputs + c];
        sum /= float(outputs);
        for (int k = 0; k < outputs; ++k) out[size_t(f) * outputs + k] += sum * voice.gains[0][k];
      }
    } else {
      for (unsigned f = first; f < frames; ++f)
        for (int c = 0; c < outputs; ++c)
          for (int k = 0; k < outputs; ++k)
            out[size_t(f) * outputs + k] += generated[size_t(f) * outputs + c] * voice.gains[c][k];
    }
    return true;
  }
  Sound* sound = voice.sound;
  if (!sound) return false;
  if (sound->IsStream()) return RenderStream(voice, out, first, frames, outputs);
  if (sound->m_Frames == 0 || sound->m_Float.empty()) return false;
  // Source frames per output frame: a 22050 Hz sound on a 44100 Hz mixer moves by 0.5, and a
  // Doppler factor of 2 brings that back to 1.
  const double step = double(voice.frequency) * double(voice.dopplerFactor) / double(m_SampleRate);
  const int inputs = sound->m_Channels;
  const int64_t length = int64_t(sound->m_Frames);
  const float* data = sound->m_Float.data();
  if (inputs == 1 && outputs == 2)
    return ResampleInto<1, 2>(data, length, inputs, outputs, voice.Loops(), voice.position, step,
                              voice.gains, out, first, frames);
  if (inputs == 2 && outputs == 2)
    return ResampleInto<2, 2>(data, length, inputs, outputs, voice.Loops(), voice.position, step,
                              voice.gains, out, first, frames);
  return ResampleInto<0, 0>(data, length, inputs, outputs, voice.Loops(), voice.position, step,
                            voice.gains, out, first, frames);
}

// Streams play forward only, taking decoded frames from the sound's ring; the voice keeps the
// fraction between the two frames it interpolates.
bool System::RenderStream(Voice& voice, float* out, unsigned first, unsigned frames, int outputs) {
  Sound* sound = voice.sound;
  const int inputs = sound->m_Channels;
  // The sign is dropped because the ring can't be read backwards; a negative frequency plays
  // forward at the same speed.
  const double step =
      std::fabs(double(voice.frequency) * double(voice.dopplerFactor) / double(m_SampleRate));
  // Tops up the ring once it is less than half full, so decoding is done ahead of need. User
  // streams are left out because their data is read only from update.
  if (sound->m_Decoder && sound->m_RingWrite - sound->m_RingRead < sound->m_RingFrames / 2 &&
      sound->m_Type != FMOD_SOUND_TYPE_USER)
    sound->FillStream();
  // For a stream this holds only the fraction between two frames; the whole frames are counted in
  // m_RingRead.
  double frac = voice.position;
  const uint64_t ringFrames = sound->m_RingFrames;
  for (unsigned f = first; f < frames; ++f) {
    uint64_t available = sound->m_RingWrite - sound->m_RingRead;
    if (available == 0) {
      // An empty ring means the end only if the decoder has finished too.
      if (sound->m_DecodeEnded) return false;
      break;  // the decoder is behind: silence until it catches up
    }
    // The counters only grow, and the remainder gives the place in the ring: frame 10000 in a ring
    // of 8192 is at 1808.
    const float* a = sound->m_Ring.data() + (sound->m_RingRead % ringFrames) * inputs;
    const float* b =
        available > 1 ? sound->m_Ring.data() + ((sound->m_RingRead + 1) % ringFrames) * inputs : a;
    float* o = out + size_t(f) * outputs;
    for (int c = 0; c < inputs; ++c) {
      float s = a[c] + (b[c] - a[c]) * float(frac);
      for (int k = 0; k < outputs; ++k) o[k] += s * voice.gains[c][k];
    }
    frac += step;
    // Splits the new position into whole frames and a fraction: 0.75 plus a step of 1.5 is 2.25,
    // so two frames are used up and 0.25 is kept.
    uint64_t advance = uint64_t(frac);
    frac -= double(advance);
    // The read count must not pass the write count, or the unsigned difference above would wrap to
    // a huge number of available frames.
    advance = std::min(advance, available);
    sound->m_RingRead += advance;
    // The length can be 0, and the remainder would then divide by zero.
    if (sound->m_Frames)
      sound->m_ReadPosition = (sound->m_ReadPosition + advance) % sound->m_Frames;
  }
  voice.position = frac;
  return true;
}

// ---- sounds ----

FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode,
                                FMOD_CREATESOUNDEXINFO* info, Sound** sound) {
  if (!sound) return FMOD_ERR_INVALID_PARAM;
  *sound = nullptr;
  // A size that differs from ours means the caller's structure has another layout, so none of its
  // fields are read.
  if (info && info->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO))) return FMOD_ERR_INVALID_PARAM;
  if (!nameOrData && !(mode & FMOD_OPENUSER)) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (!m_Initialized) return FMOD_ERR_UNINITIALIZED;

  // The destructor of Sound is private and System is a friend, so the delete has to be written
  // inside this class. The owner frees the half-built sound on each early return below.
  auto destroy = [](Sound* sound) { delete sound; };
  std::unique_ptr<Sound, decltype(destroy)> created(new Sound(this), destroy);
  FMOD_RESULT result = FMOD_OK;
  std::unique_ptr<Decoder> decoder;
  if (mode & FMOD_OPENUSER) {
    if (!info) return FMOD_ERR_INVALID_PARAM;
    decoder = OpenUserDecoder(created.get(), *info, &result);
    if (nameOrData) created->m_Name = nameOrData;
  } else {
    std::unique_ptr<ByteSource> source;
    if (mode & FMOD_OPENMEMORY) {
      if (!info || info->length == 0) return FMOD_ERR_INVALID_PARAM;
      // Samples are decoded (copied) before this returns; streams keep reading the caller's
      // memory while they play.
      source = ByteSource::FromMemory(nameOrData, info->length);
    } else {
      created->m_Name = nameOrData;
      source = ByteSource::FromFile(nameOrData, info ? info->fileoffset : 0,
                                    info ? info->length : 0, &result);
      if (!source) return result;
    }
    // Taken now because the source is moved into the decoder on the next statement.
    created->m_RawBytes = source->Size();
    decoder = OpenDecoder(std::move(source),
                          info ? info->suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN, &result);
  }
  if (!decoder) return result;
  // The mixer indexes the gain matrix by input channel, so a sound wider than the limit is refused
  // before anything is sized by it.
  if (decoder->channels < 1 || decoder->channels > m_MaxInputChannels) return FMOD_ERR_FORMAT;

  Sound& s = *created;
  s.m_Mode = mode;
  // Fills in the defaults, no looping and 2D, when the caller chose neither of a pair.
  if (!(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL))) s.m_Mode |= FMOD_LOOP_OFF;
  if (!(mode & (FMOD_2D | FMOD_3D))) s.m_Mode |= FMOD_2D;
  s.m_Type = decoder->type;
  s.m_Format = decoder->format;
  s.m_Channels = decoder->channels;
  s.m_Bits = decoder->bits;
  s.m_Frequency = decoder->frequency;
  if (info) s.m_UserData = info->userdata;

  if (mode & FMOD_CREATESTREAM) {
    s.m_Frames = decoder->frames;
    // Decoded ahead: the stream buffer's worth of output, at least four mixer buffers.
    uint64_t ring = uint64_t(m_BufferLength) * uint64_t(m_BufferCount) * 2;
    // A size in bytes is turned into frames of 4-byte floats and can only lengthen the ring: 65536
    // bytes in stereo is 65536 / 8 = 8192 frames.
    if (m_StreamBufferUnit == FMOD_TIMEUNIT_RAWBYTES ||
        m_StreamBufferUnit == FMOD_TIMEUNIT_PCMBYTES)
      ring = std::max<uint64_t>(ring, m_StreamBufferSize / uint64_t(4 * s.m_Channels));
    s.m_RingFrames = ring;
    s.m_Ring.assign(size_t(ring) * size_t(s.m_Channels), 0.0f);
    s.m_Decoder = std::move(decoder);
    s.m_DecodeEnded = true;  // until it is played
  } else {
    // A sample: everything decoded now, in the asked format for PCM files.
    FMOD_SOUND_FORMAT target = decoder->format;
    // Only PCM-like files can be converted to a requested format. User sounds and Vorbis or MPEG
    // files stay in the format the decoder reports, as does a request for a format with no sample
    // size.
    if (info && !(mode & FMOD_OPENUSER) && FMOD_BytesPerSample(info->format) > 0 &&
        decoder->type != FMOD_SOUND_TYPE_OGGVORBIS && decoder->type != FMOD_SOUND_TYPE_MPEG)
      target = info->format;
    const int inBytes = FMOD_BytesPerSample(decoder->format);
    const int outBytes = FMOD_BytesPerSample(target);
    const uint64_t frameIn = uint64_t(inBytes) * uint64_t(s.m_Channels);
    const uint64_t frameOut = uint64_t(outBytes) * uint64_t(s.m_Channels);
    constexpr uint64_t kMaxSampleBytes = uint64_t(1) << 31;
    // Checks the announced length before memory is reserved for it. The loop checks again as it
    // reads, because a decoder can announce 0 frames or deliver a different number.
    if (decoder->frames * frameOut > kMaxSampleBytes) return FMOD_ERR_MEMORY;
    s.m_Data.reserve(size_t(decoder->frames * frameOut));
    std::vector<uint8_t> chunk;
    uint64_t frames = 0;
    for (;;) {
      // Each pass appends up to 4096 frames at this offset. For 10000 frames of 4 bytes with
      // exactly 40000 bytes reserved, two passes are read in place, and the last 1808 frames go
      // through the chunk because a whole read no longer fits.
      const size_t at = s.m_Data.size();
      const size_t whole = size_t(4096 * frameOut);
      uint64_t got;
      // Frames already in the asked format go straight into the sample while a whole read
      // fits the reserved room; the rest passes through the chunk and is converted.
      if (decoder->format == target && whole > 0 && s.m_Data.capacity() - at >= whole) {
        s.m_Data.resize(at + whole);
        got = decoder->Read(s.m_Data.data() + at, 4096);
        // Cuts the room back to what was really read, before the test for the end, so no unwritten
        // bytes stay at the tail.
        s.m_Data.resize(at + size_t(got * frameOut));
        if (got == 0) break;
        if ((frames + got) * frameOut > kMaxSampleBytes) return FMOD_ERR_MEMORY;
      } else {
        chunk.resize(size_t(4096 * frameIn));
        got = decoder->Read(chunk.data(), 4096);
        if (got == 0) break;
        if ((frames + got) * frameOut > kMaxSampleBytes) return FMOD_ERR_MEMORY;
        s.m_Data.resize(at + size_t(got * frameOut));
        ConvertSamples(chunk.data(), decoder->format, s.m_Data.data() + at, target,
                       size_t(got) * size_t(s.m_Channels));
      }
      frames += got;
      // With a known length the loop stops there without asking for more; with length 0 it runs
      // until a read returns nothing.
      if (decoder->frames && frames >= decoder->frames) break;
    }
    s.m_Format = target;
    s.m_Bits = outBytes * 8;
    // The length is what was decoded, not what the decoder announced, so the mixer can't run past
    // the data of a file that ends early.
    s.m_Frames = frames;
    // Every float is written from the converted frames when the format has a sample size.
    if (outBytes > 0)
      s.m_Float.resize(size_t(frames) * size_t(s.m_Channels));
    else
      s.m_Float.assign(size_t(frames) * size_t(s.m_Channels), 0.0f);
    // The mixer reads only the float copy, so it must be filled before the sound can be played.
    s.RefreshFloat(0, s.m_Data.size());
    s.m_Mode &= ~(FMOD_CREATESTREAM);
  }
  // Listed before ownership is let go, so if the list fails to grow the sound is still freed. From
  // here the system owns it until release or close.
  m_Sounds.push_back(created.get());
  *sound = created.release();
  return FMOD_OK;
}

}  // namespace FMOD
