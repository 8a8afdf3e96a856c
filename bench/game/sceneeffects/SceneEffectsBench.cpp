// The game's camera effects on the whole engine. BM_SceneEffectFrame: a player frame of the scene
// camera (its image replaced by a generated one) rendering into a 480 x 320 or 960 x 640 target
// through one effect with its shaders (default parameters), through one plain Graphics.Blit copy
// ("plain_copy", the unit each effect is counted in) and through no effect ("none"); an effect's
// size in copies is (effect - none) / (plain_copy - none). The "temporaries" counter is how many
// render textures one frame takes from the pool (the camera's own two included).
//
// The engine starts as korva-testhost --bundle starts it on the effects' test bundle; in place of
// the NUnit run the benchmarks run, calling the loops of GameTests.SceneEffects.dll.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ManagedBenchHost.h"

namespace {

MonoClass* g_Loops = nullptr;

// In the loops' order.
const char* const kEffects[] = {"none",
                                "plain_copy",
                                "ConeBlurEffect",
                                "RampColorCorrectionEffect",
                                "AdaptiveContrastEffect",
                                "EdgeThresholdEffect",
                                "BloomGlowEffect",
                                "RampOffsetEffect",
                                "AccumulationBlurEffect",
                                "FilmGrainEffect",
                                "ScreenSpaceOcclusionEffect",
                                "PlainShaderEffect",
                                "TwirlDistortionEffect",
                                "VortexDistortionEffect"};
const char* const kSizes[] = {"480x320", "960x640"};

void BM_Frame(benchmark::State& state) {
  const int temporaries = CallBenchLoop<int>(g_Loops, "Setup", static_cast<int>(state.range(0)));
  for (auto _ : state) CallBenchLoop<int>(g_Loops, "Frames", 1);
  state.counters["temporaries"] = temporaries;
  CallBenchLoop<int>(g_Loops, "Teardown", 0);
}

}  // namespace

// The engine host calls this once the engine runs, in place of the NUnit console runner.
int RunNUnitConsole(const std::string&, const std::vector<std::string>&) {
  g_Loops = FindBenchLoops("SceneEffectBenchLoops", "GameTests.SceneEffects",
                           "GameTests.SceneEffects.dll");
  if (g_Loops == nullptr) return 1;
  const int effects = static_cast<int>(sizeof kEffects / sizeof kEffects[0]);
  for (int size = 0; size < 2; ++size)
    for (int effect = 0; effect < effects; ++effect)
      benchmark::RegisterBenchmark(
          (std::string("BM_SceneEffectFrame/") + kEffects[effect] + "/" + kSizes[size]).c_str(),
          &BM_Frame)
          ->Arg(effect * 10 + size)
          ->Unit(benchmark::kMillisecond)
          // The GL work is done by the renderer's threads: the round count follows the wall
          // clock, not this thread's CPU time, a tenth of it, which made a frame run hundreds of
          // times for the library's half second.
          ->UseRealTime();
  return RunRegisteredBenchmarks();
}

int main(int argc, char** argv) {
  return RunManagedBenchOnBundle(argc, argv, KORVA_SCENE_EFFECTS_BUNDLE,
                                 "GameTests.SceneEffects.dll");
}
