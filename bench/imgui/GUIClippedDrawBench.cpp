// 1,000 textured GUI quads drawn through the blend material inside a nested clip, on the ES 2.0
// and the ES 1.1 device, against the same quads under the root clip that covers the screen (what
// the clip texture costs per quad); each iteration ends with a finish so the device's work counts.

#include <benchmark/benchmark.h>

#include <cstring>

#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/GraphicsCaps.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/InputEvent.h"
#include "mesh/MeshClasses.h"
#include "platform/ScreenManager.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "text/BuiltinShaderMaterial.h"
#include "text/TextClasses.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"

namespace {

constexpr int kWidth = 320, kHeight = 480, kQuads = 1000;

// The benchmark library may call this several times while it settles on an iteration count, so
// each call builds the engine state and takes it all down again. Only the loop is timed.
void Run(benchmark::State& state, bool clipped) {
  const int api = static_cast<int>(state.range(0));
  StartObjectModelForTests([] {
    RegisterTexturesClasses();
    RegisterMeshClasses();
    RegisterShadersClasses();
    RegisterTextClasses();
  });
  EglHeadlessContext context;
  // Nothing that needs the device exists yet, so this return can skip the teardown below.
  if (!context.Create(api, kWidth, kHeight)) {
    state.SkipWithError("no EGL context");
    return;
  }
  gGraphicsCaps.Reset();
  InitializeGfxDevice(api);
  InitializeBuiltinTextures();
  Shader::ReloadAllShaders();
  InitScreenManager();
  GetScreenManager().SetWidthHeight(kWidth, kHeight);
  Texture2D* white = NewObject<Texture2D>();
  white->Reset();
  white->InitTexture(2, 2, kTexFormatRGBA32);
  // 16 bytes are 2 x 2 pixels of 4 bytes, all opaque white; any translucency comes from the tint's
  // alpha of 128.
  std::memset(white->GetRawImageData(), 255, 16);
  white->UpdateImageData();
  Korva::Material* material = GetGUIBlendMaterial();
  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  GUIClipState& clip = GetGUIClipState();
  for (auto _ : state) {
    clip.Begin(repaint, repaint.type);
    if (clipped) {
      clip.Push(repaint, repaint.type, Rectf(10, 20, 200, 300), Vector2f(0, 0), Vector2f(0, 0),
                false);
      // This clip starts left of its parent's edge, so the two only partly overlap.
      clip.Push(repaint, repaint.type, Rectf(-5, 0, 150, 200), Vector2f(0, 0), Vector2f(0, 0),
                false);
    }
    // Lays the quads out 40 to a row, 5 apart across and 8 down, so the 16 x 12 quads overlap. The
    // last one, i = 999, lands at x = 195, y = 192, still inside the 320 x 480 screen.
    for (int i = 0; i < kQuads; ++i)
      DrawGUITexture(Rectf(static_cast<float>(i % 40) * 5, static_cast<float>(i / 40) * 8, 16, 12),
                     white, ColorRGBA32(255, 255, 255, 128), material);
    // Closes the pass with the pushed clips still open; no pops come before it.
    clip.EndThroughException();
    GetGfxDevice().FinishRendering();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
  // The order matters: GPU resources go while the device still exists, and the device goes before
  // the context its GL calls need.
  DestroyObjectNow(white);
  CleanupGUIDrawing();
  DestroyParsedBuiltinShaders();
  ResetFixedFunctionProgramCachesGLES20();
  CleanupBuiltinTextures();
  ShutdownGfxDevice();
  context.Destroy();
}

void BM_ClippedOurs(benchmark::State& s) { Run(s, true); }
void BM_ClippedScreen(benchmark::State& s) { Run(s, false); }

// Argument: the OpenGL ES version.
BENCHMARK(BM_ClippedOurs)
    ->Name("BM_GUIClippedQuads/ours")
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClippedScreen)
    ->Name("BM_GUIClippedQuads/screen_clip")
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
