/*
 * Puts Texture2D, Cubemap and Texture3D through initialisation, pixel access, serialization and
 * upload, and checks what reaches the fake device that the base fixture holds. Textures come from
 * the fixture's factory, which remembers them for destruction at the end of the test. The two
 * stream helpers turn a texture into bytes and load bytes into another one, so a test can alter
 * stored fields in between. Cube map support is a global capability flag that tests switch on
 * around an upload, because the upload path consults it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "geometry/TextureAtlas.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"
#include "serialize/TransferFunctions.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/Texture3D.h"

namespace {

// Owns the textures a test makes. TearDown also runs after a failed ASSERT has left the test
// early, and it runs before the base's fake device is destroyed, so textures are still destroyed
// while that device exists.
class Texture2DTest : public TextureTest {
 protected:
  template <class T = Texture2D>
  T* Make() {
    T* texture = NewObject<T>(kMemTexture);
    texture->Reset();
    made.push_back(texture);
    return texture;
  }
  void TearDown() override {
    for (Object* object : made) DestroyObjectNow(object);
  }
  std::vector<Object*> made;
};

// Serializes through VirtualTransfer into memory blocks, then copies those blocks into one flat
// vector. Writing is completed before the file length is asked for, and the reader works on the
// writer's own blocks, so the writer has to stay alive until DirectRead is done.
std::vector<UInt8> Write(Texture2D& texture) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer;
  transfer.GetCachedWriter().InitWrite(writer);
  texture.VirtualTransfer(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  std::vector<UInt8> bytes(writer.GetFileLength());
  MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  reader.DirectRead(bytes.data(), 0, bytes.size());
  return bytes;
}

// Loads a texture from flat bytes by presenting them as a single cache block. The vector is taken
// by value because it is enlarged: 100 bytes of data become a block of 4196 with a stated length
// of 100, so the data never reaches a second block. The block pointer is taken after the resize,
// which may move the storage.
void Read(std::vector<UInt8> bytes, Texture2D& texture) {
  const size_t length = bytes.size();
  bytes.resize(length + 4096);
  UInt8* block = bytes.data();
  MemoryCacherReadBlocks blocks(&block, length, static_cast<int>(bytes.size()));
  BinaryReadTransfer transfer;
  transfer.GetCachedReader().Init(blocks, 0, length);
  texture.VirtualTransfer(transfer);
  transfer.GetCachedReader().End();
}

}  // namespace

TEST_F(Texture2DTest, InitTextureLimits) {
  LogCapture log;
  Texture2D* texture = Make();
  // The width limit is inclusive: 10000 passes, and the loop below tries the first value above it
  // and a negative one.
  EXPECT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8));
  for (int width : {10001, -1}) {
    log.Clear();
    EXPECT_FALSE(texture->InitTexture(width, 4, kTexFormatAlpha8)) << width;
    EXPECT_TRUE(log.Contains("Texture has out of range widht / height"));
  }
  EXPECT_EQ(texture->GetDataWidth(), 10000);  // a refused call changes nothing
  log.Clear();
  EXPECT_FALSE(texture->InitTexture(4, 4, 25));
  EXPECT_TRUE(log.Contains("TextureFormat is invalid!"));
  // Two images of 10000 x 10000 float texels with mip maps exceed 32 bits: refused before any
  // allocation, without a message.
  log.Clear();
  // At 16 bytes a texel, one image has 1.6e9 bytes in level 0 and about 2.13e9 with its mip maps,
  // just under the signed 32-bit maximum of 2147483647. The image count of 2 is what takes the
  // total over it, so the count has to be part of the size check.
  EXPECT_FALSE(texture->InitTexture(10000, 10000, kTexFormatRGBAFloat, Texture2D::kInitMipMap, 2));
  EXPECT_TRUE(log.Records().empty());
  // Height 0 is accepted and uploads nothing.
  ASSERT_TRUE(texture->InitTexture(4, 0, kTexFormatRGBA32));
  texture->UploadTexture(false);
  EXPECT_TRUE(device.uploads.empty());
}

// A 100 x 60 picture is rounded up to 128 x 64 and uploaded twice: first stretched to fill that
// size, under the normal texture ID, then unstretched with its border repeated, under the unscaled
// ID.
TEST_F(Texture2DTest, NonPowerOfTwoUploadsScaledAndPaddedCopies) {
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGB24));
  UInt8* data = texture->GetRawImageData();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      // Each texel stores its own column and row, so a value read back from an upload tells which
      // source texel it came from.
      UInt8* t = data + (y * 100 + x) * 3;
      t[0] = static_cast<UInt8>(x);
      t[1] = static_cast<UInt8>(y);
      t[2] = 7;
    }
  texture->UploadTexture(false);
  ASSERT_EQ(device.uploads.size(), 2u);
  const FakeGfxDevice::Upload& scaled = device.uploads[0];
  const FakeGfxDevice::Upload& padded = device.uploads[1];
  EXPECT_EQ(scaled.textureID, texture->GetTextureID());
  EXPECT_EQ(padded.textureID, texture->GetUnscaledTextureID());
  EXPECT_NE(padded.textureID, scaled.textureID);
  for (const auto* u : {&scaled, &padded}) {
    EXPECT_EQ(u->width, 128);
    EXPECT_EQ(u->height, 64);
    EXPECT_EQ(u->format, kTexFormatRGB24);
    EXPECT_EQ(u->mipCount, 1);
  }
  // Uploaded rows are 128 texels long, not the source's 100, so the row stride differs from the
  // one used for filling.
  auto texel = [](const FakeGfxDevice::Upload& u, int x, int y) {
    return &u.bytes[static_cast<size_t>(y * 128 + x) * 3];
  };
  EXPECT_EQ(texel(padded, 99, 59)[0], 99);
  EXPECT_EQ(texel(padded, 127, 30)[0], 99);  // last column repeated
  EXPECT_EQ(texel(padded, 127, 30)[1], 30);
  EXPECT_EQ(texel(padded, 50, 63)[1], 59);  // last row repeated
  EXPECT_EQ(texel(padded, 50, 63)[0], 50);
  // The scaled copy stretches the picture: its right edge shows the last column.
  EXPECT_EQ(texel(scaled, 127, 0)[0], 99);
  // Column 64 of 128 corresponds to source column 64 * 100 / 128 = 50; the tolerance of 1 leaves
  // room for filtering between neighbours.
  EXPECT_NEAR(texel(scaled, 64, 0)[0], 50, 1);
  // The texel size follows the uploaded 128 x 64, not the 100 x 60 of the data.
  EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
  EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 64);
  EXPECT_TRUE(texture->IsUnscaledUploaded());
  // Both device textures get the settings.
  ASSERT_GE(device.params.size(), 2u);
  // Compared from the end of the list, since earlier calls may have recorded settings too. The
  // scaled texture gets its settings before the unscaled one.
  EXPECT_EQ(device.params[device.params.size() - 2].textureID, texture->GetTextureID());
  EXPECT_EQ(device.params.back().textureID, texture->GetUnscaledTextureID());
}

TEST_F(Texture2DTest, ReadableLifecycle) {
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kInitMipMap));
  // The second argument decides whether the pixel memory survives. With false the whole mip chain
  // stays accessible; with true, below, the data pointer becomes null, the size drops to 0 and the
  // texture is no longer readable.
  texture->Apply(true, false);
  EXPECT_NE(texture->GetRawImageData(), nullptr);
  EXPECT_EQ(texture->GetCompleteImageSize(), ComputeMipmapSize(256, 256, kTexFormatRGBA32));
  texture->Apply(true, true);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  EXPECT_EQ(texture->GetCompleteImageSize(), 0);
  // A device reset leaves a texture that was made unreadable by Apply alone.
  device.uploads.clear();
  texture->ReloadToDevice();
  EXPECT_TRUE(device.uploads.empty());
  LogCapture log;
  ColorRGBAf color;
  // Reading pixels after the memory is gone has to fail with a message, not touch the null data.
  EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, &color));
  EXPECT_TRUE(
      log.Contains("is not readable, the texture memory can not be accessed from scripts", true));
}

TEST_F(Texture2DTest, GetPixels32RaisesCompressedLevelsToTheDecodeBlock) {
  Texture2D* pvrtc = Make();
  ASSERT_TRUE(pvrtc->InitTexture(256, 256, kTexFormatPVRTC4_RGB, Texture2D::kInitMipMap));
  std::memset(pvrtc->GetRawImageData(), 0, static_cast<size_t>(pvrtc->GetCompleteImageSize()));
  // One colour more than the 64 that an 8 x 8 block needs; the last one keeps its marker value and
  // shows where writing stopped.
  std::vector<ColorRGBA32> colors(65, ColorRGBA32(1, 2, 3, 4));
  // Level 7 of a 256 texture is 256 >> 7 = 2 texels wide, yet the decoder writes a whole 8 x 8
  // block. A caller must therefore size its buffer for the raised level, 64 colours here, and not
  // for 2 x 2.
  EXPECT_TRUE(pvrtc->GetPixels32(7, colors.data()));
  EXPECT_EQ(colors[63], ColorRGBA32(0, 0, 0, 0));  // 8 x 8 written
  EXPECT_EQ(colors[64], ColorRGBA32(1, 2, 3, 4));
  // A 256 x 256 chain has nine levels, 0 to 8, so 9 is the first invalid index.
  EXPECT_FALSE(pvrtc->GetPixels32(9, colors.data()));

  Texture2D* rgba = Make();
  ASSERT_TRUE(rgba->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kInitMipMap));
  std::memset(rgba->GetRawImageData(), 9, static_cast<size_t>(rgba->GetCompleteImageSize()));
  std::fill(colors.begin(), colors.end(), ColorRGBA32(1, 2, 3, 4));
  // An uncompressed level is not raised: the same level 7 writes exactly 2 x 2 = 4 colours, and
  // index 4 keeps its marker.
  EXPECT_TRUE(rgba->GetPixels32(7, colors.data()));
  EXPECT_EQ(colors[3], ColorRGBA32(9, 9, 9, 9));
  EXPECT_EQ(colors[4], ColorRGBA32(1, 2, 3, 4));

  // A format without a decoder reports failure and hands back zeros, not old memory.
  Texture2D* atc = Make();
  ASSERT_TRUE(atc->InitTexture(8, 8, kTexFormatATC_RGB));
  std::memset(atc->GetRawImageData(), 0x5A, static_cast<size_t>(atc->GetCompleteImageSize()));
  std::fill(colors.begin(), colors.end(), ColorRGBA32(1, 2, 3, 4));
  EXPECT_FALSE(atc->GetPixels32(0, colors.data()));
  EXPECT_EQ(colors[0], ColorRGBA32(0, 0, 0, 0));
  // A 2 bpp PVRTC level below 16 rows is decoded without reading past the chain.
  Texture2D* small = Make();
  ASSERT_TRUE(small->InitTexture(16, 8, kTexFormatPVRTC2_RGB));
  // Room for 16 rows although the level has only 8, because the decode raises the height as well.
  std::vector<ColorRGBA32> raised(16 * 16);
  EXPECT_TRUE(small->GetPixels32(0, raised.data()));
}

TEST_F(Texture2DTest, SetPixelWrapsClampsAndChecksTheImage) {
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatAlpha8));
  // For x = -1, y = 5 on a 4 x 4 image, wrap mode 0 repeats, giving x = 3 and y = 5 - 4 = 1, byte
  // 7 of the data. Mode 1 clamps to the nearest edge, giving x = 0 and y = 3, byte 12.
  struct Case {
    int wrap, expectX, expectY;
  } cases[] = {{0, 3, 1}, {1, 0, 3}};
  for (const Case& c : cases) {
    // Cleared each round so that a 255 found below was written with the current wrap mode.
    std::memset(texture->GetRawImageData(), 0, 16);
    texture->GetSettings().m_WrapMode = c.wrap;
    texture->SetPixel(0, -1, 5, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(texture->GetRawImageData()[c.expectY * 4 + c.expectX], 255) << c.wrap;
  }
  LogCapture log;
  // The first argument is the image index. The texture has a single image, so 1 is already out of
  // range and the message gives 0 - 0 as the valid span.
  texture->SetPixel(1, 0, 0, ColorRGBAf(0, 0, 0, 1));
  EXPECT_TRUE(log.Contains("SetPixel called on an undefined image (valid values are 0 - 0"));

  // Reads and writes of blocks; an empty rectangle reads nothing.
  const ColorRGBAf block[2] = {ColorRGBAf(0, 0, 0, 0.2f), ColorRGBAf(0, 0, 0, 0.4f)};
  texture->SetPixels(1, 2, 2, 1, block, 2);
  ColorRGBAf read[2];
  ASSERT_TRUE(texture->GetPixels(1, 2, 2, 1, 0, read));
  // Alpha8 keeps 256 steps of about 0.0039; the tolerance of 0.003 absorbs rounding to the nearest
  // step but not an error of a whole one.
  EXPECT_NEAR(read[1].a, 0.4f, 0.003f);
  EXPECT_TRUE(texture->GetPixels(0, 0, 0, 5, 0, nullptr));
  log.Clear();
  // Created without mip maps, the texture has only level 0, so level 1 is refused.
  EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 1, read));
  EXPECT_TRUE(log.Contains("Invalid mip level"));

  log.Clear();
  EXPECT_FALSE(texture->Resize(8, 8, kTexFormatDXT1, false));
  EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
  // The levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1: a side that has reached 1 stays there while the
  // other keeps halving.
  EXPECT_TRUE(texture->Resize(8, 2, kTexFormatRGBA32, true));
  EXPECT_EQ(texture->CountDataMipmaps(), 4);
  // Resizing also depends on readability: the same kind of call that just succeeded is refused
  // once the flag is off.
  texture->SetIsReadable(false);
  log.Clear();
  EXPECT_FALSE(texture->Resize(8, 8, kTexFormatRGBA32, false));
  EXPECT_TRUE(log.Contains("Texture is not readable."));
}

TEST_F(Texture2DTest, SerializedRoundTripAndRejectedDataSizes) {
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGB24, Texture2D::kInitMipMap));
  texture->SetName("bricks");
  // Bytes 0 to 32 are all different, so the later memcmp would notice data that was shifted or
  // reordered in the stream.
  for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
    texture->GetRawImageData()[i] = static_cast<UInt8>(i);
  texture->GetSettings().m_FilterMode = 2;
  const std::vector<UInt8> bytes = Write(*texture);

  Texture2D* copy = Make();
  Read(bytes, *copy);
  EXPECT_EQ(copy->GetDataWidth(), 4);
  EXPECT_EQ(copy->GetGLWidth(), 4);
  // Three bytes a texel: 4 x 2 gives 24, 2 x 1 gives 6 and 1 x 1 gives 3, 33 bytes in all.
  EXPECT_EQ(copy->GetCompleteImageSize(), 24 + 6 + 3);
  EXPECT_EQ(copy->GetFilterMode(), 2);
  EXPECT_STREQ(copy->GetName(), "bricks");
  ASSERT_NE(copy->GetRawImageData(), nullptr);
  EXPECT_EQ(std::memcmp(copy->GetRawImageData(), texture->GetRawImageData(), 33), 0);

  // Width at offset: the name ("bricks" + 2 alignment bytes after its 4-byte length) then
  // m_Width. A larger stored width with the same data size must not be trusted.
  std::vector<UInt8> forged = bytes;
  const size_t widthAt = 4 + 8;
  // The dimension follows width, height, size, format, three flags (aligned to 4) and the image
  // count; whatever it says, the texture reads as 2D.
  const size_t dimensionAt = widthAt + 24;
  // Confirms the computed offset before anything is forged there; otherwise the loop could alter
  // some other field and prove nothing.
  ASSERT_EQ(bytes[dimensionAt], kTexDim2D);
  for (const UInt8 stored : {UInt8(1), UInt8(15), UInt8(0xff)}) {
    std::vector<UInt8> other = bytes;
    other[dimensionAt] = stored;
    Texture2D* read = Make();
    Read(other, *read);
    EXPECT_EQ(read->GetDimension(), kTexDim2D) << int(stored);
  }

  // The low byte of the width goes from 4 to 64. Level 0 alone would then need 64 * 2 * 3 = 384
  // bytes while the stream still holds 33, so the load drops the data and leaves size 0.
  forged[widthAt] = 64;
  LogCapture log;
  Texture2D* victim = Make();
  Read(forged, *victim);
  EXPECT_EQ(victim->GetRawImageData(), nullptr);
  EXPECT_EQ(victim->GetCompleteImageSize(), 0);
  EXPECT_TRUE(log.Contains("do not match its size, format and mip maps", true));
  // Nothing is uploaded from it.
  device.uploads.clear();
  victim->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_TRUE(device.uploads.empty());
}

// Cubemaps accept only square, power-of-two faces and have six images whatever count is passed; a
// volume texture takes its depth from the image count.
TEST_F(Texture2DTest, CubemapsAndVolumeTextures) {
  LogCapture log;
  Cubemap* cube = Make<Cubemap>();
  EXPECT_FALSE(cube->InitTexture(64, 32, kTexFormatRGBA32));
  EXPECT_TRUE(log.Contains("Cubemap faces must be square"));
  EXPECT_FALSE(cube->InitTexture(48, 48, kTexFormatRGBA32));
  EXPECT_TRUE(log.Contains("Texture has non-power of two size"));
  // The count of 1 passed here is overridden: the cubemap still ends up with six images.
  ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
  EXPECT_EQ(cube->GetImageCount(), 6);
  EXPECT_EQ(cube->GetDimension(), 4);
  EXPECT_EQ(cube->GetWrapMode(), 0);
  // The flag is global, so it goes back to false straight after the upload; the second cubemap
  // below depends on it being off.
  gGraphicsCaps.hasCubemaps = true;
  cube->UploadTexture(false);
  gGraphicsCaps.hasCubemaps = false;
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_TRUE(device.uploads[0].cube);
  EXPECT_EQ(device.uploads[0].dataSize, 6 * 64 * 64 * 4);
  // For a cube upload this recorded field holds the size of one face, 16384 bytes, a sixth of
  // dataSize, and not a mip limit.
  EXPECT_EQ(device.uploads[0].masterTextureLimit, 64 * 64 * 4);  // bytes per face
  // The wrap mode was 0 before the upload; uploading a cubemap switches it to clamping.
  EXPECT_EQ(cube->GetWrapMode(), 1);
  EXPECT_TRUE(cube->IsUploaded());
  // Without cube map support nothing is uploaded.
  Cubemap* other = Make<Cubemap>();
  ASSERT_TRUE(other->InitTexture(8, 8, kTexFormatRGBA32));
  other->UploadTexture(false);
  EXPECT_FALSE(other->IsUploaded());

  Texture3D* volume = Make<Texture3D>();
  EXPECT_TRUE(volume->InitTexture(4, 4, kTexFormatAlpha8, 0, 16));
  // Here the last argument is the depth: 16 is accepted, while 12, which is not a power of two, is
  // refused.
  EXPECT_FALSE(volume->InitTexture(4, 4, kTexFormatAlpha8, 0, 12));
  log.Clear();
  volume->UploadTexture(false);
  EXPECT_TRUE(log.Contains("3D textures are not supported by OpenGLES!"));
}

// Waking on the loading thread only queues a texture. The device sees nothing until
// UploadPendingTextures runs, which uploads in queue order and empties the queue, so a second call
// adds no uploads.
TEST_F(Texture2DTest, PendingUploadsFromTheLoadingThread) {
  Texture2D* a = Make();
  Texture2D* b = Make();
  ASSERT_TRUE(a->InitTexture(8, 8, kTexFormatRGBA32));
  ASSERT_TRUE(b->InitTexture(4, 4, kTexFormatRGBA32));
  a->AwakeFromLoadThreaded(kAwakeFromLoadThreaded);
  b->AwakeFromLoadThreaded(kAwakeFromLoadThreaded);
  EXPECT_TRUE(device.uploads.empty());
  Texture2D::UploadPendingTextures();
  ASSERT_EQ(device.uploads.size(), 2u);
  EXPECT_EQ(device.uploads[0].textureID, a->GetTextureID());
  Texture2D::UploadPendingTextures();
  EXPECT_EQ(device.uploads.size(), 2u);
}

// Texture2D on both sides of the atlas packer: an RGBA32 and an ARGB32 source land in an ARGB32
// atlas with their own colours, at the rectangles reported.
TEST_F(Texture2DTest, TexturesPackIntoAnAtlasTexture) {
  Texture2D* red = Make();
  ASSERT_TRUE(red->InitTexture(4, 4, kTexFormatRGBA32));
  // The source literals contain zero bytes, so the copy goes by an explicit length of 4 and not by
  // string functions.
  for (int i = 0; i < 16; ++i) std::memcpy(red->GetRawImageData() + i * 4, "\xff\x00\x00\xff", 4);
  Texture2D* green = Make();
  ASSERT_TRUE(green->InitTexture(4, 4, kTexFormatARGB32));
  for (int i = 0; i < 16; ++i)
    std::memcpy(green->GetRawImageData() + i * 4, "\xff\x00\xff\x00", 4);  // A R G B
  Texture2D* atlas = Make();
  AtlasTexture* sources[2] = {red, green};
  Rectf rects[2];
  ASSERT_TRUE(PackTextures(atlas, 64, 2, sources, rects, 0, false, false));
  EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
  std::vector<ColorRGBA32> pixels(atlas->GetDataWidth() * atlas->GetDataHeight());
  // GetPixels32 converts from the atlas's ARGB order to RGBA colours, so both sources can be
  // compared by channel name.
  ASSERT_TRUE(atlas->GetPixels32(0, pixels.data()));
  for (int k = 0; k < 2; ++k) {
    // Rectangles are fractions of the atlas size. Adding 1 moves the sample one texel inside: a
    // rectangle starting at 0.5 of a 16 texel wide atlas is sampled at 8 + 1 = 9.
    const int x = static_cast<int>(rects[k].x * atlas->GetDataWidth()) + 1;
    const int y = static_cast<int>(rects[k].y * atlas->GetDataHeight()) + 1;
    const ColorRGBA32& p = pixels[y * atlas->GetDataWidth() + x];
    EXPECT_EQ(k == 0 ? 255 : 0, p.r) << k;
    EXPECT_EQ(k == 0 ? 0 : 255, p.g) << k;
    EXPECT_EQ(0, p.b) << k;
    EXPECT_EQ(255, p.a) << k;
  }
}

// A cubemap read from data with fewer than six faces (here a plain one-image texture's) keeps
// no data, so its upload cannot read six faces from one.
TEST_F(Texture2DTest, StoredCubemapNeedsSixSquareFaces) {
  Texture2D* single = Make();
  ASSERT_TRUE(single->InitTexture(8, 8, kTexFormatRGBA32));
  // The name is stored in the stream and reappears in the error message checked below.
  single->SetName("sky");
  Cubemap* whole = Make<Cubemap>();
  ASSERT_TRUE(whole->InitTexture(8, 8, kTexFormatETC1_RGB));
  const std::vector<UInt8> six = Write(*whole);

  LogCapture log;
  Cubemap* cube = Make<Cubemap>();
  Read(Write(*single), *cube);
  EXPECT_EQ(cube->GetRawImageData(), nullptr);
  EXPECT_TRUE(log.Contains("Cubemap 'sky' is stored with 1 images of 8 x 8", true));
  // Support is switched on so that the missing upload can only come from the missing data, not
  // from the capability check.
  gGraphicsCaps.hasCubemaps = true;
  device.uploads.clear();
  cube->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_TRUE(device.uploads.empty());

  Cubemap* good = Make<Cubemap>();
  Read(six, *good);
  ASSERT_NE(good->GetRawImageData(), nullptr);
  good->AwakeFromLoad(kAwakeFromLoad);
  gGraphicsCaps.hasCubemaps = false;
  ASSERT_EQ(device.uploads.size(), 1u);
  // ETC1 packs each 4 x 4 block into 8 bytes, so an 8 x 8 face takes 4 * 8 = 32 bytes.
  EXPECT_EQ(device.uploads[0].dataSize, 6 * 32);
}
