// Texture: the abstract base of every texture object (2D, cube, volume, video and render
// textures). It owns the sampling settings and the device texture ID, the colour-space and
// lightmap tags, the texel size and UV scale shaders see, and the texture environments bound to
// it; and the process-wide anisotropic filtering mode and master texture limit.
#pragma once

#include "baseclasses/EditorExtension.h"
#include "shaderlab/TexEnvTexture.h"
#include "textures/TextureSettings.h"

class ImageView;

class Texture : public NamedObject, public ShaderLab::TexEnvTexture {
  DECLARE_OBJECT_CLASS(Texture, NamedObject, 27)
 public:
  Texture(MemoryLabel label, ObjectCreationMode mode);
  ~Texture() override;

  void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
  void Reset() override;
  bool ShouldIgnoreInReferenceScan() const override { return true; }

  // Slots every texture kind fills.
  virtual int GetDimension() const = 0;  // 2, 3 or 4 (cube)
  virtual bool ExtractImage(ImageView* destination, int imageIndex = 0) const = 0;
  virtual int GetUnscaledTextureID() const { return m_TextureID; }
  virtual int GetDataWidth() const = 0;
  virtual int GetDataHeight() const = 0;
  virtual int GetGLWidth() const { return GetDataWidth(); }
  virtual int GetGLHeight() const { return GetDataHeight(); }
  virtual bool HasMipMap() const = 0;
  // The settings to the device texture, the mip bias to every bound texture environment.
  virtual void ApplySettings();
  // Recreates the device texture after a device reset or a master texture limit change.
  virtual void ReloadToDevice() = 0;

  // Each stores the value and applies the settings only when it changed.
  void SetFilterMode(int mode);
  void SetAnisoLevel(int level);
  void SetWrapMode(int mode);
  void SetStoredColorSpace(int space);
  void SetStoredColorSpaceNoApply(int space) { m_ColorSpace = space; }
  // Every bound texture environment hears the UV scale.
  void NotifyUVScaleChanged();

  int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
  int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
  int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
  float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
  void SetMipMapBias(float bias) { m_TextureSettings.m_MipBias = bias; }
  TextureSettings& GetSettings() { return m_TextureSettings; }
  const TextureSettings& GetSettings() const { return m_TextureSettings; }
  int GetTextureID() const { return m_TextureID; }
  int GetStoredColorSpace() const { return m_ColorSpace; }
  // The colour space uploads are given: the stored one under the linear active colour space.
  int GetActiveTextureColorSpace() const;
  int GetLightmapFormat() const { return m_LightmapFormat; }
  void SetLightmapFormat(int format) { m_LightmapFormat = format; }
  float GetTexelSizeX() const { return m_TexelSizeX; }
  float GetTexelSizeY() const { return m_TexelSizeY; }
  void SetTexelSize(float x, float y) { m_TexelSizeX = x, m_TexelSizeY = y; }
  float GetUVScaleX() const { return m_UVScaleX; }
  float GetUVScaleY() const { return m_UVScaleY; }
  void SetUVScale(float x, float y) { m_UVScaleX = x, m_UVScaleY = y; }

  // Process-wide: 0 off, 1 per texture, 2 forced on; a change re-applies every live texture.
  static void SetAnisotropicFilteringMode(int mode);
  static int GetAnisotropicFilteringMode();
  // Top mip levels uploads skip; with reloadNow every texture is uploaded again.
  static void SetMasterTextureLimit(int limit, bool reloadNow = true);
  static int GetMasterTextureLimit();
  // ReloadToDevice on every texture, loading those not in memory (after a device reset).
  static void ReloadAll();

  // What the texture environments bound to this texture read.
  unsigned GetTexEnvTextureID() const override { return static_cast<unsigned>(m_TextureID); }
  int GetTexEnvDimension() const override { return GetDimension(); }
  float GetTexEnvUVScaleX() const override { return m_UVScaleX; }
  float GetTexEnvUVScaleY() const override { return m_UVScaleY; }
  float GetTexEnvMipBias() const override { return m_TextureSettings.m_MipBias; }
  float GetTexEnvTexelSizeX() const override { return m_TexelSizeX; }
  float GetTexEnvTexelSizeY() const override { return m_TexelSizeY; }
  int GetTexEnvDeviceWidth() const override { return GetGLWidth(); }
  int GetTexEnvDeviceHeight() const override { return GetGLHeight(); }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 protected:
  TextureSettings m_TextureSettings;
  int m_TextureID;
  int m_LightmapFormat = 0;
  int m_ColorSpace = 0;
  float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
  float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
};
