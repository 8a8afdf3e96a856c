// A button of a style (a nine-patch background and a short text) drawn through the style, warm
// text cache, against what it comes down to issued directly: the nine-patch DrawGUITexture and
// one draw of the cached text mesh, on the ES 2.0 device; 100 buttons an iteration, each
// iteration ending with a finish so the device's work counts.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "imgui/GUIClip.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/InputEvent.h"
#include "imgui/TextMeshGenerator2.h"
#include "input/InputClasses.h"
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

constexpr int kWidth = 320, kHeight = 480, kButtons = 100;

// Setup and teardown are the same for both variants, so the difference between their figures comes
// from the branch inside the button loop.
void Run(benchmark::State& state, bool throughStyle) {
  StartObjectModelForTests([] {
    RegisterTexturesClasses();
    RegisterMeshClasses();
    RegisterShadersClasses();
    RegisterTextClasses();
    RegisterInputClasses();
  });
  EglHeadlessContext context;
  if (!context.Create(2, kWidth, kHeight)) {
    state.SkipWithError("no EGL context");
    return;
  }
  gGraphicsCaps.Reset();
  InitializeGfxDevice(2);
  InitializeBuiltinTextures();
  Shader::ReloadAllShaders();
  InitScreenManager();
  GetScreenManager().SetWidthHeight(kWidth, kHeight);
  Texture2D* picture = NewObject<Texture2D>();
  picture->Reset();
  picture->InitTexture(16, 16, kTexFormatRGBA32);
  // Sets all four channels to 200, alpha included, so the background is an even, slightly
  // translucent grey.
  std::memset(picture->GetRawImageData(), 200, 16 * 16 * 4);
  picture->UpdateImageData();

  GUIStyle style;
  style.states[GUIStyle::kNormal].background = picture;
  style.states[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
  // Borders of 6 leave a 4 pixel middle in the 16 pixel texture; in the 120 x 30 box the middle
  // stretches to 108 x 18. The borders passed to DrawGUITexture below must stay equal to these, or
  // the two variants draw different patches.
  style.border.left = style.border.right = style.border.top = style.border.bottom = 6;
  style.alignment = 0;
  const std::vector<uint16_t> text = {'F', 'i', 'r', 'e'};
  GUIContentView content;
  // The view is given a pointer and a length, so the vector must stay alive and unchanged while
  // content is in use.
  content.text = text.data();
  content.length = 4;
  GUIBorders borders;
  borders.left = borders.right = borders.top = borders.bottom = 6;
  // Fetched once before timing, so the direct variant pays for no look-up in its loop. The pointer
  // is used until the last iteration, so CleanupAll has to stay after the loop.
  TextMeshGenerator2* entry = TextMeshGenerator2::Get(text.data(), 4, nullptr, 0, 0, 16, 0, 0);
  const Rectf box(10, 10, 120, 30);

  InputEvent repaint;
  repaint.type = InputEvent::kRepaint;
  GUIClipState& clip = GetGUIClipState();
  for (auto _ : state) {
    clip.Begin(repaint, repaint.type);
    // Every button uses the same box, so position and covered area do not vary between draws.
    for (int i = 0; i < kButtons; ++i) {
      if (throughStyle) {
        style.Draw(box, content, false, false, false, false);
      } else {
        // The background goes first so that the text lands on top of it.
        DrawGUITexture(box, picture, borders, ColorRGBA32(255, 255, 255, 255),
                       GetGUIBlendMaterial());
        DrawGUIText(*entry, box.x, box.y, ColorRGBAf(1, 1, 1, 1));
      }
    }
    clip.EndThroughException();
    GetGfxDevice().FinishRendering();
  }
  // One item is a whole button, background and text together, in both variants.
  state.SetItemsProcessed(state.iterations() * kButtons);
  // Cached text and the picture are released once nothing draws with them, and before the device
  // shuts down; the context goes last because the device depends on it.
  TextMeshGenerator2::CleanupAll();
  DestroyObjectNow(picture);
  CleanupGUIDrawing();
  DestroyParsedBuiltinShaders();
  ResetFixedFunctionProgramCachesGLES20();
  CleanupBuiltinTextures();
  ShutdownGfxDevice();
  context.Destroy();
}

void BM_StyleDrawOurs(benchmark::State& s) { Run(s, true); }
void BM_StyleDrawDirect(benchmark::State& s) { Run(s, false); }

BENCHMARK(BM_StyleDrawOurs)->Name("BM_GUIStyleDraw/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StyleDrawDirect)
    ->Name("BM_GUIStyleDraw/texture_and_text_mesh")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
