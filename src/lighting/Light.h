// Light (class 108): the scene component that lights renderers. It keeps what the user sets and
// the values derived from it and from its transform, and hands them to the device as a
// fixed-function light record or as the forward passes' built-in shader values.
#pragma once

#include "baseclasses/Behaviour.h"
#include "baseclasses/BitField.h"
#include "containers/LinkedList.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "math/Vector3f.h"
#include "textures/Texture.h"

enum LightKind {
  kLightKindSpot = 0,
  kLightKindDirectional = 1,
  kLightKindPoint = 2,
  kLightKindArea = 3
};
enum LightRenderMode {
  kLightRenderAuto = 0,
  kLightRenderImportant = 1,
  kLightRenderNotImportant = 2
};
enum LightmappingMode { kLightmapRealtimeOnly = 0, kLightmapAuto = 1, kLightmapBakedOnly = 2 };

struct ShadowSettings {
  int m_Type = 0;  // 0 no shadows; anything else casts shadows
  int m_Resolution = -1;
  float m_Strength = 1.0f;
  float m_Bias = 0.05f;
  float m_Softness = 4.0f;
  float m_SoftnessFade = 1.0f;

  static const char* GetTypeString() { return "ShadowSettings"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_Type, "m_Type", kEditableFieldMask);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_Softness, "m_Softness");
    transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
  }
};

// The stored reference to a lens flare asset (class 121).
struct FlareReference {
  static constexpr bool kIsTransferReference = true;
  static const char* GetTypeString() { return "PPtr<Flare>"; }
  SInt32 GetInstanceIDForTransfer() const { return instanceID; }
  void SetInstanceIDFromTransfer(SInt32 id) { instanceID = id; }
  Object* Resolve() const;
  SInt32 instanceID = 0;
};

// The fixed-function description of a light handed to the device.
struct GfxLightRecord {
  float position[4] = {0, 0, 0, 1};
  float spotDirection[4] = {1, 0, 0, 0};
  float color[4] = {0, 0, 0, 0};
  float range = 0.0f;
  float quadAtten = 0.0f;
  float spotAngle = -1.0f;
  int32_t type = kLightKindPoint;
};

// What lights need of the halo and flare managers; installed by the area that draws halos and
// flares. Without it lights hold no halo or flare handles.
class LightEffectManagers {
 public:
  virtual ~LightEffectManagers() = default;
  virtual int AddHalo() = 0;  // 0 when no handle is free
  virtual void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color,
                          float size, UInt32 layerMask) = 0;
  virtual void DeleteHalo(int handle) = 0;
  virtual int AddFlare() = 0;
  virtual void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional,
                           float brightness, const ColorRGBAf& color, UInt32 layerMask,
                           UInt32 ignoreLayers) = 0;
  virtual void DeleteFlare(int handle) = 0;
};
void SetLightEffectManagers(LightEffectManagers* managers);

// The attenuation curve of the built-in lookup texture: x is a squared distance over the squared
// range.
float LightAttenuationFalloff(float x);

class Light : public Behaviour {
  DECLARE_OBJECT_CLASS(Light, Behaviour, 108)
 public:
  // The indices of the five light-type keywords, the first registered.
  enum {
    kKeywordSpot = 0,
    kKeywordDirectional,
    kKeywordDirectionalCookie,
    kKeywordPoint,
    kKeywordPointCookie
  };
  enum CookieKind { kCookieSpot = 0, kCookiePoint, kCookieDirectional, kCookieNone };

