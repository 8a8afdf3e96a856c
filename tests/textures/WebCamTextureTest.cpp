// The camera texture on the stand-in camera framework: the device list and its errors, the
// preset choice, frames copied on the capture queue and uploaded on the main thread (the first
// one only measured), pause/play on the same session, and stop/destroy while frames arrive.
#include <gtest/gtest.h>

#include <thread>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "image/TextureFormat.h"
#include "platform/linux/CaptureDevices.h"
#include "textures/WebCamTexture.h"

namespace {

class WebCamTextureTest : public TextureTest {
 protected:
  void SetUp() override {
    CaptureFramework& framework = GetCaptureFramework();
    framework = CaptureFramework();
    framework.freeRunning = false;
    framework.devices = {{"Back Camera", 1, {}}, {"Front Camera", 2, {}}};
  }
  void TearDown() override { GetCaptureFramework() = CaptureFramework(); }
  WebCamTexture* Make() {
    WebCamTexture* texture = NewObject<WebCamTexture>(kMemTexture);
    texture->Reset();
    return texture;
  }
};

}  // namespace

TEST_F(WebCamTextureTest, DevicesGetUniqueNamesAndMissingCamerasAreReported) {
  CaptureFramework& framework = GetCaptureFramework();
  framework.devices = {{"Cam", 1, {}}, {"Cam", 2, {}}, {"Cam", 1, {}}};
  const std::vector<WebCamTexture::CameraDevice> devices = WebCamTexture::GetDevices();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].name, "Cam");
  EXPECT_EQ(devices[1].name, "Cam 1");
  EXPECT_EQ(devices[2].name, "Cam 1 2");
  EXPECT_EQ(devices[1].flags, 1);
  EXPECT_EQ(devices[2].flags, 0);

  struct Case {
    bool classExists;
    bool hasDevices;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {false, true, "",
       "Video Capture is not available on this device. Make sure you are running iOS 4.0 or "
       "newer"},
      {true, false, "",
       "No available webcams are found. Either there is no webcam connected, or they are all in "
       "use by other applications (like Skype)."},
      {true, true, "Side Camera", "Cannot find webcam device Side Camera."},
  };
  for (const Case& c : cases) {
    framework.deviceClassExists = c.classExists;
    framework.devices.clear();
    if (c.hasDevices) framework.devices = {{"Back Camera", 1, {}}};
    LogCapture log;
    WebCamTexture* texture = Make();
    texture->SetDevice(c.name);
    texture->Play();
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    EXPECT_FALSE(texture->IsCaptureCreated());
    EXPECT_TRUE(texture->IsPlaying());  // playing, on the base's initial picture
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records().back().file,
              std::string("PlatformDependent/iPhonePlayer/VideoTexture"));
    DestroyObjectNow(texture);
  }
}

TEST_F(WebCamTextureTest, PresetIsTheClosestInWidthWithTiesKeepingTheEarlierOne) {
  struct Case {
    int width;
    std::vector<std::string> missing;
    std::string expected;
  };
  const Case cases[] = {
      {500, {}, kAVCaptureSessionPresetMedium},
      {560, {}, kAVCaptureSessionPresetMedium},
      {1000, {}, kAVCaptureSessionPreset1280x720},
      {0, {}, kAVCaptureSessionPresetLow},
      {1000, {kAVCaptureSessionPreset1280x720}, kAVCaptureSessionPreset640x480},
  };
  for (const Case& c : cases) {
    GetCaptureFramework().missingPresetSymbols = c.missing;
    MyAVController controller(0, c.width, 0, 30);
    EXPECT_EQ(controller.GetCaptureSession()->GetSessionPreset(), c.expected) << c.width;
  }
  // No preset accepted: the session keeps its default.
  GetCaptureFramework().devices[0].supportedPresets = {kAVCaptureSessionPresetHigh};
  MyAVController controller(0, 640, 0, 30);
  EXPECT_EQ(controller.GetCaptureSession()->GetSessionPreset(), kAVCaptureSessionPresetHigh);
}

TEST_F(WebCamTextureTest, FramesAreMeasuredFirstThenCopiedAndUploaded) {
  WebCamTexture* texture = Make();
  texture->SetRequestedWidth(200);  // Low: 192 x 144
  texture->SetRequestedFPS(15.5f);
  texture->Play();
  ASSERT_TRUE(texture->IsCaptureCreated());
  CaptureSession* session = texture->GetCapture()->GetCaptureSession();
  ASSERT_TRUE(session->IsRunning());
  EXPECT_EQ(texture->GetBufferTextureFormat(), kTexFormatBGRA32);

  ASSERT_TRUE(session->EmitFrames(1));
  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_EQ(texture->GetDataWidth(), 192);
  EXPECT_EQ(texture->GetDataHeight(), 144);
  ASSERT_NE(texture->GetImageBuffer(), nullptr);
  // The first frame was only measured: the buffer still holds the initial opaque black.
  EXPECT_EQ(texture->GetImageBuffer()[0], 0x000000FFu);

  ASSERT_TRUE(session->EmitFrames(1));
  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_TRUE(texture->IsUpdated());
  const int row = texture->GetBufferWidth();
  EXPECT_EQ(row, 193);
  for (int y : {0, 77, 143})
    for (int x : {0, 100, 191})
      EXPECT_EQ(texture->GetImageBuffer()[y * row + x], CapturePatternPixel(x, y, 1))
          << x << "," << y;
  // The padding column repeats the last texel of its row.
  EXPECT_EQ(texture->GetImageBuffer()[5 * row + 192], CapturePatternPixel(191, 5, 1));

  // No new frame: nothing is uploaded.
  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_FALSE(texture->IsUpdated());

  // Pause keeps the capture; play resumes the same session.
  texture->Pause();
  EXPECT_FALSE(session->IsRunning());
  EXPECT_FALSE(session->EmitFrames(1));
  texture->Play();
  EXPECT_EQ(texture->GetCapture()->GetCaptureSession(), session);
  EXPECT_TRUE(session->IsRunning());

  texture->Stop();
  EXPECT_FALSE(texture->IsCaptureCreated());
  EXPECT_EQ(texture->GetImageBuffer(), nullptr);
  EXPECT_FALSE(texture->IsPlaying());
  DestroyObjectNow(texture);
}

// Frames arrive at full speed while the main thread uploads, stops and destroys: the buffer
// lock keeps the copy off freed memory (run under ASan/TSan).
TEST_F(WebCamTextureTest, StopAndDestroyWhileTheCameraDelivers) {
  GetCaptureFramework().freeRunning = true;
  for (int round = 0; round < 3; ++round) {
    WebCamTexture* texture = Make();
    texture->SetRequestedFPS(1000.0f);
    texture->Play();
    CaptureSession* session = texture->GetCapture()->GetCaptureSession();
    while (session->GetFramesDelivered() < 3) {
      BaseVideoTexture::UpdateVideoTextures();
      std::this_thread::yield();
    }
    for (int i = 0; i < 20; ++i) BaseVideoTexture::UpdateVideoTextures();
    if (round == 1) texture->Stop();
    DestroyObjectNow(texture);
  }
}
