// The Texture and Texture2D API as scripts call it: creation and its refusals, the sampling
// settings and texel size, pixel reads and writes in the formats the image code writes, sizes
// that overflow, mip levels, Apply and the readability it can take away.
#include <cstring>

#include "FakeGfxDevice.h"
#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "image/TextureFormat.h"
#include "script/ScriptBindings.h"
#include "textures/Texture2D.h"

namespace {

class TextureApiTest : public ScriptEngineTest {
 protected:
  Texture2D* Make(int width, int height, int format, bool mipmap) {
    MonoBoolean mip = mipmap ? 1 : 0;
    MonoObject* texture = CallStatic("TextureApi", "Make", {&width, &height, &format, &mip});
    return ScriptingObjectToNative<Texture2D>(texture);
  }
  std::string Api(const char* method, Texture2D* texture) {
    return CallStaticText("TextureApi", method, {GetMonoWrapper(texture)});
  }
  FakeGfxDevice device;
};

TEST_F(TextureApiTest, RefusedParametersRaiseAndLeaveNoTextureBehind) {
  std::vector<SInt32> ids;
  const int before = Object::FindAllDerivedObjects(Texture2D::GetClassIDStatic(), &ids, false);
  LogCapture log;
  EXPECT_EQ(CallStaticText("TextureApi", "Invalid", {}),
            "Failed to create texture because of invalid parameters. | "
            "Failed to create texture because of invalid parameters.");
  EXPECT_TRUE(log.Contains("Texture has out of range widht / height"));
  EXPECT_TRUE(log.Contains("TextureFormat is invalid!"));
  EXPECT_EQ(Object::FindAllDerivedObjects(Texture2D::GetClassIDStatic(), &ids, false), before);
}

TEST_F(TextureApiTest, SamplingSettingsAndTexelSize) {
  Texture2D* texture = Make(64, 16, kTexFormatARGB32, true);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetStoredColorSpace(), 1);  // not linear
  EXPECT_EQ(Api("Sampling", texture), "64x16 0.015625 0.0625");
  EXPECT_EQ(texture->GetFilterMode(), 0);
  EXPECT_EQ(texture->GetAnisoLevel(), 3);
  EXPECT_EQ(texture->GetWrapMode(), 1);
}

// Channels are clamped, scaled to bytes with rounding; formats without a channel read it as
// its default (alpha 1 for RGB24, colour 1 for Alpha8).
TEST_F(TextureApiTest, PixelsRoundTripInTheWritableFormats) {
  const struct {
    int format;
    const char* expected;
  } cases[] = {
      {kTexFormatARGB32, "51,102,153,204 255,0,128,255 0,0,0,0"},
      {kTexFormatRGBA32, "51,102,153,204 255,0,128,255 0,0,0,0"},
      {kTexFormatRGB24, "51,102,153,255 255,0,128,255 0,0,0,255"},
      {kTexFormatAlpha8, "255,255,255,204 255,255,255,255 255,255,255,0"},
  };
  for (const auto& c : cases) {
    Texture2D* texture = Make(4, 4, c.format, false);
    EXPECT_EQ(Api("RoundTrip", texture), c.expected) << c.format;
  }
  LogCapture log;
  Api("RoundTrip", Make(4, 4, kTexFormatRGB565, false));
  EXPECT_TRUE(
      log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}

TEST_F(TextureApiTest, SetPixelWrapsUnderRepeatAndClampsOtherwise) {
  Texture2D* texture = Make(4, 4, kTexFormatARGB32, false);
  int repeat = 0, clamp = 1;
  EXPECT_EQ(CallStaticText("TextureApi", "Wrapped", {GetMonoWrapper(texture), &repeat}), "3,1");
  EXPECT_EQ(CallStaticText("TextureApi", "Wrapped", {GetMonoWrapper(texture), &clamp}), "0,3");
}

TEST_F(TextureApiTest, BlockSizesAndMipLevels) {
  Texture2D* texture = Make(256, 128, kTexFormatARGB32, true);
  LogCapture log;
  // Overflow gives null; a negative size an empty array and the image code's report; level 40
  // is sized with shift 31 and refused. A new texture's pixels are all zero.
  EXPECT_EQ(Api("Sizes", texture), "True 0 1 32768 8192 True");
  EXPECT_TRUE(log.Contains("Width and height must be positive"));
  EXPECT_TRUE(log.Contains("Invalid mip level"));
  // A block-compressed level smaller than a block comes back with the level's own pixels: the
  // 2 x 2 level of an 8 x 8 DXT1 texture holds one block whose first two rows read R B and B R.
  Texture2D* dxt = NewObject<Texture2D>();
  dxt->Reset();
  ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kInitMipMap));
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0x11, 0x00, 0x00};
  std::memcpy(dxt->GetRawImageData() + ComputeMipLevelOffset(8, 8, kTexFormatDXT1, 2), block, 8);
  int mip = 2;
  EXPECT_EQ(CallStaticText("TextureApi", "Pixels32", {GetMonoWrapper(dxt), &mip}), "RBBR");
}

TEST_F(TextureApiTest, ApplyRebuildsMipsAndCanEndReadability) {
  Texture2D* texture = Make(4, 4, kTexFormatARGB32, true);
  const std::string unreadable =
      "Texture '' is not readable, the texture memory can not be accessed from scripts. You can "
      "make the texture readable in the Texture Import Settings.";
  EXPECT_EQ(Api("MipsAndReadability", texture),
            "0,0,255,255 255,0,0,255 | " + unreadable + " | " + unreadable + " | " + unreadable);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_EQ(texture->GetRawImageData(), nullptr);  // freed by the upload
  ASSERT_FALSE(device.uploads.empty());
  EXPECT_EQ(device.uploads.back().mipCount, 3);
}

TEST_F(TextureApiTest, DestroyedTexturesRaiseBeforeTheReadabilityCheck) {
  Texture2D* texture = Make(4, 4, kTexFormatARGB32, false);
  texture->SetIsReadable(false);
  MonoObject* wrapper = GetMonoWrapper(texture);
  Destroy(texture);
  EXPECT_EQ(CallStaticText("TextureApi", "Destroyed", {wrapper}), "NullReferenceException");
}

}  // namespace