  Light(MemoryLabel label, ObjectCreationMode mode);
  ~Light() override;
  static void InitializeClass();

  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Settings.
  int GetType() const { return m_Type; }
  void SetType(int type);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);  // the script setter: may change the main light
  float GetIntensity() const { return m_Intensity; }
  void SetIntensity(float value);
  float GetRange() const { return m_Range; }
  void SetRange(float value);
  float GetSpotAngle() const { return m_SpotAngle; }
  void SetSpotAngle(float value);
  float GetCookieSize() const { return m_CookieSize; }
  void SetCookieSize(float value) { m_CookieSize = value; }
  Texture* GetCookie() const;
  void SetCookie(Texture* texture);
  const ShadowSettings& GetShadows() const { return m_Shadows; }
  ShadowSettings& GetShadowsForEdit() { return m_Shadows; }
  int GetShadowType() const { return m_Shadows.m_Type; }
  void SetShadowType(int type) { m_Shadows.m_Type = type; }
  bool GetDrawHalo() const { return m_DrawHalo; }
  void SetDrawHalo(bool value);
  int GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(int mode) { m_RenderMode = mode; }
  UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
  int GetLightmappingMode() const { return m_Lightmapping; }
  void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
  bool IsActuallyLightmapped() const { return m_ActuallyLightmapped; }
  void SetActuallyLightmapped(bool value) { m_ActuallyLightmapped = value; }
  void SetFlare(SInt32 flareInstanceID);

  // Derived values.
  const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
  const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
  const ColorRGBAf& GetConvertedFinalColor() const { return m_ConvertedFinalColor; }
  float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
  float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
  Texture* GetCookieTexture() const { return m_CookieTexture; }
  int GetCookieKind() const { return m_CookieKind; }
  int GetLightKeyword() const { return m_LightKeyword; }
  int GetHaloHandle() const { return m_HaloHandle; }
  int GetFlareHandle() const { return m_FlareHandle; }
  bool IsListed() const { return m_ListNode.IsInList(); }
  ListNode<Light>& GetListNode() { return m_ListNode; }

  // 0 not baked, 1 baked but lit in real time where there is no lightmap, 2 baked only.
  int GetBakeStatus() const;
  bool HasEffect() const;
  float AttenuationAt(float sqrDistance) const {
    return 1.0f / (1.0f + sqrDistance * 25.0f / (m_Range * m_Range));
  }
  // The transform's +Z axis in world space (directional lights shine along its negation).
  Vector3f GetWorldForward();

  void RecomputeDerived();
  const GfxLightRecord& GetGfxLightRecord();
  void SetupFixedFunctionLight(int index);
  // The light's colour (times blend) and, unless textureBound (the global sheet already holds
  // it from this light's kind of draw just before), its cookie or attenuation texture.
  void SetShaderLightProps(float blend, bool textureBound = false) const;
  void ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
  void SetLightKeyword() const;
  void UpdateHalo();
  void UpdateFlare();
  // Re-reads the transform: "OnTransformChanged".
  void TransformChanged();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void CacheTransform();
  void ComputeGfxLight();
  bool IsEnabledAndActive();
  UInt32 LayerMask();

  int m_Type = kLightKindPoint;
  ColorRGBAf m_Color{1, 1, 1, 1};
  float m_Intensity = 1.0f;
  float m_Range = 10.0f;
  float m_SpotAngle = 30.0f;
  float m_CookieSize = 10.0f;
  ShadowSettings m_Shadows;
  PPtr<Texture> m_Cookie;
  bool m_DrawHalo = false;
  bool m_ActuallyLightmapped = false;
  FlareReference m_Flare;
  int m_RenderMode = kLightRenderAuto;
  BitField m_CullingMask;
  int m_Lightmapping = kLightmapAuto;

  ListNode<Light> m_ListNode;
  Matrix4x4f m_WorldToLocal = Matrix4x4f::kIdentity;
  Vector3f m_WorldPosition{0, 0, 0};
  ColorRGBAf m_ConvertedFinalColor{1, 1, 1, 1};
  float m_CotanHalfSpotAngle = 0.0f;
  float m_InvCosHalfSpotAngle = 0.0f;
  Texture* m_CookieTexture = nullptr;
  int m_CookieKind = kCookieNone;
  int m_LightKeyword = kKeywordDirectional;
  int m_HaloHandle = 0;
  int m_FlareHandle = -1;
  GfxLightRecord m_GfxLight;
  bool m_GfxLightValid = false;
  // The last light matrix and what it was made of: the additional-light pass of every object the
  // light reaches asks for the same one.
  struct LightMatrixMemo {
    Matrix4x4f worldToLight;
    float range = 0.0f, cotanHalfSpotAngle = 0.0f, cookieSize = 0.0f;
    int cookieKind = -1;
    Matrix4x4f matrix;
  };
  mutable LightMatrixMemo m_LightMatrixMemo;
};

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(3);
  Super::Transfer(transfer);
  transfer.Transfer(m_Type, "m_Type", kEditableFieldMask);
  transfer.Transfer(m_Color, "m_Color", kEditableFieldMask);
  transfer.Transfer(m_Intensity, "m_Intensity");
  transfer.Transfer(m_Range, "m_Range", kEditableFieldMask);
  transfer.Transfer(m_SpotAngle, "m_SpotAngle", kEditableFieldMask);
  transfer.Transfer(m_CookieSize, "m_CookieSize");
  transfer.Transfer(m_Shadows, "m_Shadows");
  transfer.Transfer(m_Cookie, "m_Cookie");
  transfer.Transfer(m_DrawHalo, "m_DrawHalo", kEditableFieldMask);
  transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
  transfer.Align();
  transfer.Transfer(m_Flare, "m_Flare");
  transfer.Transfer(m_RenderMode, "m_RenderMode");
  transfer.Transfer(m_CullingMask, "m_CullingMask");
  transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
