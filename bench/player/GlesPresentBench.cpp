// Presenting the game's 640 × 960 framebuffer on Mesa's llvmpipe: the present alone (discard of
// depth and stencil, then present) against a clear of the same buffer (the fill rate), the
// multisampled present with its resolve against the same clear, and the present with read-back
// for frame capture against a memcpy of the same bytes (memory bandwidth).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/GLFunctions.h"
#include "platform/linux/ViewModels.h"
#include "player/shell/GlesSurface.h"

namespace {

struct PresentSetup {
  GlesContext context;
  ShellView view{"glView"};
  GlesLayer layer;
  GlesSurface surface;
  bool ok = false;

  explicit PresentSetup(unsigned samples, bool capture) {
    ResetGlesSurfaceState();
    if (!context.Create(2) || !context.MakeCurrent()) return;
    view.bounds = ViewRect{0, 0, 320, 480};
    layer.view = &view;
    surface.layer = &layer;
    surface.use32bitColor = true;
    surface.colorFormat = kGLRGBA8;
    surface.depthFormat = kGLDepthComponent16;
    GlesSurfaceServices& services = GetGlesSurfaceServices();
    services = GlesSurfaceServices();
    services.context = &context;
    services.getScreenScale = [] { return 2.0f; };
    services.getUse32BitDisplayBuffer = [] { return true; };
    services.getAntiAliasingSamples = [samples](unsigned) { return samples; };
    SetEmulateAppleMultisample(samples >= 2);
    CreateSurface(view, surface);
    QueryGlesExtensions();
    if (capture)
      context.SetFrameSink(
          [](int, int, const uint8_t* rgba, uint64_t) { benchmark::DoNotOptimize(rgba[0]); });
    PresentSurface(surface);  // applies the sample count
    ok = surface.framebuffer != 0 && (samples < 2 || surface.msaaFramebuffer != 0);
  }
  ~PresentSetup() {
    DestroySurfaceBuffers(surface);
    GetGlesSurfaceServices() = GlesSurfaceServices();
    GlesContext::ClearCurrent();
  }
};

void Present(benchmark::State& state, unsigned samples, bool capture) {
  PresentSetup setup(samples, capture);
  if (!setup.ok) {
    state.SkipWithError("no surface");
    return;
  }
  for (auto _ : state) {
    gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PresentSurface(setup.surface);
    gGL.Finish();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 960 * 4);
}

void ClearOnly(benchmark::State& state, unsigned samples) {
  PresentSetup setup(samples, false);
  if (!setup.ok) {
    state.SkipWithError("no surface");
    return;
  }
  for (auto _ : state) {
    gGL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gGL.Finish();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 960 * 4);
}

void BM_PresentOurs(benchmark::State& s) { Present(s, 0, false); }
void BM_PresentClear(benchmark::State& s) { ClearOnly(s, 0); }
void BM_PresentMsaaOurs(benchmark::State& s) { Present(s, 4, false); }
void BM_PresentMsaaClear(benchmark::State& s) { ClearOnly(s, 4); }
void BM_PresentCaptureOurs(benchmark::State& s) { Present(s, 0, true); }
void BM_PresentCaptureMemcpy(benchmark::State& s) {
  std::vector<uint8_t> from(640 * 960 * 4, 1), to(640 * 960 * 4);
  for (auto _ : s) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed(s.iterations() * static_cast<int64_t>(from.size()));
}

// A fixed round count for the presents: a present's processor time is a small part of its clock
// time (the rasteriser's own threads do the work), so the library, choosing rounds by processor
// time, ran thousands of presents of several milliseconds each; 200 rounds give the same figures.
constexpr int kPresentRounds = 200;

BENCHMARK(BM_PresentOurs)
    ->Name("BM_GlesPresent640x960/ours")
    ->Iterations(kPresentRounds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentClear)
    ->Name("BM_GlesPresent640x960/clear_fill")
    ->Iterations(kPresentRounds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentMsaaOurs)
    ->Name("BM_GlesPresentMsaa4/ours")
    ->Iterations(kPresentRounds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentMsaaClear)
    ->Name("BM_GlesPresentMsaa4/clear_fill")
    ->Iterations(kPresentRounds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentCaptureOurs)
    ->Name("BM_GlesPresentReadback/ours")
    ->Iterations(kPresentRounds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentCaptureMemcpy)
    ->Name("BM_GlesPresentReadback/memcpy")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
