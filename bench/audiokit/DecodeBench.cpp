// Decoding cost: a whole file decoded into a sample by the kit against the library's own calls
// (libvorbisfile's ov_read, libmpg123's mpg123_read) and, for WAV, against copying the bytes.
// WAV is also measured against the bare copy and conversion that write what a sample keeps.
// The files are made by sox, oggenc and lame when the benchmark starts.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audiokit/Decoder.h"
#include "audiokit/OutputSink.h"
#include "audiokit/Sound.h"
#include "audiokit/System.h"

namespace {

struct Fixtures {
  Fixtures() {
    dir = "/tmp/korva-audiokit-bench-" + std::to_string(getpid());
    std::string make = "mkdir -p " + dir + " && sox -n -r 44100 -c 2 -b 16 " + dir +
                       "/a.wav synth 10 sine 440 sine 660 gain -6 && oggenc -Q -q 4 -o " + dir +
                       "/a.ogg " + dir + "/a.wav && lame --quiet -b 128 " + dir + "/a.wav " + dir +
                       "/a.mp3";
    ok = std::system(make.c_str()) == 0;
    wav = Read("a.wav");
    ogg = Read("a.ogg");
    mp3 = Read("a.mp3");
    std::system(("rm -rf " + dir).c_str());
  }
  std::vector<uint8_t> Read(const char* name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  }
  std::string dir;
  bool ok = false;
  std::vector<uint8_t> wav, ogg, mp3;
};

Fixtures& GetFixtures() {
  static Fixtures fixtures;
  return fixtures;
}

FMOD::System* PumpedSystem() {
  FMOD::GetKitSettings().pumped = true;
  FMOD::GetKitSettings().driverCount = 0;
  FMOD::System* system = nullptr;
  FMOD::System_Create(&system);
  system->setOutputSink(FMOD::MakeNullSink());
  system->init(8, 0, nullptr);
  return system;
}

// A sample of the file's bytes, decoded whole as the kit loads one.
FMOD::Sound* CreateSample(FMOD::System* system, const std::vector<uint8_t>& data) {
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof(info);
  info.length = unsigned(data.size());
  FMOD::Sound* sound = nullptr;
  system->createSound(reinterpret_cast<const char*>(data.data()),
                      FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE, &info, &sound);
  return sound;
}

void DecodeWithKit(benchmark::State& state, const std::vector<uint8_t>& data) {
  if (!GetFixtures().ok) {
    state.SkipWithError("sox, oggenc or lame missing");
    return;
  }
  FMOD::System* system = PumpedSystem();
  for (auto _ : state) {
    FMOD::Sound* sound = CreateSample(system, data);
    benchmark::DoNotOptimize(sound);
    sound->release();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
  system->release();
}

void BM_DecodeWav_Ours(benchmark::State& state) { DecodeWithKit(state, GetFixtures().wav); }
void BM_DecodeVorbis_Ours(benchmark::State& state) { DecodeWithKit(state, GetFixtures().ogg); }
void BM_DecodeMpeg_Ours(benchmark::State& state) { DecodeWithKit(state, GetFixtures().mp3); }

void BM_DecodeWav_Reference(benchmark::State& state) {
  const std::vector<uint8_t>& data = GetFixtures().wav;
  std::vector<uint8_t> copy(data.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), data.data(), data.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

// The least a WAV sample must do: its PCM bytes copied into a buffer of its own and the float
// form the mixer reads written beside them (by the kit's converter, nothing else around it).
// The copy alone (above) writes a third of those bytes.
void BM_DecodeWav_CopyAndFloat(benchmark::State& state) {
  const std::vector<uint8_t>& data = GetFixtures().wav;
  size_t payload = 0, bytes = 0;
  for (size_t at = 12; at + 8 <= data.size();) {  // the "data" chunk after "RIFF....WAVE"
    uint32_t size;
    std::memcpy(&size, data.data() + at + 4, 4);
    if (std::memcmp(data.data() + at, "data", 4) == 0) {
      payload = at + 8;
      bytes = std::min<size_t>(size, data.size() - payload) & ~size_t(1);
      break;
    }
    at += 8 + size + (size & 1);
  }
  if (bytes == 0) {
    state.SkipWithError("no data chunk");
    return;
  }
  const size_t samples = bytes / 2;
  // Allocated once: the kit's allocator keeps its pages from sample to sample too.
  std::unique_ptr<uint8_t[]> pcm(new uint8_t[bytes]);
  std::unique_ptr<float[]> floats(new float[samples]);
  const auto run = [&] {
    std::memcpy(pcm.get(), data.data() + payload, bytes);
    FMOD::SamplesToFloat(pcm.get(), FMOD_SOUND_FORMAT_PCM16, floats.get(), samples);
  };
  // What the copy writes must be the kit's sample: the same format and the same bytes (the kit's
  // float form comes from the same converter over them).
  run();
  {
    FMOD::System* system = PumpedSystem();
    FMOD::Sound* sound = CreateSample(system, data);
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    unsigned length = 0, length2 = 0;
    void *bytes1 = nullptr, *bytes2 = nullptr;
    const bool same =
        sound != nullptr && sound->getFormat(nullptr, &format, nullptr, nullptr) == FMOD_OK &&
        format == FMOD_SOUND_FORMAT_PCM16 &&
        sound->getLength(&length, FMOD_TIMEUNIT_PCMBYTES) == FMOD_OK && length == bytes &&
        sound->lock(0, length, &bytes1, &bytes2, &length, &length2) == FMOD_OK && length == bytes &&
        std::memcmp(bytes1, pcm.get(), bytes) == 0;
    if (sound != nullptr) {
      if (bytes1 != nullptr) sound->unlock(bytes1, bytes2, length, length2);
      sound->release();
    }
    system->release();
    if (!same) {
      state.SkipWithError("the copied sample differs from the kit's");
      return;
    }
  }
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(pcm.get());
    benchmark::DoNotOptimize(floats.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

struct MemoryFile {
  const std::vector<uint8_t>* data;
  size_t position;
};
size_t ReadMemory(void* out, size_t size, size_t count, void* user) {
  MemoryFile* f = static_cast<MemoryFile*>(user);
  size_t n = std::min(size * count, f->data->size() - f->position);
  std::memcpy(out, f->data->data() + f->position, n);
  f->position += n;
  return n / size;
}
int SeekMemory(void* user, ogg_int64_t offset, int whence) {
  MemoryFile* f = static_cast<MemoryFile*>(user);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? int64_t(f->position)
                                      : int64_t(f->data->size());
  f->position = size_t(base + offset);
  return 0;
}
long TellMemory(void* user) { return long(static_cast<MemoryFile*>(user)->position); }

void BM_DecodeVorbis_Reference(benchmark::State& state) {
  const std::vector<uint8_t>& data = GetFixtures().ogg;
  std::vector<char> pcm;
  for (auto _ : state) {
    MemoryFile file{&data, 0};
    OggVorbis_File vf;
    ov_open_callbacks(&file, &vf, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory});
    pcm.resize(size_t(ov_pcm_total(&vf, -1)) * 4);
    size_t at = 0;
    int section = 0;
    long got;
    while (at < pcm.size() &&
           (got = ov_read(&vf, pcm.data() + at, int(pcm.size() - at), 0, 2, 1, &section)) > 0)
      at += size_t(got);
    ov_clear(&vf);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

void BM_DecodeMpeg_Reference(benchmark::State& state) {
  const std::vector<uint8_t>& data = GetFixtures().mp3;
  mpg123_init();
  std::vector<unsigned char> pcm(44100 * 11 * 4);
  for (auto _ : state) {
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_open_feed(handle);
    size_t done = 0;
    mpg123_decode(handle, data.data(), data.size(), pcm.data(), pcm.size(), &done);
    size_t got = 0;
    while (done < pcm.size() &&
           mpg123_decode(handle, nullptr, 0, pcm.data() + done, pcm.size() - done, &got) !=
               MPG123_ERR &&
           got > 0)
      done += got;
    mpg123_delete(handle);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

BENCHMARK(BM_DecodeWav_Ours)->Name("BM_DecodeWav/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWav_Reference)->Name("BM_DecodeWav/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWav_CopyAndFloat)
    ->Name("BM_DecodeWav/copy_and_float")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVorbis_Ours)->Name("BM_DecodeVorbis/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVorbis_Reference)
    ->Name("BM_DecodeVorbis/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMpeg_Ours)->Name("BM_DecodeMpeg/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMpeg_Reference)->Name("BM_DecodeMpeg/reference")->Unit(benchmark::kMillisecond);

}  // namespace
