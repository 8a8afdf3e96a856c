// The player-services interface drawn over the frame through the engine's device on a
// surfaceless EGL context: the phone's full-screen bar and the tablet's bar with its popover,
// opened through the session as its operations do, read back from the device and kept as PNG
// snapshots (their size read back by ImageMagick, compared with the goldens); the overlay draws
// nothing while the window shows no view, rasterises again only when a view changed, and takes only
// the touches that begin on its views.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SdkBenchHome.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "input/TouchTracker.h"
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
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQGlobalNavController.h"
#include "playerservices/ui/ZQPadTabController.h"
#include "shaderlab/gles20/GpuProgramsGLES20.h"
#include "shaders/Shader.h"
#include "viewkit/Animations.h"
#include "viewkit/Bitmap.h"
#include "viewkit/View.h"
#include "viewkit/Window.h"

namespace {

constexpr float kBackground[4] = {0.1f, 0.3f, 0.2f, 1.0f};  // the "game" under the overlay

int Shell(const std::string& command) { return std::system(command.c_str()); }

class InterfaceOverlayTest : public testing::Test {
 protected:
  void Begin(const char* profile, int width, int height) {
    std::string error;
    ASSERT_TRUE(GetDevice().profile.LoadFromFile(
        std::string(KORVA_SOURCE_DIR) + "/tests/sdk/playerservices/profiles/" + profile, &error))
        << error;
    m_Width = width;
    m_Height = height;
    ASSERT_TRUE(context.Create(2, width, height)) << context.GetError();
    gGraphicsCaps.Reset();
    ASSERT_TRUE(InitializeGfxDevice(2));
    Shader::ReloadAllShaders();

    char pattern[] = "/tmp/korva-overlay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Home = pattern;
    setenv("KORVA_HOME", pattern, 1);
    // No network: the full mode, pages from the cache.
    StartOfflineOverlaySession(loop, overlay.GetWindow());
  }

  void TearDown() override {
    if (ZQPrivateSession* session = ZQPrivateSession::liveInstance()) {
      session->deactivateLantrelUI();
      Advance(0.5);
    }
    overlay.Release();
    ResetPlayerServicesForTests();
    viewkit::Animations::ResetForTests();
    ZQSetMainRunLoop(nullptr);
    GetDevice().profile = DeviceProfile();
    if (!m_Home.empty()) std::filesystem::remove_all(m_Home);
    ResetFixedFunctionProgramCachesGLES20();
    ShutdownGfxDevice();
    context.Destroy();
  }

  void Advance(double seconds) {
    for (int step = 0; step < 4; ++step) {
      TimeSource::Advance(static_cast<uint64_t>(std::llround(seconds * 1e9 / 4)));
      loop.RunOnce(0.0);
    }
  }

  // A page of a few rows put into the fetch cache as a fetch would.
  static void Cache(const std::string& path, const std::string& title) {
    const std::string url = GetIntegrationSettings().pageBaseUrl + path;
    const std::string body =
        R"({"meta":{"type":"uidesc","timestamp":5},"data":{"title":")" + title +
        R"(","groups":[{"items":[{"type":"page_row","text":"first row"},)"
        R"({"type":"page_row","text":"second row"},{"type":"page_row","text":"third row"}]}]}})";
    PutPageIntoFetchCache(url, body);
  }

  // The frame: the game's colour, then the overlay; read back top row first.
  std::shared_ptr<viewkit::Bitmap> Frame(float scale) {
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, m_Width, m_Height);
    device.Clear(kGfxClearAll, kBackground, 1, 0);
    overlay.Render(m_Width, m_Height, scale);
    std::vector<uint8_t> rgba(static_cast<size_t>(m_Width) * m_Height * 4);
    device.CaptureScreenshot(0, 0, m_Width, m_Height, rgba.data());
    auto picture = std::make_shared<viewkit::Bitmap>(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y)
      for (int x = 0; x < m_Width; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(m_Height - 1 - y) * m_Width + x) * 4];
        picture->Pixels()[y * m_Width + x] =
            0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      }
    return picture;
  }

  // Writes the snapshot and compares it with its golden (KORVA_UPDATE_GOLDENS=1 rewrites it);
  // ImageMagick reads its size back.
  void Snapshot(const viewkit::Bitmap& picture, const std::string& name) {
    const std::string folder = std::string(KORVA_BINARY_DIR) + "/snapshots";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".png";
    std::vector<uint8_t> png;
    ASSERT_TRUE(picture.EncodePNG(&png));
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
    const std::string size = folder + "/" + name + ".size";
    ASSERT_EQ(Shell("identify -format '%wx%h' '" + path + "' > '" + size + "'"), 0);
    char text[32] = {};
    FILE* read = std::fopen(size.c_str(), "r");
    ASSERT_NE(read, nullptr);
    ASSERT_NE(std::fgets(text, sizeof text, read), nullptr);
    std::fclose(read);
    EXPECT_EQ(std::string(text), std::to_string(m_Width) + "x" + std::to_string(m_Height));
    const std::string golden =
        std::string(KORVA_SOURCE_DIR) + "/tests/player/golden/" + name + ".png";
    if (const char* update = std::getenv("KORVA_UPDATE_GOLDENS"); update && *update == '1') {
      std::filesystem::copy_file(path, golden, std::filesystem::copy_options::overwrite_existing);
      return;
    }
    // At most 0.5 % of the pixels more than 10 % apart in a channel (text antialiasing across
    // library versions).
    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::shared_ptr<viewkit::Bitmap> expected = viewkit::Bitmap::Decode(bytes);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(expected->PixelWidth(), m_Width);
    ASSERT_EQ(expected->PixelHeight(), m_Height);
    int differing = 0;
    for (int y = 0; y < m_Height; ++y)
      for (int x = 0; x < m_Width; ++x) {
        const uint32_t a = picture.PixelARGB(x, y), b = expected->PixelARGB(x, y);
        for (int shift = 0; shift < 24; shift += 8)
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 26) {
            ++differing;
            break;
          }
      }
    EXPECT_LE(differing, m_Width * m_Height / 200) << path << " against " << golden;
  }

  static bool IsBackground(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - 26) <= 2 && std::abs(g - 77) <= 2 && std::abs(b - 51) <= 2;
  }
  // The game's colour, dimmed or not: green before all (the test theme draws none).
  static bool IsGame(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return g > r + 5 && g > b + 5;
  }
  // Pixels of the rectangle that the interface covers.
  static int Covered(const viewkit::Bitmap& picture, int x0, int y0, int x1, int y1) {
    int covered = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        covered += !IsGame(picture.Pixels()[y * picture.PixelWidth() + x]);
    return covered;
  }

  EglHeadlessContext context;
  RunLoop loop;
  InterfaceOverlay overlay;
  std::string m_Home;
  int m_Width = 0, m_Height = 0;
};

}  // namespace

