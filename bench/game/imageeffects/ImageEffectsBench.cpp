// The camera image effects on the whole engine. BM_ImageEffectFrame: a player frame of the scene
// camera rendering into a 480 x 320 or 960 x 640 target through one effect with its real shaders
// (default parameters), through one plain Graphics.Blit copy ("plain_copy", the unit each effect
// is counted in) and through no filter ("none"); an effect's own cost is (effect - none), its
// size in copies (effect - none) / (plain_copy - none). BM_BokehSpritesFrame: the bokeh effect
// with its sprites on at 960 x 640 (a 240 x 160 sprite target: 38 400 quads in 4 meshes).
// BM_FrameBytesMemcpy: memcpy of one RGBA frame of each size, the bandwidth a copy pass is bound
// by. BM_QuadMeshes: the sprite meshes of 240 x 160 built anew ("build") against the cached set
// ("cached", what every frame after the first pays).
//
// The engine starts as korva-testhost --bundle starts it on the effects' test bundle; in place of
// the NUnit run the benchmarks run, calling the loops of GameTests.ImageEffects.dll.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

const char* const kEffects[] = {"none",
                                "plain_copy",
                                "MultiModeFilterEffect",
                                "BlurCompositeEffect",
                                "DepthMaskBlurEffect",
                                "DepthNormalsEdgeEffect",
                                "AspectStrengthEffect",
                                "FrustumFogEffect",
                                "ThresholdGlowEffect",
                                "FlareGlowEffect",
                                "CurveColourEffect",
                                "LightShaftEffect",
                                "FocusBlurEffect",
                                "BokehFocusEffect"};
const char* const kSizes[] = {"480x320", "960x640"};

void BM_Frame(benchmark::State& state) {
  RunBenchFrames(state, g_Loops, "Setup", static_cast<int>(state.range(0)), "Teardown");
}

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 4;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void RunMeshes(benchmark::State& state, const char* loop) {
  CallBenchLoop<int>(g_Loops, "CachedQuads", 1);
  for (auto _ : state) benchmark::DoNotOptimize(CallBenchLoop<int>(g_Loops, loop, 1));
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
}

void BM_MeshesBuild(benchmark::State& state) { RunMeshes(state, "BuildQuads"); }
void BM_MeshesCached(benchmark::State& state) { RunMeshes(state, "CachedQuads"); }

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("ImageEffectBenchLoops", "GameTests.ImageEffects",
                           "GameTests.ImageEffects.dll");
  if (g_Loops == nullptr) return 1;
  const int effects = static_cast<int>(sizeof kEffects / sizeof kEffects[0]);
  for (int size = 0; size < 2; ++size)
    for (int effect = 0; effect < effects; ++effect)
      benchmark::RegisterBenchmark(
          (std::string("BM_ImageEffectFrame/") + kEffects[effect] + "/" + kSizes[size]).c_str(),
          &BM_Frame)
          ->Arg(effect * 10 + size)
          ->Unit(benchmark::kMillisecond)
          // The GL work is done by the renderer's threads: the round count follows the wall
          // clock, not this thread's CPU time, a tenth of it, which made a frame run hundreds of
          // times for the library's half second.
          ->UseRealTime();
  benchmark::RegisterBenchmark("BM_BokehSpritesFrame/960x640", &BM_Frame)
      ->Arg((effects - 1) * 10 + 2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_FrameBytesMemcpy/480x320", &BM_Memcpy)->Arg(480 * 320);
  benchmark::RegisterBenchmark("BM_FrameBytesMemcpy/960x640", &BM_Memcpy)->Arg(960 * 640);
  benchmark::RegisterBenchmark("BM_QuadMeshes/build", &BM_MeshesBuild)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_QuadMeshes/cached", &BM_MeshesCached)
      ->Unit(benchmark::kMicrosecond);
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_IMAGE_EFFECTS_BUNDLE,
                                 "GameTests.ImageEffects.dll");
}
