// Audio components against same-run references: a clip's GetData and SetData per sample of a
// 16-bit clip against a plain conversion loop over the same bytes (and memcpy of them), and the
// manager's per-frame update of 100 playing 3D sources (transform queries, two curve
// evaluations and the kit calls of each channel) against mixing one block of those channels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "audio/AudioClasses.h"
#include "audio/AudioClip.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "audiokit/System.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"

namespace {

constexpr int kFrames = 44100;
constexpr int kSources = 100;

// Appends the lowest bytes of value in little-endian order, as WAV stores numbers: 44100 (0xAC44)
// in four bytes becomes 44 AC 00 00.
void Put(std::vector<UInt8>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(UInt8(value >> (8 * i)));
}

// Builds a complete WAV file in memory: a 44-byte header and then two bytes per frame. The RIFF
// size leaves out the first 8 bytes, hence 36 + frames * 2, which is 88236 for 44100 frames.
std::vector<UInt8> MonoWav(int frames) {
  std::vector<UInt8> file = {'R', 'I', 'F', 'F'};
  Put(file, uint32_t(36 + frames * 2), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // Neighbouring 16-bit fields are packed into one 32-bit value, low half first: format 1 (PCM)
  // with 1 channel, and later a block size of 2 bytes with 16 bits per sample. 88200 is the byte
  // rate, 44100 * 2.
  for (uint32_t v : {16u, 1u | (1u << 16), 44100u, 88200u, 2u | (16u << 16)}) Put(file, v, 4);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  Put(file, uint32_t(frames * 2), 4);
  // The ramp wraps around in 16 bits: frame 5000 gives 35000, stored as -30536. World fills its
  // bytes with the same formula, so the two must change together.
  for (int i = 0; i < frames; ++i) Put(file, uint32_t(uint16_t(int16_t(i * 7))), 2);
  return file;
}

void RegisterClasses() {
  RegisterGraphicsClasses();
  RegisterAudioClasses();
}

// The object is returned inactive, so that the caller can attach its audio component before
// activating it. Reset runs before SetPosition so that it cannot undo the position.
Korva::GameObject* SceneObject(Vector3f position) {
  Korva::GameObject* object = NewObject<Korva::GameObject>();
  Transform* transform = NewObject<Transform>();
  transform->Reset();
  transform->SetPosition(position);
  object->AttachComponent(*transform);
  return object;
}

// One audio world for every benchmark: the kit in pump mode, a listener, a clip and 100
// playing sources spread around the listener with a two-key pan-level curve.
struct World {
  World() {
    StartObjectModelForTests(&RegisterClasses);
    // The kit's settings are global and are written before the manager wakes up, so that they are
    // in place when the audio system is first needed.
    FMOD::GetKitSettings().driverCount = 0;
    FMOD::GetKitSettings().pumped = true;
    manager = NewObject<AudioManager>();
    // The manager is put in its slot before any listener, clip or source is made.
    SetManagerInContext(kAudioManagerSlot, manager);
    manager->AwakeFromLoad(0);
    Korva::GameObject* ear = SceneObject(Vector3f(0, 0, 0));
    AudioListener* listener = NewObject<AudioListener>();
    ear->AttachComponent(*listener);
    ear->Activate();
    listener->AwakeFromLoad(0);
    clip = NewObject<AudioClip>();
    const std::vector<UInt8> file = MonoWav(kFrames);
    clip->GetAudioData().assign(file.data(), file.data() + file.size());
    clip->AwakeFromLoad(0);
    // The samples without the header, 88200 bytes, serve as input for the reference loops.
    bytes.resize(size_t(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i) {
      const int16_t v = int16_t(i * 7);
      std::memcpy(&bytes[size_t(i) * 2], &v, 2);
    }
    const Keyframe level[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.2f)};
    for (int i = 0; i < kSources; ++i) {
      // A grid of ten by ten, 3 units apart: source 37 stands at (21, 0, 9), and source 0 shares
      // the listener's position.
      Korva::GameObject* object = SceneObject(Vector3f(float(i % 10) * 3, 0, float(i / 10) * 3));
      AudioSource* source = NewObject<AudioSource>();
      source->Reset();
      source->SetPlayOnAwake(false);
      source->SetAudioClip(clip);
      // The clip lasts one second, so without looping the sources would run out and the update
      // would have less to do.
      source->SetLoop(true);
      source->GetPanLevelCurve().SetKeysSorted(level, 2);
      source->GetSpreadCurve().SetKeysSorted(level, 2);
      object->AttachComponent(*source);
      object->Activate();
      source->AwakeFromLoad(0);
      source->Play();
      sources.push_back(source);
    }
    // The first update after starting the sources happens here, outside every timed loop.
    manager->Update();
  }
  AudioManager* manager = nullptr;
  AudioClip* clip = nullptr;
  std::vector<AudioSource*> sources;
  std::vector<UInt8> bytes;  // the clip's samples as stored
};

// The world is built on the first call, which each benchmark makes before its timed loop, and is
// then shared by all of them. Changes to the clip or the sources therefore carry over to later
// benchmarks.
World& GetWorld() {
  static World world;
  return world;
}

void BM_ClipGetData_ours(benchmark::State& state) {
  World& world = GetWorld();
  std::vector<float> out(kFrames);
  for (auto _ : state) {
    world.clip->GetData(out.data(), kFrames, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClipGetData_ours)->Name("BM_ClipGetData/ours");

void BM_ClipGetData_reference(benchmark::State& state) {
  World& world = GetWorld();
  std::vector<float> out(kFrames);
  for (auto _ : state) {
    const int16_t* in = reinterpret_cast<const int16_t*>(world.bytes.data());
    // Maps the 16-bit range to -1 up to just below 1: -32768 becomes -1 and 16384 becomes 0.5.
    for (int i = 0; i < kFrames; ++i) out[size_t(i)] = float(in[i]) * (1.0f / 32768.0f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClipGetData_reference)->Name("BM_ClipGetData/reference");

void BM_ClipGetData_memcpy(benchmark::State& state) {
  World& world = GetWorld();
  // Copies the two stored bytes per sample, half of what the float output of the other two
  // variants takes.
  std::vector<UInt8> out(world.bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), world.bytes.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClipGetData_memcpy)->Name("BM_ClipGetData/memcpy");

void BM_ClipSetData_ours(benchmark::State& state) {
  World& world = GetWorld();
  std::vector<float> in(kFrames, 0.25f);
  // This writes to the shared clip; world.bytes keeps the original ramp.
  for (auto _ : state) world.clip->SetData(in.data(), kFrames, 0);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClipSetData_ours)->Name("BM_ClipSetData/ours");

void BM_ClipSetData_reference(benchmark::State& state) {
  std::vector<float> in(kFrames, 0.25f);
  std::vector<int16_t> out(kFrames);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      float v = in[size_t(i)] * 32768.0f;
      // Full scale needs the clamp: 1.0 becomes 32768, one more than int16_t can hold. The 0.25
      // used here becomes 8192 and passes unchanged, but the comparisons are still paid for.
      v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
      out[size_t(i)] = int16_t(v);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClipSetData_reference)->Name("BM_ClipSetData/reference");

// The per-frame work of 100 playing sources (the manager's update, the kit's update included).
void BM_SourceFrameUpdate_ours(benchmark::State& state) {
  World& world = GetWorld();
  for (auto _ : state) world.manager->Update();
  // Items are sources, here and in the reference, so both rates read as cost per playing source.
  state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_SourceFrameUpdate_ours)->Name("BM_SourceFrameUpdate/ours");

// Mixing one 1024-frame block of the same 100 channels.
void BM_SourceFrameUpdate_reference(benchmark::State& state) {
  World& world = GetWorld();
  for (auto _ : state) world.manager->GetSystem()->mixBlocks(1);
  state.SetItemsProcessed(state.iterations() * kSources);
}
BENCHMARK(BM_SourceFrameUpdate_reference)->Name("BM_SourceFrameUpdate/reference");

}  // namespace

BENCHMARK_MAIN();
