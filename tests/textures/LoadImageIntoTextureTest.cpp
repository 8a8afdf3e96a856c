/*
 * Loads encoded and junk bytes into one texture and checks what the texture becomes. Bytes that
 * cannot be decoded, and pictures beyond the device's size limit, end as an 8 x 8 question mark,
 * and the load still returns true. The fixture fixes the size limit at 4096 and restores the old
 * one afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"

namespace {

class LoadImageTest : public TextureTest {
 protected:
  void SetUp() override {
    texture = NewObject<Texture2D>(kMemTexture);
    texture->Reset();
    savedMaxSize = gGraphicsCaps.maxTextureSize;
    gGraphicsCaps.maxTextureSize = 4096;
  }
  void TearDown() override {
    DestroyObjectNow(texture);
    gGraphicsCaps.maxTextureSize = savedMaxSize;
  }
  // Encodes a picture whose bytes count up and wrap at 256, so the tests need no image files.
  std::vector<uint8_t> Png(int width, int height) {
    Image image(width, height, kTexFormatRGBA32);
    for (int i = 0; i < width * height * 4; ++i) image.GetImageData()[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeImageToPNG(image, &bytes));
    return bytes;
  }
  Texture2D* texture = nullptr;
  int savedMaxSize = 0;
};

}  // namespace

TEST_F(LoadImageTest, UndecodableBytesGiveTheUploadedPlaceholder) {
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (size_t size : {size_t{0}, sizeof(junk)}) {
    // Cleared in each round, so the single upload expected below belongs to this load.
    device.uploads.clear();
    EXPECT_TRUE(LoadImageIntoTexture(*texture, size ? junk : nullptr, size, false, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_FALSE(texture->HasMipMap());
    // 8 x 8 texels of three bytes.
    ASSERT_EQ(texture->GetCompleteImageSize(), 192);
    EXPECT_EQ(std::memcmp(texture->GetRawImageData(), kQuestionMarkPlaceholder, 192), 0);
    ASSERT_EQ(device.uploads.size(), 1u);
  }
  // The bottom row holds the dot of the question mark, the top row its arch.
  const uint8_t* bottom = kQuestionMarkPlaceholder;
  // Rows are stored bottom first, 24 bytes each, so the top row starts at byte 168. The index
  // picks a texel's green byte: 0 on the mark, 255 beside it.
  EXPECT_EQ(bottom[3 * 3 + 1], 0);
  EXPECT_EQ(bottom[0 * 3 + 1], 255);
  const uint8_t* top = kQuestionMarkPlaceholder + 7 * 24;
  EXPECT_EQ(top[2 * 3 + 1], 0);
  EXPECT_EQ(top[1 * 3 + 1], 255);
}

TEST_F(LoadImageTest, PNGResizesTheTextureAndKeepsItsMipMapSetting) {
  // Starts with mipmaps and another size: the load must replace the size and keep the mipmaps,
  // whereas the placeholder has none.
  ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, Texture2D::kInitMipMap));
  const std::vector<uint8_t> png = Png(100, 50);
  EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, true));
  EXPECT_EQ(texture->GetDataWidth(), 100);
  EXPECT_EQ(texture->GetDataHeight(), 50);
  EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
  EXPECT_TRUE(texture->HasMipMap());
  // Marked non-readable: the pixels are gone after the upload.
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(LoadImageTest, PicturesTooLargeForTheDeviceAreRefusedBeforeAllocation) {
  // One texel over the limit in width, though the picture itself is tiny.
  const std::vector<uint8_t> wide = Png(4097, 1);
  LogCapture log;
  // The decoder alone reports the refusal as false and leaves the texture without pixels; the full
  // load below covers it with the placeholder and returns true.
  EXPECT_FALSE(DecodePNGIntoTexture(*texture, wide.data(), wide.size()));
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  EXPECT_TRUE(log.Contains("is too large to be loaded into a texture", true));
  EXPECT_TRUE(LoadImageIntoTexture(*texture, wide.data(), wide.size(), false, false));
  EXPECT_EQ(texture->GetDataWidth(), 8);  // the placeholder
}
