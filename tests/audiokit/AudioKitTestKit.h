// Shared helpers of the audio kit's tests: a pumped system rendering into memory, WAV bytes
// made from generated signals, and level and frequency measurements of rendered output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audiokit/Channel.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/OutputSink.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"

namespace kittest {

constexpr double kPi = 3.14159265358979323846;

// A system in pump mode whose master mix lands in `output` (interleaved).
struct PumpedSystem {
  explicit PumpedSystem(int rate = 48000, unsigned block = 1024, int channels = 100,
                        FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO) {
    FMOD::KitSettings saved = FMOD::GetKitSettings();
    FMOD::GetKitSettings().pumped = true;
    FMOD::GetKitSettings().driverCount = 0;
    EXPECT_EQ(FMOD::System_Create(&system), FMOD_OK);
    FMOD::GetKitSettings() = saved;
    EXPECT_EQ(system->setSoftwareFormat(rate, 8), FMOD_OK);
    EXPECT_EQ(system->setDSPBufferSize(block, 4), FMOD_OK);
    EXPECT_EQ(system->setSpeakerMode(mode), FMOD_OK);
    EXPECT_EQ(system->setOutputSink(FMOD::MakeMemorySink(&output)), FMOD_OK);
    EXPECT_EQ(system->init(channels, 0, nullptr), FMOD_OK);
    this->block = block;
    this->channels = FMOD_SpeakerModeChannels(mode);
  }
  ~PumpedSystem() { system->release(); }

  // Mixes blocks and returns only what they produced.
  std::vector<float> Mix(int blocks) {
    size_t start = output.size();
    EXPECT_EQ(system->mixBlocks(blocks), FMOD_OK);
    return std::vector<float>(output.begin() + long(start), output.end());
  }

  FMOD::System* system = nullptr;
  std::vector<float> output;
  unsigned block = 1024;
  int channels = 2;
};

inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A RIFF/WAVE file of float samples stored as 16-bit PCM (or float when bits == 32 and
// floatSamples).
inline std::vector<uint8_t> MakeWav(const std::vector<float>& samples, int channels, int rate,
                                    int bits = 16, bool floatSamples = false) {
  const int bytes = bits / 8;
  std::vector<uint8_t> data;
  for (float s : samples) {
    if (floatSamples) {
      uint32_t v;
      std::memcpy(&v, &s, 4);
      Put(data, v, 4);
    } else if (bits == 8) {
      data.push_back(uint8_t(int(std::lrint(s * 127.0)) + 128));
    } else {
      double scale = double(int64_t(1) << (bits - 1)) - 1.0;
      Put(data, uint32_t(int32_t(std::lrint(double(s) * scale))), bytes);
    }
  }
  std::vector<uint8_t> file;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  Put(file, uint32_t(36 + data.size()), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put(file, 16, 4);
  Put(file, floatSamples ? 3 : 1, 2);
  Put(file, uint32_t(channels), 2);
  Put(file, uint32_t(rate), 4);
  Put(file, uint32_t(rate * channels * bytes), 4);
  Put(file, uint32_t(channels * bytes), 2);
  Put(file, uint32_t(bits), 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  Put(file, uint32_t(data.size()), 4);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

inline std::vector<float> Sine(double hz, int rate, int frames, float amplitude = 0.5f) {
  std::vector<float> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    out[size_t(i)] = amplitude * float(std::sin(2 * kPi * hz * i / rate));
  return out;
}

inline std::vector<float> Constant(float value, int frames, int channels = 1) {
  return std::vector<float>(size_t(frames) * size_t(channels), value);
}

// A sample made from WAV bytes in memory.
inline FMOD::Sound* MakeSample(FMOD::System* system, const std::vector<uint8_t>& wav,
                               FMOD_MODE extra = 0) {
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  info.length = unsigned(wav.size());
  FMOD::Sound* sound = nullptr;
  EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()),
                                FMOD_OPENMEMORY | FMOD_SOFTWARE | extra, &info, &sound),
            FMOD_OK);
  return sound;
}

// One channel of interleaved output.
inline std::vector<float> Lane(const std::vector<float>& mix, int channels, int lane) {
  std::vector<float> out;
  for (size_t i = size_t(lane); i < mix.size(); i += size_t(channels)) out.push_back(mix[i]);
  return out;
}

inline double Rms(const std::vector<float>& samples, size_t begin = 0, size_t end = SIZE_MAX) {
  end = std::min(end, samples.size());
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

// Power at one frequency (Goertzel), normalised so a sine of amplitude a gives a.
inline double Tone(const std::vector<float>& samples, double hz, int rate) {
  double w = 2 * kPi * hz / rate, re = 0, im = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    re += samples[i] * std::cos(w * double(i));
    im -= samples[i] * std::sin(w * double(i));
  }
  return 2.0 * std::sqrt(re * re + im * im) / double(samples.size());
}

// The strongest frequency on a grid of step hz from bottom to top.
inline double Peak(const std::vector<float>& samples, int rate, double bottom, double top,
                   double step) {
  double best = 0, bestHz = 0;
  for (double hz = bottom; hz <= top; hz += step) {
    double t = Tone(samples, hz, rate);
    if (t > best) best = t, bestHz = hz;
  }
  return bestHz;
}

// Index of the first sample whose magnitude exceeds the threshold, or -1.
inline long Onset(const std::vector<float>& samples, float threshold = 1e-4f) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::fabs(samples[i]) > threshold) return long(i);
  return -1;
}

}  // namespace kittest
