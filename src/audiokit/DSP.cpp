/*
 * Processes blocks of interleaved samples, either with the built-in reverb or through a read
 * callback from the unit's description. DSP::Process copies input to output first, so a unit with
 * neither passes the sound through. Parameters are plain floats that are range-checked when set
 * and converted to gains and delays at the start of each block. Setters, remove and release take
 * the system's lock, and release undoes the links to group, voice and system before deleting the
 * unit.
 */
#include "audiokit/DSP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "audiokit/ChannelGroup.h"
#include "audiokit/System.h"

namespace FMOD {

namespace {

// The limits are inclusive, and the initial value is what a new reverb unit starts with.
struct ParameterRange {
  float minimum, maximum, initial;
};
// SFX reverb parameters: dry, room, room HF, decay time, decay HF ratio, reflections,
// reflections delay, reverb, reverb delay, diffusion, density, HF reference, room LF, LF
// reference. A new unit is dry only (room at -10000 mB).
constexpr ParameterRange kReverbRanges[FMOD_DSP_SFXREVERB_COUNT] = {
    {-10000, 0, 0},   {-10000, 0, -10000},    {-10000, 0, 0},   {0.1f, 20, 1.0f},
    {0.1f, 2, 0.5f},  {-10000, 1000, -10000}, {0, 0.3f, 0.02f}, {-10000, 2000, 0},
    {0, 0.1f, 0.04f}, {0, 100, 100},          {0, 100, 100},    {20, 20000, 5000},
    {-10000, 0, 0},   {20, 1000, 250},
};

// Hundredths of a decibel to a linear gain: 0 gives 1, -2000 gives 0.1, and -10000 gives 0.00001,
// which is very quiet but not exactly zero.
float FromMillibels(float mB) { return std::pow(10.0f, mB / 2000.0f); }

}  // namespace

// A small algorithmic reverb: per channel a reflections tap, four damped feedback combs after
// the reverb delay, and two all-pass diffusers. The decay time sets the combs' feedback so that
// the tail falls by 60 dB in that time.
class SfxReverb {
 public:
  void Process(const float* params, const float* in, float* out, unsigned length, int channels,
               int rate) {
    // A change of rate or channel count rebuilds the buffers, which also drops any tail still
    // sounding.
    if (rate != m_Rate || channels != m_Channels) Prepare(params, channels, rate);
    const float dry = FromMillibels(params[FMOD_DSP_SFXREVERB_DRYLEVEL]);
    const float room = FromMillibels(params[FMOD_DSP_SFXREVERB_ROOM]);
    const float tail = room * FromMillibels(params[FMOD_DSP_SFXREVERB_REVERBLEVEL]);
    const float early = room * FromMillibels(params[FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL]);
    const float decay = params[FMOD_DSP_SFXREVERB_DECAYTIME];
    const float hf = FromMillibels(params[FMOD_DSP_SFXREVERB_ROOMHF]);
    // The share of the previous filter value kept in each comb, so more means a duller tail. With
    // ROOMHF at 0 and a ratio of 0.5 it is 0.5. Ratios above 1 count as 1, and the cap of 0.95
    // lets some new signal through.
    const float damping = std::clamp(
        1.0f - hf * std::min(1.0f, params[FMOD_DSP_SFXREVERB_DECAYHFRATIO]), 0.0f, 0.95f);
    // At most 0.6. The all-pass stages feed back by this amount, so it has to stay below 1 for
    // them to die away.
    const float diffusion = 0.6f * params[FMOD_DSP_SFXREVERB_DIFFUSION] / 100.0f;
    const size_t reflectDelay = std::min(
        m_DelayLength - 1, size_t(params[FMOD_DSP_SFXREVERB_REFLECTIONSDELAY] * float(rate)));
    // The tail starts after both delays added together: 0.02 s and 0.04 s at 44100 Hz are about
    // 2646 frames. The limit keeps the read inside the delay line.
    const size_t tailDelay =
        std::min(m_DelayLength - 1, size_t((params[FMOD_DSP_SFXREVERB_REFLECTIONSDELAY] +
                                            params[FMOD_DSP_SFXREVERB_REVERBDELAY]) *
                                           float(rate)));
    for (int c = 0; c < channels; ++c) {
      Lane& lane = m_Lanes[size_t(c)];
      float feedback[4];
      // A comb repeats once per buffer length, so its gain per pass is 0.001 raised to that time
      // over the decay time. A buffer of 4410 samples at 44100 Hz with a decay of 1 s gives about
      // 0.5, and ten passes make 0.001, or -60 dB. Longer combs get a lower gain, so all four fade
      // together.
      for (int k = 0; k < 4; ++k)
        feedback[k] =
            std::pow(10.0f, -3.0f * float(lane.combs[k].buffer.size()) / (float(rate) * decay));
      for (unsigned f = 0; f < length; ++f) {
        const float x = in[size_t(f) * channels + c];
        // Stored before the reads below, so a delay of 0 returns the current sample.
        lane.delay[lane.delayPos] = x;
        // The length is added before subtracting because the values are unsigned: position 5 with
        // delay 10 in a line of 100 reads 95.
        const float reflected =
            lane.delay[(lane.delayPos + m_DelayLength - reflectDelay) % m_DelayLength];
        const float late = lane.delay[(lane.delayPos + m_DelayLength - tailDelay) % m_DelayLength];
        lane.delayPos = (lane.delayPos + 1) % m_DelayLength;
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          Comb& comb = lane.combs[k];
          // The oldest sample is taken out before its place is overwritten, which makes the buffer
          // length the loop's delay.
          float y = comb.buffer[comb.pos];
          // A one-pole low-pass inside the loop: high frequencies lose more on each pass and fade
          // sooner than low ones.
          comb.filter = y * (1.0f - damping) + comb.filter * damping;
          comb.buffer[comb.pos] = late + comb.filter * feedback[k];
          comb.pos = (comb.pos + 1) % comb.buffer.size();
          sum += y;
        }
        float y = sum * 0.25f;
        // Each stage smears the echoes in time while passing all frequencies at equal strength.
        // This needs the same factor added going in and subtracted coming out.
        for (Allpass& pass : lane.passes) {
          float buffered = pass.buffer[pass.pos];
          float v = y + buffered * diffusion;
          pass.buffer[pass.pos] = v;
          pass.pos = (pass.pos + 1) % pass.buffer.size();
          y = buffered - v * diffusion;
        }
        out[size_t(f) * channels + c] = dry * x + early * reflected + tail * y;
      }
    }
  }

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t pos = 0;
    float filter = 0;
  };
  struct Allpass {
    std::vector<float> buffer;
    size_t pos = 0;
  };
  // The complete state of one channel. Lanes share nothing, so Process can finish one channel
  // before starting the next.
  struct Lane {
    std::vector<float> delay;
    size_t delayPos = 0;
    Comb combs[4];
    Allpass passes[2];
  };

  void Prepare(const float* params, int channels, int rate) {
    m_Rate = rate;
    m_Channels = channels;
    // The comb and all-pass lengths are sample counts at 44100 Hz, scaled to keep the same
    // duration at other rates.
    const float scale = float(rate) / 44100.0f;
    // Density 100 keeps the full comb lengths and 0 halves them: 1116 becomes 558, plus the extra
    // sample that keeps a buffer from being empty.
    const float density = 0.5f + 0.5f * params[FMOD_DSP_SFXREVERB_DENSITY] / 100.0f;
    static const int kComb[4] = {1116, 1188, 1277, 1356};
    static const int kPass[2] = {556, 441};
    // Slightly more than the 0.3 s and 0.1 s that the two delays can reach together.
    m_DelayLength = size_t(0.41f * float(rate)) + 1;
    m_Lanes.assign(size_t(channels), Lane());
    for (int c = 0; c < channels; ++c) {
      Lane& lane = m_Lanes[size_t(c)];
      lane.delay.assign(m_DelayLength, 0.0f);
      const int spread = c * 23;  // decorrelates the channels
      for (int k = 0; k < 4; ++k)
        lane.combs[k].buffer.assign(size_t(float(kComb[k] + spread) * scale * density) + 1, 0.0f);
      for (int k = 0; k < 2; ++k)
        lane.passes[k].buffer.assign(size_t(float(kPass[k] + spread) * scale) + 1, 0.0f);
    }
  }

  // Zero matches no real rate, so the first block triggers Prepare.
  int m_Rate = 0;
  int m_Channels = 0;
  size_t m_DelayLength = 1;
  std::vector<Lane> m_Lanes;
};

