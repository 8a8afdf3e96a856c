/*
 * Keeps sampling state and the device in step. A setter that sees a new value stores it and calls
 * the virtual ApplySettings, which hands the settings to the device texture and the mip bias to
 * the bound texture environments. The anisotropic mode and the master texture limit are
 * process-wide, and a change to either can walk the textures in memory to re-apply or re-upload
 * them.
 */
#include "textures/Texture.h"

#include <vector>

#include "gfx/GfxDevice.h"
#include "math/ColorSpace.h"
#include "shaderlab/TexEnv.h"

IMPLEMENT_OBJECT_CLASS(Texture, true)

namespace {
int g_AnisotropicFilteringMode = 1;
int g_MasterTextureLimit = 0;

// Every texture in memory; the object registry holds exactly those.
void ForEachTexture(void (*visit)(Texture&)) {
  std::vector<Object*> textures;
  Object::FindObjectsOfType(Texture::GetClassIDStatic(), &textures, true);
  for (Object* object : textures) visit(*static_cast<Texture*>(object));
}
}  // namespace

Texture::Texture(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TextureID(GfxDevice::NextUniqueID()) {}

Texture::~Texture() {
  // IDs come from a static function and need no device, so one may be held here when there is no
  // device to give it back to.
  if (IsGfxDevice()) GetGfxDevice().ReleaseTextureID(m_TextureID);
}

void Texture::Reset() {
  Super::Reset();
  m_LightmapFormat = 0;
  m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const {
  return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::ApplySettings() {
  m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
  for (auto& user : GetTexEnvUsers()) user->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged() {
  for (auto& user : GetTexEnvUsers()) user->SetUVScale(m_UVScaleX, m_UVScaleY);
}

void Texture::SetFilterMode(int mode) {
  if (m_TextureSettings.m_FilterMode == mode) return;
  m_TextureSettings.m_FilterMode = mode;
  ApplySettings();
}

void Texture::SetAnisoLevel(int level) {
  if (m_TextureSettings.m_Aniso == level) return;
  m_TextureSettings.m_Aniso = level;
  ApplySettings();
}

void Texture::SetWrapMode(int mode) {
  if (m_TextureSettings.m_WrapMode == mode) return;
  m_TextureSettings.m_WrapMode = mode;
  ApplySettings();
}

void Texture::SetStoredColorSpace(int space) {
  if (m_ColorSpace == space) return;
  m_ColorSpace = space;
  ApplySettings();
}

void Texture::SetAnisotropicFilteringMode(int mode) {
  if (mode == g_AnisotropicFilteringMode) return;
  g_AnisotropicFilteringMode = mode;
  // The limits are set before the textures are walked, so that the re-applied settings meet the
  // new ones.
  if (mode == 0)
    TextureSettings::SetAnisoLimits(1, 1);
  else if (mode == 2)
    TextureSettings::SetAnisoLimits(9, 16);
  else
    TextureSettings::SetAnisoLimits(1, 16);
  ForEachTexture([](Texture& texture) { texture.ApplySettings(); });
}

int Texture::GetAnisotropicFilteringMode() { return g_AnisotropicFilteringMode; }

void Texture::SetMasterTextureLimit(int limit, bool reloadNow) {
  if (limit == g_MasterTextureLimit) return;
  g_MasterTextureLimit = limit;
  // Without reloadNow the limit is just stored, and textures already on the device wait for a
  // later upload to read it.
  if (reloadNow) ReloadAll();
}

int Texture::GetMasterTextureLimit() { return g_MasterTextureLimit; }

void Texture::ReloadAll() {
  ForEachTexture([](Texture& texture) { texture.ReloadToDevice(); });
}
