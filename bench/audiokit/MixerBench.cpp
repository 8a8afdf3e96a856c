// Mixing cost: the kit's mixer rendering N looping voices (16-bit mono sources resampled from
// 44.1 to 48 kHz, panned into stereo) against a straightforward loop doing the same resampling
// and panning, and against copying the block (the floor); the same mix with the SFX reverb on the
// master group. The counter "core_share" is the CPU seconds a second of sound takes: the share
// of one core the mix takes in real time (0.05 is 5%).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audiokit/Channel.h"
#include "audiokit/ChannelGroup.h"
#include "audiokit/DSP.h"
#include "audiokit/OutputSink.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"

namespace {

constexpr int kRate = 48000;
constexpr unsigned kBlock = 1024;
constexpr int kSourceRate = 44100;
constexpr int kSourceFrames = 44100;

std::vector<uint8_t> MonoWav() {
  std::vector<uint8_t> data;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) data.push_back(uint8_t(v >> (8 * i)));
  };
  data.insert(data.end(), {'R', 'I', 'F', 'F'});
  put(36 + kSourceFrames * 2, 4);
  data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(kSourceRate, 4), put(kSourceRate * 2, 4), put(2, 2),
      put(16, 2);
  data.insert(data.end(), {'d', 'a', 't', 'a'});
  put(kSourceFrames * 2, 4);
  for (int i = 0; i < kSourceFrames; ++i)
    put(uint32_t(int16_t(std::lrint(8000 * std::sin(i * 0.0627)))), 2);
  return data;
}

void BM_Mix_Ours(benchmark::State& state, bool threeD, bool reverb) {
  const int voices = int(state.range(0));
  FMOD::GetKitSettings().pumped = true;
  FMOD::GetKitSettings().driverCount = 0;
  FMOD::System* system = nullptr;
  FMOD::System_Create(&system);
  system->setSoftwareFormat(kRate, 8);
  system->setDSPBufferSize(kBlock, 4);
  system->setOutputSink(FMOD::MakeNullSink());
  system->init(100, 0, nullptr);
  std::vector<uint8_t> wav = MonoWav();
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  info.length = unsigned(wav.size());
  FMOD::Sound* sound = nullptr;
  system->createSound(reinterpret_cast<const char*>(wav.data()),
                      FMOD_OPENMEMORY | FMOD_LOOP_NORMAL | (threeD ? FMOD_3D : FMOD_2D), &info,
                      &sound);
  for (int i = 0; i < voices; ++i) {
    FMOD::Channel* channel = nullptr;
    system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    channel->setPan(float(i % 7) / 3.0f - 1.0f);
    if (threeD) {
      FMOD_VECTOR at = {float(i % 5) - 2.0f, 0, float(i % 3) + 1.0f}, velocity = {0, 0, -3};
      channel->set3DAttributes(&at, &velocity);
    }
  }
  FMOD::DSP* room = nullptr;
  if (reverb) {
    // The SFX reverb on the master group: every voice passes through it.
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    system->createDSPByType(FMOD_DSP_TYPE_SFXREVERB, &room);
    room->setParameter(FMOD_DSP_SFXREVERB_ROOM, -1000.0f);
    master->addDSP(room);
  }
  for (auto _ : state) {
    if (threeD) system->update();
    system->mixBlocks(1);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kBlock) * voices);
  // Share of real time one block of mixing takes: iteration time / (kBlock / kRate).
  state.counters["block_seconds"] = double(kBlock) / kRate;
  // The same as a share of one core: CPU seconds spent per second of sound mixed.
  state.counters["core_share"] =
      benchmark::Counter(double(state.iterations()) * kBlock / kRate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (room != nullptr) room->release();
  system->release();
}

void BM_Mix_Reference(benchmark::State& state) {
  const int voices = int(state.range(0));
  std::vector<float> source(kSourceFrames);
  for (int i = 0; i < kSourceFrames; ++i)
    source[size_t(i)] = float(int16_t(std::lrint(8000 * std::sin(i * 0.0627)))) / 32768.0f;
  std::vector<double> positions(size_t(voices), 0.0);
  std::vector<float> left(static_cast<size_t>(voices)), right(static_cast<size_t>(voices));
  for (int i = 0; i < voices; ++i) {
    float theta = (float(i % 7) / 3.0f) * 0.785398f;
    left[size_t(i)] = std::cos(theta);
    right[size_t(i)] = std::sin(theta);
  }
  std::vector<float> out(kBlock * 2);
  const double step = double(kSourceRate) / kRate;
  for (auto _ : state) {
    std::memset(out.data(), 0, out.size() * sizeof(float));
    for (int v = 0; v < voices; ++v) {
      double pos = positions[size_t(v)];
      const float l = left[size_t(v)], r = right[size_t(v)];
      for (unsigned f = 0; f < kBlock; ++f) {
        int64_t i = int64_t(pos);
        float frac = float(pos - double(i));
        int64_t j = i + 1 < kSourceFrames ? i + 1 : 0;
        float s = source[size_t(i)] + (source[size_t(j)] - source[size_t(i)]) * frac;
        out[2 * f] += s * l;
        out[2 * f + 1] += s * r;
        pos += step;
        if (pos >= kSourceFrames) pos -= kSourceFrames;
      }
      positions[size_t(v)] = pos;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kBlock) * voices);
}

void BM_Mix_Copy(benchmark::State& state) {
  std::vector<float> in(kBlock * 2, 0.25f), out(kBlock * 2);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK_CAPTURE(BM_Mix_Ours, plain, false, false)
    ->Name("BM_Mix/ours")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(100);
BENCHMARK_CAPTURE(BM_Mix_Ours, threeD, true, false)
    ->Name("BM_Mix3D/ours")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(100);
BENCHMARK_CAPTURE(BM_Mix_Ours, reverb, false, true)
    ->Name("BM_MixReverb/ours")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(100);
BENCHMARK(BM_Mix_Reference)->Name("BM_Mix/reference")->Arg(1)->Arg(16)->Arg(64)->Arg(100);
BENCHMARK(BM_Mix_Copy)->Name("BM_MixBlockCopy/reference");

}  // namespace

BENCHMARK_MAIN();