DSP::DSP(System* system, FMOD_DSP_TYPE type) : m_System(system), m_Type(type) {
  if (type == FMOD_DSP_TYPE_SFXREVERB) {
    for (int i = 0; i < FMOD_DSP_SFXREVERB_COUNT; ++i) m_Parameters[i] = kReverbRanges[i].initial;
    m_Reverb = std::make_unique<SfxReverb>();
  }
}

DSP::~DSP() = default;

void DSP::Process(const float* in, float* out, unsigned length, int channels, int rate) {
  std::memcpy(out, in, size_t(length) * size_t(channels) * sizeof(float));
  if (m_Reverb) {
    m_Reverb->Process(m_Parameters, in, out, length, channels, rate);
    return;
  }
  if (!m_Description.read) return;
  // Filled in for every block, so user data changed by setUserData reaches the next callback.
  m_State.instance = this;
  m_State.plugindata = m_Description.userdata;
  // A failing callback leaves the copied input in place.
  if (m_Description.read(&m_State, const_cast<float*>(in), out, length, channels, channels) !=
      FMOD_OK)
    std::memcpy(out, in, size_t(length) * size_t(channels) * sizeof(float));
}

FMOD_RESULT DSP::setParameter(int index, float value) {
  if (m_Type != FMOD_DSP_TYPE_SFXREVERB) return FMOD_ERR_UNSUPPORTED;
  // NaN has to be caught here, as it would pass both range comparisons below.
  if (index < 0 || index >= FMOD_DSP_SFXREVERB_COUNT || !std::isfinite(value))
    return FMOD_ERR_INVALID_PARAM;
  if (value < kReverbRanges[index].minimum || value > kReverbRanges[index].maximum)
    return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Parameters[index] = value;
  return FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value) {
  if (!value) return FMOD_ERR_INVALID_PARAM;
  *value = 0;
  if (m_Type != FMOD_DSP_TYPE_SFXREVERB) return FMOD_ERR_UNSUPPORTED;
  if (index < 0 || index >= FMOD_DSP_SFXREVERB_COUNT) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *value = m_Parameters[index];
  return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  // Only stored here. Process does not look at it, so skipping the unit is up to its caller.
  m_Bypass = bypass;
  return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass) {
  if (!bypass) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *bypass = m_Bypass;
  return FMOD_OK;
}

// Takes the unit out of its group's chain and succeeds without effect if it is in none. A voice
// playing the unit is not touched.
FMOD_RESULT DSP::remove() {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  if (m_Group) {
    auto& chain = m_Group->m_Chain;
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
    m_Group = nullptr;
  }
  return FMOD_OK;
}

FMOD_RESULT DSP::release() {
  System* system = m_System;
  std::lock_guard<std::recursive_mutex> lock(system->m_Lock);
  remove();
  // The voice is freed while the unit still exists, so that it does not go on playing a deleted
  // one.
  if (m_GeneratorVoice >= 0) system->FreeVoice(m_GeneratorVoice);
  auto& list = system->m_DSPs;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  delete this;
  return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata) {
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  m_Description.userdata = userdata;
  return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata) {
  if (!userdata) return FMOD_ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> lock(m_System->m_Lock);
  *userdata = m_Description.userdata;
  return FMOD_OK;
}

FMOD_RESULT DSP::getType(FMOD_DSP_TYPE* type) {
  if (!type) return FMOD_ERR_INVALID_PARAM;
  *type = m_Type;
  return FMOD_OK;
}

}  // namespace FMOD
