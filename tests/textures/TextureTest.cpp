/*
 * Checks the settings shared by textures: anisotropy limits, filter and wrap modes, the global
 * filtering mode and the master texture limit. Calls are judged by the settings and uploads the
 * fake device records, which tests clear before the step of interest. The limits and modes are
 * static, so tests put them back for whatever runs next.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TexturesTestSetup.h"
#include "textures/Texture.h"
#include "textures/Texture2D.h"

namespace {

// The caller owns the texture and must destroy it before the test ends; this fixture keeps no
// list.
Texture2D* NewReadableTexture(int width, int height, int format, int flags = 0) {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1));
  return texture;
}

}  // namespace

TEST_F(TextureTest, EffectiveAnisotropyWithinTheLimits) {
  // With filter mode 0 the result is 1 whatever the level. Otherwise the level is held within the
  // limits: 32 becomes 16, and 2 with a minimum of 9 becomes 9. Level 0 stays at 1 even then, so
  // the minimum cannot switch anisotropy on.
  struct Case {
    int minimum, maximum, filter, aniso, expected;
  } cases[] = {{1, 16, 1, 0, 1},   {1, 16, 0, 8, 1}, {1, 16, 1, 8, 8},
               {1, 16, 2, 32, 16}, {9, 16, 1, 2, 9}, {9, 16, 1, 0, 1}};
  for (const Case& c : cases) {
    TextureSettings::SetAnisoLimits(c.minimum, c.maximum);
    TextureSettings settings;
    settings.m_FilterMode = c.filter;
    settings.m_Aniso = c.aniso;
    EXPECT_EQ(settings.GetEffectiveAniso(), c.expected) << c.aniso << " in " << c.minimum;
  }
  LogCapture log;
  // Limits outside 1 to 16 are reported but still stored, as the getter shows.
  TextureSettings::SetAnisoLimits(0, 17);
  EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
  EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
  int minimum = 0, maximum = 0;
  TextureSettings::GetAnisoLimits(&minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 17);
  TextureSettings::SetAnisoLimits(1, 16);

  TextureSettings loaded;
  loaded.m_FilterMode = 5;
  loaded.m_WrapMode = -3;
  loaded.CheckConsistency();
  EXPECT_EQ(loaded.m_FilterMode, 2);
  EXPECT_EQ(loaded.m_WrapMode, 0);
}

TEST_F(TextureTest, SettersApplyOnlyOnChange) {
  Texture2D* texture = NewReadableTexture(4, 4, kTexFormatRGBA32);
  device.params.clear();
  // These equal the values the texture already has, so no device call may follow.
  texture->SetFilterMode(1);
  texture->SetWrapMode(0);
  texture->SetAnisoLevel(1);
  EXPECT_TRUE(device.params.empty());
  texture->SetFilterMode(2);
  texture->SetWrapMode(1);
  ASSERT_EQ(device.params.size(), 2u);
  EXPECT_EQ(device.params[1].textureID, texture->GetTextureID());
  EXPECT_EQ(device.params[1].filter, 2);
  EXPECT_EQ(device.params[1].wrap, 1);

  // The filtering mode re-applies every live texture, and only when it changes.
  device.params.clear();
  Texture::SetAnisotropicFilteringMode(1);
  EXPECT_TRUE(device.params.empty());
  // A level above 1 makes the forced mode visible: mode 2 raises it from 2 to 9.
  texture->SetAnisoLevel(2);
  device.params.clear();
  Texture::SetAnisotropicFilteringMode(2);
  ASSERT_FALSE(device.params.empty());
  EXPECT_EQ(device.params.back().aniso, 9);
  Texture::SetAnisotropicFilteringMode(1);
  DestroyObjectNow(texture);
}

TEST_F(TextureTest, MasterTextureLimitReloadsReadableTextures) {
  Texture2D* texture = NewReadableTexture(8, 8, kTexFormatRGBA32, Texture2D::kInitMipMap);
  texture->UploadTexture(false);
  device.uploads.clear();
  Texture::SetMasterTextureLimit(2, true);
  ASSERT_EQ(device.uploads.size(), 1u);
  EXPECT_EQ(device.uploads[0].masterTextureLimit, 2);
  // All four levels, 8, 4, 2 and 1, are still handed over; the limit travels beside them.
  EXPECT_EQ(device.uploads[0].mipCount, 4);
  device.uploads.clear();
  Texture::SetMasterTextureLimit(2, true);  // unchanged
  // Without the reload flag even a changed limit uploads nothing; this also restores the default.
  Texture::SetMasterTextureLimit(0, false);
  EXPECT_TRUE(device.uploads.empty());
  DestroyObjectNow(texture);
}
