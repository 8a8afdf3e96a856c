/*
 * Checks the built-in textures through the uploads that a fake graphics device records. The first
 * test enables cube maps and reads texel values, shared texture IDs and defaults; the second runs
 * without cube maps and recomputes a random texel. Both depend on the teardown, since
 * initialization does nothing while the textures exist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TexturesTestSetup.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GraphicsCaps.h"
#include "image/TextureFormat.h"
#include "math/Rand.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"

namespace {

class BuiltinTexturesTest : public TextureTest {
 protected:
  void TearDown() override {
    // Without this the next test would find the textures already made and would see no uploads.
    // The capabilities are reset because a test switches cube maps on.
    CleanupBuiltinTextures();
    gGraphicsCaps.Reset();
  }
  // Gives the first upload recorded for the texture, or null if there was none.
  const FakeGfxDevice::Upload* UploadOf(int textureID) {
    for (const auto& u : device.uploads)
      if (u.textureID == textureID) return &u;
    return nullptr;
  }
};

}  // namespace

TEST_F(BuiltinTexturesTest, ContentsAndBindings) {
  gGraphicsCaps.hasCubemaps = true;
  gGraphicsCaps.supportedTextureFormats[kTexFormatSingle16] = false;  // as both devices report
  InitializeBuiltinTextures();
  const size_t uploads = device.uploads.size();
  InitializeBuiltinTextures();  // a second call makes nothing
  EXPECT_EQ(device.uploads.size(), uploads);

  struct Case {
    int texEnv;
    int width, height;
    std::vector<uint8_t> firstTexel;
  } cases[] = {{kShaderTexEnvWhite, 4, 4, {255, 255, 255, 255}},
               {kShaderTexEnvBlack, 4, 4, {0, 0, 0, 0}},
               {kShaderTexEnvRed, 4, 4, {255, 0, 0, 0}},
               {kShaderTexEnvGrey, 4, 4, {127, 127, 127, 127}},
               {kShaderTexEnvBump, 4, 4, {127, 127, 255, 127}},
               {kShaderTexEnvGreyscaleRamp, 256, 2, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const FakeGfxDevice::Upload* u = UploadOf(GetBuiltinTexEnvTextureID(c.texEnv));
    ASSERT_NE(u, nullptr) << c.texEnv;
    EXPECT_EQ(u->width, c.width);
    EXPECT_EQ(u->height, c.height);
    EXPECT_EQ(std::vector<uint8_t>(u->bytes.begin(), u->bytes.begin() + 4), c.firstTexel)
        << c.texEnv;
  }
  // The black texture serves every lightmap name; gray and grey share one texture.
  EXPECT_EQ(GetBuiltinTexEnvTextureID(kShaderTexEnvKorvaLightmap), GetBlackTextureID());
  EXPECT_EQ(GetBuiltinTexEnvTextureID(kShaderTexEnvGray),
            GetBuiltinTexEnvTextureID(kShaderTexEnvGrey));
  // The ramp holds x in every channel of column x.
  const FakeGfxDevice::Upload* ramp =
      UploadOf(GetBuiltinTexEnvTextureID(kShaderTexEnvGrayscaleRamp));
  // Four bytes per texel: column 200 of row 0, second channel. The next check reads column 255 of
  // the second row.
  EXPECT_EQ(ramp->bytes[200 * 4 + 1], 200);
  EXPECT_EQ(ramp->bytes[(256 + 255) * 4], 255);
  // The sixth vector counted from the white texture's. It holds 1/width, 1/height, width and
  // height, here for 256 x 2.
  const Vector4f& texel =
      GetGfxDevice().GetBuiltinParamValues().vectors[kShaderVecWhiteTexelSize + 5];
  EXPECT_EQ(texel, Vector4f(1.0f / 256, 0.5f, 256, 2));  // grayscaleRamp_TexelSize

  Texture2D* halo = GetHaloTexture();
  ASSERT_NE(halo, nullptr);
  const uint8_t* h = halo->GetRawImageData();
  // One byte per texel in a 64 x 64 picture: full in the middle at row 32, column 32, and zero in
  // two opposite corners.
  EXPECT_EQ(h[32 * 64 + 32], 255);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[63 * 64 + 63], 0);
  Texture2D* attenuation = GetAttenuationTexture();
  ASSERT_NE(attenuation, nullptr);
  EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
  // Alpha8 has one byte per texel, so the falloff runs from 255 at texel 0 to 0 at texel 1023.
  EXPECT_EQ(attenuation->GetRawImageData()[0], 255);
  EXPECT_EQ(attenuation->GetRawImageData()[1023], 0);

  EXPECT_NE(GetDefaultTextureID(kTexDim2D), 0);
  EXPECT_EQ(GetDefaultTextureID(kTexDimAny), GetDefaultTextureID(kTexDim2D));
  EXPECT_NE(GetDefaultTextureID(kTexDimCUBE), 0);
  EXPECT_EQ(GetDefaultTextureID(kTexDim3D), 0);  // no volume textures on these devices
  EXPECT_EQ(UploadOf(GetDefaultTextureID(kTexDim2D))->bytes[0], 128);
}

TEST_F(BuiltinTexturesTest, RandomRotationComesFromSeedZero) {
  InitializeBuiltinTextures();
  const FakeGfxDevice::Upload* u =
      UploadOf(GetBuiltinTexEnvTextureID(kShaderTexEnvRandomRotation16));
  ASSERT_NE(u, nullptr);
  Rand r(0);
  // The low 23 bits divided by 2^23 give a fraction below 1, scaled to a full turn. For example
  // 0x400000 gives 0.5, an angle of pi.
  const float a =
      static_cast<float>(r.Get() & 0x7FFFFF) * (1.0f / 8388608.0f) * 2.0f * 3.14159265358979f;
  // Maps -1..1 to a byte: at pi the cosine gives 0 and the sine 128. The tolerance of 1 absorbs
  // the cut to a whole number.
  EXPECT_NEAR(u->bytes[0], ((std::cos(a) + 1) / 2) * 255 + 0.5f, 1.0f);
  EXPECT_NEAR(u->bytes[2], ((std::sin(a) + 1) / 2) * 255 + 0.5f, 1.0f);
  // The cosine fills both the first and the last channel, like the diagonal of a 2 x 2 rotation
  // matrix.
  EXPECT_EQ(u->bytes[0], u->bytes[3]);
  EXPECT_EQ(GetDefaultTextureID(kTexDimCUBE), 0);  // without cube maps none is made
}
