/*
 * Tests the lightmap table with its limit of 254 entries, and the video texture's buffer, padding
 * and frame updates. A synthetic video draws a known ramp on each update, so texels can be
 * predicted in the buffer and in an extracted image. Objects made by a test are listed in the
 * fixture and destroyed at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "image/Image.h"
#include "textures/BaseVideoTexture.h"
#include "textures/LightmapSettings.h"

namespace {

class LightmapAndVideoTest : public TextureTest {
 protected:
  void TearDown() override {
    for (Object* object : made) DestroyObjectNow(object);
  }
  Texture2D* MakeTexture() {
    Texture2D* t = NewObject<Texture2D>(kMemTexture);
    t->Reset();
    made.push_back(t);
    return t;
  }
  std::vector<Object*> made;
};

// A camera stand-in: writes a grey ramp into the buffer each frame.
class SyntheticVideo : public BaseVideoTexture {
 public:
  SyntheticVideo() : BaseVideoTexture(kMemTexture, kCreateObjectLocked) {}
  // Fills the picture area only, stepping by the buffer width, which can be one texel larger. The
  // extra column and row are left for the base class to fill.
  void Update() override {
    ++frames;
    for (int y = 0; y < GetDataHeight(); ++y)
      for (int x = 0; x < GetDataWidth(); ++x)
        GetImageBuffer()[y * GetBufferWidth() + x] = 0xFF | (static_cast<uint32_t>(x) << 8);
    UploadTextureData();
  }
  int frames = 0;
};

}  // namespace

TEST_F(LightmapAndVideoTest, LightmapTableAndTheAppendLimit) {
  LightmapSettings* settings = NewObject<LightmapSettings>(kMemBaseObject);
  made.push_back(settings);
  EXPECT_EQ(settings->GetLightmapsMode(), 1);
  settings->AwakeFromLoad(kAwakeFromLoad);
  // The table is still empty; an index past its end gives texture ID 0 instead of failing.
  EXPECT_EQ(settings->GetLightmapTextureIDs(0).ids[0], 0);

  Texture2D* direct = MakeTexture();
  Texture2D* indirect = MakeTexture();
  LightmapData both{direct, indirect, {}};
  LightmapData onlyDirect{direct, {}, {}};
  settings->SetLightmaps({both, onlyDirect});
  EXPECT_EQ(settings->GetLightmapTextureIDs(0).ids[1], indirect->GetTextureID());
  const LightmapSettings::TextureIDs second = settings->GetLightmapTextureIDs(1);
  EXPECT_EQ(second.ids[0], direct->GetTextureID());
  EXPECT_EQ(second.ids[1], 0);
  EXPECT_EQ(second.ids[2], 0);
  EXPECT_EQ(settings->GetLightmapTextureIDs(2).ids[0], 0);

  // 10 more on top of 250: only 4 fit.
  settings->SetLightmaps(std::vector<LightmapData>(250, onlyDirect));
  std::vector<LightmapData> extra(10, onlyDirect);
  // Only this entry has an indirect map, so finding one at index 250 proves that appending starts
  // right after the old entries and takes the new ones from the front.
  extra[0] = both;
  LogCapture log;
  settings->AppendLightmaps(extra);
  EXPECT_TRUE(log.Contains(
      "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only "
      "4 "
      "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."));
  EXPECT_EQ(settings->GetLightmaps().size(), 254u);
  EXPECT_EQ(settings->GetLightmapTextureIDs(250).ids[1], indirect->GetTextureID());
}

TEST_F(LightmapAndVideoTest, VideoBufferSizesEdgesAndFrames) {
  SyntheticVideo* video = new SyntheticVideo();
  // The object comes from plain new, so it gets its instance ID by hand.
  Object::AllocateAndAssignInstanceID(video);
  made.push_back(video);
  video->InitVideoMemory(640, 480);
  // The device texture takes the next powers of two, 1024 x 512. The buffer has one extra column
  // and row for the repeated edge, and the scales are 640/1024 and 480/512.
  EXPECT_EQ(video->GetPaddedWidth(), 1024);
  EXPECT_EQ(video->GetPaddedHeight(), 512);
  EXPECT_EQ(video->GetBufferWidth(), 641);
  EXPECT_EQ(video->GetBufferHeight(), 481);
  EXPECT_FLOAT_EQ(video->GetUVScaleX(), 0.625f);
  EXPECT_FLOAT_EQ(video->GetUVScaleY(), 0.9375f);
  // Opaque black over the whole device texture before the first frame.
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].width, 1024);
  EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
  EXPECT_EQ(device.uploads[0].bytes[0], 0xFF);
  EXPECT_EQ(device.uploads[0].bytes[1], 0);

  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_EQ(video->frames, 0);  // stopped
  video->Play();
  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_EQ(video->frames, 1);
  EXPECT_TRUE(video->IsUpdated());
  // The extra column and row repeat the picture's last column and row.
  const uint32_t* buffer = video->GetImageBuffer();
  // Row 10 with a stride of 641: column 640 is the extra one, 639 the picture's last.
  EXPECT_EQ(buffer[10 * 641 + 640], buffer[10 * 641 + 639]);
  EXPECT_EQ(buffer[480 * 641 + 5], buffer[479 * 641 + 5]);
  video->Stop();
  BaseVideoTexture::UpdateVideoTextures();
  EXPECT_FALSE(video->IsUpdated());
  EXPECT_EQ(video->frames, 1);

  Image picture(640, 480, kTexFormatRGBA32);
  EXPECT_TRUE(video->ExtractImage(&picture));
  EXPECT_EQ(picture.GetRowPtr(3)[4 * 7 + 1], 0);  // green of ARGB 0xFF,(x) -> red is x
  EXPECT_EQ(picture.GetRowPtr(3)[4 * 7 + 0], 7);

  // 512 is already a power of two, so there is no padding, no extra column and a scale of 1.
  video->InitVideoMemory(512, 512);
  EXPECT_EQ(video->GetBufferWidth(), 512);
  EXPECT_FLOAT_EQ(video->GetUVScaleX(), 1.0f);
  LogCapture log;
  // At four bytes a texel this needs about 6.4 billion bytes, beyond 32 bits. The earlier buffer
  // is gone afterwards, and an upload must cope with null.
  video->InitVideoMemory(40000, 40000);
  EXPECT_TRUE(log.Contains("integer overflow in multiplication"));
  EXPECT_EQ(video->GetImageBuffer(), nullptr);
  video->UploadTextureData();  // nothing, no crash
}