TEST_F(InterfaceOverlayTest, PhoneBarAndPageOverTheGame) {
  Begin("phone.profile", 640, 960);
  // Nothing open: nothing drawn, the game's frame as it is.
  std::shared_ptr<viewkit::Bitmap> empty = Frame(2);
  EXPECT_TRUE(IsBackground(empty->Pixels()[0]));
  EXPECT_EQ(Covered(*empty, 0, 0, 640, 960), 0);
  EXPECT_EQ(overlay.GetRedrawCount(), 0u);

  Cache("home.cuid", "Home");
  ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId("hometab", std::nullopt, false);
  ASSERT_NE(dynamic_cast<ZQGlobalNavController*>(
                ZQPrivateSession::sharedInstance()->rootViewController()),
            nullptr);
  Advance(1.0);
  std::shared_ptr<viewkit::Bitmap> shown = Frame(2);
  const uint64_t redraws = overlay.GetRedrawCount();
  EXPECT_EQ(redraws, 1u);
  // The interface covers the phone's screen: the page's rows at the top, the tab bar along the
  // bottom (45 points), the page area's background between.
  EXPECT_GT(Covered(*shown, 0, 0, 640, 960), 640 * 960 * 99 / 100);
  EXPECT_EQ(Covered(*shown, 0, 870, 640, 960), 640 * 90) << "the tab bar";
  Snapshot(*shown, "phone_full_screen");

  // Nothing changed: the same picture without rasterising again.
  std::shared_ptr<viewkit::Bitmap> again = Frame(2);
  EXPECT_EQ(overlay.GetRedrawCount(), redraws);
  EXPECT_EQ(std::memcmp(again->Pixels(), shown->Pixels(), 640 * 960 * 4), 0);
}

TEST_F(InterfaceOverlayTest, TabletBarAndPopoverOverTheGameTakeOnlyTheirTouches) {
  Begin("tablet.profile", 768, 1024);
  Cache("profile.cuid", "Profile");
  Cache("splash.cuid", "Splash");
  ZQPrivateSession::sharedInstance()->activateLantrelUIOnTabId("profiletab", std::nullopt, false);
  auto* pad =
      dynamic_cast<ZQPadTabController*>(ZQPrivateSession::sharedInstance()->rootViewController());
  ASSERT_NE(pad, nullptr);
  Advance(1.0);
  ASSERT_EQ(pad->popoverStack().size(), 1u);
  std::shared_ptr<viewkit::Bitmap> shown = Frame(1);
  // The bar at the left edge (100 x 400), the 320-point popover beside it as high as its page
  // (three 60-point rows), the dimmed game elsewhere.
  EXPECT_EQ(Covered(*shown, 0, 0, 95, 400), 95 * 400) << "the bar";
  EXPECT_EQ(Covered(*shown, 100, 0, 415, 180), 315 * 180) << "the popover";
  EXPECT_EQ(Covered(*shown, 420, 0, 768, 1024), 0) << "beside the popover";
  EXPECT_EQ(Covered(*shown, 100, 185, 768, 1024), 0) << "below the popover";
  const uint32_t corner = shown->Pixels()[1000 * 768 + 740];
  EXPECT_FALSE(IsBackground(corner)) << "the game dimmed under the open popover";
  EXPECT_LT((corner >> 8) & 0xFF, 77);
  Snapshot(*shown, "tablet_popover");

  // With the popover open the interface covers the screen: a touch anywhere is its own, and a
  // tap outside the bar and popover closes the popover. The bar alone leaves the game its
  // touches elsewhere.
  PlatformTouch touch;
  touch.location = Vector2f(600, 900);
  std::vector<const PlatformTouch*> changed{&touch}, all{&touch};
  overlay.FilterTouches(&changed, &all);
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(all.empty());
  touch.phase = 3;
  changed = all = {&touch};
  overlay.FilterTouches(&changed, &all);
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(pad->popoverStack().empty());
  Frame(1);
  touch.phase = 0;
  changed = all = {&touch};
  overlay.FilterTouches(&changed, &all);
  EXPECT_EQ(changed.size(), 1u) << "the game's touch";
  EXPECT_EQ(all.size(), 1u);
  PlatformTouch onBar;
  onBar.location = Vector2f(40, 60);
  changed = {&onBar};
  all = {&touch, &onBar};
  overlay.FilterTouches(&changed, &all);
  EXPECT_TRUE(changed.empty()) << "the bar's touch";
  EXPECT_EQ(all, std::vector<const PlatformTouch*>{&touch});
}
