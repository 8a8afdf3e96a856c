// RenderSettings (class 104): the per-level manager of the scene-wide look: fog, ambient light,
// halo and flare strength, the halo falloff texture, the default spot cookie and the skybox
// material. It pushes fog and ambient into the device and owns the level's light manager.
#pragma once

#include <memory>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "shaders/Material.h"
#include "textures/Texture2D.h"

class LightManager;

class RenderSettings : public LevelGameManager {
  DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104)
 public:
  RenderSettings(MemoryLabel label, ObjectCreationMode mode);
  ~RenderSettings() override;
  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;

  bool GetUseFog() const { return m_Fog; }
  void SetUseFog(bool value) { m_Fog = value; }
  const ColorRGBAf& GetFogColor() const { return m_FogColor; }
  void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
  int GetFogMode() const { return m_FogMode; }
  void SetFogMode(int mode) { m_FogMode = mode; }
  float GetFogDensity() const { return m_FogDensity; }
  void SetFogDensity(float value) { m_FogDensity = value; }
  float GetLinearFogStart() const { return m_LinearFogStart; }
  void SetLinearFogStart(float value) { m_LinearFogStart = value; }
  float GetLinearFogEnd() const { return m_LinearFogEnd; }
  void SetLinearFogEnd(float value) { m_LinearFogEnd = value; }
  const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
  void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
  Korva::Material* GetSkyboxMaterial() const;
  void SetSkyboxMaterial(Korva::Material* material);
  float GetHaloStrength() const { return m_HaloStrength; }
  void SetHaloStrength(float value) { m_HaloStrength = value; }
  float GetFlareStrength() const { return m_FlareStrength; }
  void SetFlareStrength(float value) { m_FlareStrength = value; }
  void SetHaloTexture(Texture2D* texture);
  void SetSpotCookie(Texture2D* texture);

  LightManager& GetLightManager() { return *m_LightManager; }

  // Device fog built-ins and the scene fog mode (0 while fog is off).
  void ApplyFog() const;
  // The device ambient: the ambient light in the active colour space, halved.
  void SetupAmbient() const;
  void ApplyHaloTexture() const;
  void UpdateAllLights();
  // The level's spot cookie, else the built-in "Soft.psd" (looked up once per run).
  Texture2D* GetSpotCookie() const;
  // 1 − exp(−(density·d)²) whatever the fog mode; 0 with fog off.
  float CalcFogFactor(float distance) const;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kEditableFieldMask);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kEditableFieldMask);
    transfer.Transfer(m_FogMode, "m_FogMode", kEditableFieldMask);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kEditableFieldMask);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kEditableFieldMask);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kEditableFieldMask);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kEditableFieldMask);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kEditableFieldMask);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
  }

 private:
  bool m_Fog = false;
  ColorRGBAf m_FogColor;
  int m_FogMode = 3;
  float m_FogDensity = 0.01f;
  float m_LinearFogStart = 0.0f;
  float m_LinearFogEnd = 300.0f;
  ColorRGBAf m_AmbientLight;
  PPtr<Korva::Material> m_SkyboxMaterial;
  float m_HaloStrength = 0.0f;
  float m_FlareStrength = 0.0f;
  PPtr<Texture2D> m_HaloTexture;
  PPtr<Texture2D> m_SpotCookie;
  std::unique_ptr<LightManager> m_LightManager;
};

// The current level's settings (manager slot 19), or null.
RenderSettings* GetRenderSettings();
