// The player-services overlay in the frame, on Mesa's llvmpipe at the phone's 640 × 960: a
// frame is the game's picture (a full-screen opaque texture drawn through the engine's device,
// the cost a rendered frame's fill has at least), one main-loop turn on the virtual clock
// (1/60 s) and the overlay drawn over it. The pull tab at the bottom edge from the test theme,
// in its banner state, in two cases: idle (nothing changes, nothing is rasterised again) and
// moving between its states every 40 frames. Against the same frames without the SDK. The
// device's work is waited for at the end of each frame, so the wall time is the measure (the CPU
// time is the main thread's alone; llvmpipe draws on threads of its own).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ObjectModelTestSetup.h"
#include "SdkBenchHome.h"
#include "baseclasses/Object.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "guilayer/GUITexture.h"
#include "image/TextureFormat.h"
#include "math/Matrix4x4f.h"
#include "platform/PlatformServices.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "platform/linux/URLConnection.h"
#include "platform/linux/WallClock.h"
#include "player/shell/InterfaceOverlay.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQPullTabViewController.h"
#include "shaders/Shader.h"
#include "shaders/ShadersClasses.h"
#include "textures/Texture2D.h"
#include "textures/TexturesClasses.h"
#include "viewkit/Animations.h"
#include "viewkit/Window.h"

namespace {

constexpr int kWidth = 640, kHeight = 960;
constexpr uint64_t kFrameNanoseconds = 16666667;

void ReplaceClasses() {
  RegisterTexturesClasses();
  RegisterShadersClasses();
}

// The device, the game's picture and the SDK's home, once for the binary.
struct Device {
  Device() {
    StartObjectModelForTests(&ReplaceClasses);
    if (!context.Create(2, kWidth, kHeight)) return;
    gGraphicsCaps.Reset();
    if (!InitializeGfxDevice(2)) return;
    Shader::ReloadAllShaders();
    game = NewObject<Texture2D>();
    game->Reset();
    game->InitTexture(kWidth, kHeight, kTexFormatRGBA32);
    uint8_t* pixels = game->GetRawImageData();
    for (int i = 0; i < kWidth * kHeight; ++i) {
      pixels[i * 4 + 0] = static_cast<uint8_t>(i % 251);
      pixels[i * 4 + 1] = static_cast<uint8_t>((i / kWidth) % 241);
      pixels[i * 4 + 2] = 90;
      pixels[i * 4 + 3] = 255;
    }
    game->UpdateImageData();
    char pattern[] = "/var/tmp/korva-bench-overlay-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    home = pattern;
    setenv("KORVA_HOME", pattern, 1);
    std::string error;
    GetDevice().profile.LoadFromFile(
        std::string(KORVA_SOURCE_DIR) + "/tests/sdk/playerservices/profiles/phone.profile", &error);
    ok = true;
  }
  ~Device() {
    if (!home.empty()) std::filesystem::remove_all(home);
  }
  EglHeadlessContext context;
  Texture2D* game = nullptr;
  std::string home;
  bool ok = false;
};

Device& GetBenchDevice() {
  static Device device;
  return device;
}

// The game's frame: its picture over the whole screen.
void DrawGameFrame(Device& device) {
  GfxDevice& gfx = GetGfxDevice();
  const float black[4] = {0, 0, 0, 1};
  gfx.SetViewport(0, 0, kWidth, kHeight);
  gfx.Clear(kGfxClearAll, black, 1, 0);
  Matrix4x4f projection;
  projection.SetOrtho(0, kWidth, kHeight, 0, -1, 100);
  gfx.SetProjectionMatrix(projection);
  gfx.SetViewMatrix(Matrix4x4f::kIdentity);
  gfx.SetWorldMatrix(Matrix4x4f::kIdentity);
  DrawGUITexture(Rectf(0, 0, kWidth, kHeight), device.game, ColorRGBA32(128, 128, 128, 128));
}

// Waits for the device to finish the frame, as a present would.
void FinishFrame() {
  uint8_t pixel[4];
  GetGfxDevice().CaptureScreenshot(0, 0, 1, 1, pixel);
}

// The SDK with the pull tab open at the bottom edge, its page from the fetch cache.
struct PullTabScene {
  PullTabScene() {
    ZQPrivateSession& session = StartOfflineOverlaySession(loop, overlay.GetWindow());
    // The news pacing's date has passed: the pull tab opens in the banner state.
    ZQDataStore::sharedInstance().setObject(
        "newstabactivationdate", PlatformValue::Date(WallClock::SecondsSince2001() - 60));
    Cache(GetIntegrationSettings().pageBaseUrl + "news.cuid?inTabbedView=1");
    session.activateLantrelPullTabOn("lantrelzorbane", 0, false);
    tab = session.pullTabController();
    for (int i = 0; i < 120; ++i) Turn();
  }
  ~PullTabScene() {
    overlay.Release();
    ResetPlayerServicesForTests();
    viewkit::Animations::ResetForTests();
    ZQSetMainRunLoop(nullptr);
  }
  static void Cache(const std::string& url) {
    std::string rows;
    for (const char* text : {"one", "two", "three"})
      rows += std::string(rows.empty() ? "" : ",") +
              R"({"type": "banner", "height": 60, "delay": 0.3, "text": ")" + text + R"("})";
    const std::string body =
        R"({"meta":{"type":"uidesc","timestamp":5},"data":{"groups":[{"items":[)" + rows + "]}]}}";
    PutPageIntoFetchCache(url, body);
  }
  void Turn() {
    TimeSource::Advance(kFrameNanoseconds);
    loop.RunOnce(0.0);
  }

  RunLoop loop;
  InterfaceOverlay overlay;
  ZQPullTabViewController* tab = nullptr;
};

void BM_FrameWithoutSdk(benchmark::State& state) {
  Device& device = GetBenchDevice();
  if (!device.ok) return state.SkipWithError("no device");
  RunLoop loop;
  TimeSource::UseVirtualClock(true);
  for (auto _ : state) {
    DrawGameFrame(device);
    TimeSource::Advance(kFrameNanoseconds);
    loop.RunOnce(0.0);
    FinishFrame();
  }
}

// 0 idle, 1 moving between its states every 40 frames.
void BM_FrameWithPullTab(benchmark::State& state) {
  Device& device = GetBenchDevice();
  if (!device.ok) return state.SkipWithError("no device");
  const int mode = static_cast<int>(state.range(0));
  PullTabScene scene;
  if (scene.tab == nullptr) return state.SkipWithError("no pull tab");
  const uint64_t before = scene.overlay.GetRedrawCount();
  int frame = 0;
  for (auto _ : state) {
    if (mode == 1 && frame % 40 == 0) scene.tab->changeState();
    ++frame;
    DrawGameFrame(device);
    scene.Turn();
    scene.overlay.Render(kWidth, kHeight, 2.0f);
    FinishFrame();
  }
  state.counters["redraws_per_frame"] =
      static_cast<double>(scene.overlay.GetRedrawCount() - before) / std::max(frame, 1);
  state.counters["state"] = scene.tab->_state;
}

}  // namespace

BENCHMARK(BM_FrameWithoutSdk)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);
BENCHMARK(BM_FrameWithPullTab)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(3);
BENCHMARK_MAIN();
