/*
 * Brings sampling settings into range and sends them to the device, holding anisotropy within two
 * limits shared by the whole process. New limits touch no texture by themselves; they take effect
 * when a texture's settings are next applied.
 */
#include "textures/TextureSettings.h"

#include <algorithm>

#include "core/Logging.h"
#include "gfx/GfxDevice.h"

namespace {
int g_UserMinAniso = 1;
int g_UserMaxAniso = 16;
}  // namespace

void TextureSettings::CheckConsistency() {
  m_FilterMode = std::clamp(m_FilterMode, 0, 2);
  m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int TextureSettings::GetEffectiveAniso() const {
  // Tested before the limits, so a raised minimum cannot switch anisotropy on: with limits 4 and
  // 16 and bilinear filtering, requests of 0, 2 and 32 give 1, 4 and 16.
  if (m_Aniso == 0 || m_FilterMode == 0) return 1;
  if (m_Aniso < g_UserMinAniso) return g_UserMinAniso;
  return std::min(m_Aniso, g_UserMaxAniso);
}

void TextureSettings::Apply(int textureID, int dimension, bool hasMipMap, int) const {
  // The device interface carries no colour space: sRGB sampling is not available on OpenGL ES.
  if (!IsGfxDevice()) return;
  GetGfxDevice().SetTextureParams(textureID, static_cast<TextureDimension>(dimension), m_FilterMode,
                                  m_WrapMode, GetEffectiveAniso(), hasMipMap);
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum) {
  if (minimum < 1) LogError("gUserMinAniso < 1");
  if (maximum > 16) LogError("gUserMaxAniso > 16");
  g_UserMinAniso = minimum;
  g_UserMaxAniso = maximum;
}

void TextureSettings::GetAnisoLimits(int* minimum, int* maximum) {
  *minimum = g_UserMinAniso;
  *maximum = g_UserMaxAniso;
}
