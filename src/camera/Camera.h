// Camera (class 20): the component that turns the scene into an image. It owns the view and
// projection matrices (cached behind dirty flags), the normalized viewport, the clear settings
// and the target texture; it registers with the render manager, culls and renders itself once a
// frame, and answers the screen/viewport/world conversions.
#pragma once

#include <memory>

#include "baseclasses/Behaviour.h"
#include "baseclasses/BitField.h"
#include "camera/CameraUtility.h"
#include "math/ColorRGBA.h"
#include "math/ColorSpace.h"
#include "math/Matrix4x4f.h"
#include "math/Rectf.h"
#include "math/Vector2f.h"
#include "renderer/Culler.h"
#include "renderer/IntermediateRenderer.h"

class RenderTexture;
class RenderLoop;
struct ImageFilter;
struct CullingParameters;
namespace Korva {
class Material;
}

// A ray: origin and unit direction.
struct CameraRay {
  Vector3f origin;
  Vector3f direction;
};

class Camera : public Behaviour {
  DECLARE_OBJECT_CLASS(Camera, Behaviour, 20)
 public:
  enum ClearFlags {
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
  };
  enum RenderFlags {
    kRenderOverlaysWhenDisabled = 1,
    kRenderSetTarget = 2,
    kRenderPrepareFilters = 4
  };
  enum DepthTextureMode { kDepthTexture = 1, kDepthNormalsTexture = 2 };

  Camera(MemoryLabel label, ObjectCreationMode mode);
  ~Camera() override;

  static void InitializeClass();

  // Object and behaviour overrides.
  void AwakeFromLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // Matrices.
  const Matrix4x4f& GetProjectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4f& matrix);
  void ResetProjectionMatrix();
  const Matrix4x4f& GetWorldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
  void ResetWorldToCameraMatrix();
  const Matrix4x4f& GetViewProjectionMatrix() const;
  Matrix4x4f GetInverseViewMatrix() const;
  Matrix4x4f GetInverseViewProjectionMatrix() const;
  Matrix4x4f GetCameraToWorldMatrix() const { return GetInverseViewMatrix(); }
  bool IsViewSetFromScript() const { return !m_AutoView; }
  bool IsProjectionSetFromScript() const { return !m_AutoProjection; }
  float GetEffectiveNear() const;
  float GetEffectiveFar() const;
  Matrix4x4f BuildProjection(float zNear, float zFar) const;
  Matrix4x4f BuildProjection(float zNear) const { return BuildProjection(zNear, m_Far); }
  void MarkTransformDirty() { m_ViewStale = m_ViewProjectionStale = true; }

  // Settings.
  float GetFov() const { return m_FieldOfView; }
  void SetFov(float fov);
  float GetNear() const { return m_Near; }
  void SetNear(float value);
  float GetFar() const { return m_Far; }
  void SetFar(float value);
  float GetOrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float size);
  bool GetOrthographic() const { return m_Orthographic; }
  void SetOrthographic(bool value);
  float GetAspect() const { return m_Aspect; }
  void SetAspect(float aspect);
  bool IsAspectAutomatic() const { return m_AutoAspect; }
  unsigned GetClearFlags() const { return m_ClearFlags; }
  void SetClearFlags(unsigned flags) { m_ClearFlags = flags; }
  const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
  void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
  const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
  void SetNormalizedViewportRect(const Rectf& rect);
  float GetDepth() const { return m_Depth; }
  void SetDepth(float depth);
  UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
  int GetRenderingPath() const { return m_RenderingPath; }
  void SetRenderingPath(int path) { m_RenderingPath = path; }
  int GetDepthTextureMode() const { return m_DepthTextureMode; }
  void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
  bool GetHDR() const { return m_HDR; }
  bool IsHDRActive() const { return m_HDRActive; }
  const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
  // False (with the script error text in error) unless exactly 32 values are given.
  bool SetLayerCullDistances(const float* values, int count, const char** error = nullptr);
  RenderTexture* GetTargetTexture() const;
  void SetTargetTexture(RenderTexture* texture);
  RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTarget; }
  void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTarget = texture; }
  // This frame renders opaque geometry into a temporary for filters after the opaque queue.
  bool UsesOpaqueFilterPath() const { return m_OpaqueFilterPath; }
  // Script filters of behaviours on the camera's scene object (OnRenderImage).
  void RegisterScriptFilter(const ImageFilter& filter);
  void UnregisterScriptFilter(Object* behaviour,
                              void (*invoker)(Object*, RenderTexture*, RenderTexture*));
  const Vector3f& GetVelocity() const { return m_Velocity; }
  // This frame's depth (kDepthTexture) or depth-and-normals texture while the camera renders.
  RenderTexture* GetDepthTexture(int mode) const {
    return mode == kDepthTexture ? m_DepthTexture : m_DepthNormalsTexture;
  }

  // Pixel rectangle and aspect.
  Rectf GetScreenViewportRect() const;
  Rectf GetDrawRect() const;
  void RecomputeAspect();
  void UpdateAutomaticAspect();
  Vector3f GetPosition() const;
  int GetEffectivePath() const;
  bool CanRender() const;

  // Conversions.
  Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr) const;
  Vector3f WorldToViewportPoint(const Vector3f& point) const;
  Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr) const;
  Vector3f ViewportToWorldPoint(const Vector3f& point) const;
  Vector3f ScreenToViewportPoint(const Vector3f& point) const;
  Vector3f ViewportToScreenPoint(const Vector3f& point) const;
  CameraRay ScreenPointToRay(const Vector2f& point) const;
  float GetFarPlaneWorldWidth() const;

  // Culling and rendering.
  void FillCullingParameters(CullingParameters& parameters, bool useOcclusion) const;
  void CalculateFrustumPlanes(CullingParameters& parameters, const Matrix4x4f& worldToClip,
                              float farDistance, float& baseFarDistance) const;
  void Cull(bool forced = false);
  void CullForced() { Cull(true); }
  void Render(int flags);
  void RenderFromScript(int flags);
  void PrepareDevice(int flags);
  void ClearTarget(unsigned clearFlags, const Rectf& rect, const ColorRGBAf& color);
  void WriteShaderValues() const;
  Korva::Material* FindSkyboxMaterial();
  void DrawSkyboxIfNeeded();
  Culler& GetCuller();
  const VisibleNodes& GetVisibleRenderers() const { return m_VisibleRenderers; }
  IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
  RenderLoop& GetRenderLoop() { return *m_RenderLoop; }

  // Hooks of areas above: the terrains' per-camera cull (the script host's static
  // "Terrain.CullAllTerrains" call) and the skybox material of a camera (skybox component or
  // render settings).
  using CullAllTerrainsFunc = void (*)(int cullingMask);
  using SkyboxMaterialFunc = Korva::Material* (*)(Camera& camera);
  static void SetCullAllTerrainsFunc(CullAllTerrainsFunc func);
  static void SetSkyboxMaterialFunc(SkyboxMaterialFunc func);
  // The lens flares of the overlay step, drawn first (the flare area installs them).
  using RenderFlaresFunc = void (*)(Camera& camera);
  static void SetRenderFlaresFunc(RenderFlaresFunc func);
  // The last overlay step: the screen-space GUI elements of the camera's GUI layer.
  using RenderGUILayerFunc = void (*)(Camera& camera);
  static void SetRenderGUILayerFunc(RenderGUILayerFunc func);

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  void UpgradeClearFlags();
  void CheckHDR();
  void MarkProjectionDirty() { m_ProjectionStale = m_ViewProjectionStale = true; }
  void DrawDepthTextures();
  // One depth texture drawn with the replacement shader of that name; false when it was not.
  bool RenderDepthTexture(RenderTexture*& slot, const char* shaderName, int format,
                          const ColorRGBAf& clearColor, const char* propertyName);

  unsigned m_ClearFlags = kClearSkybox;
  ColorRGBAf m_BackGroundColor{49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 5 / 255.0f};
  Rectf m_NormalizedViewPortRect{0, 0, 1, 1};
  float m_Near = 0.3f;
  float m_Far = 1000.0f;
  float m_FieldOfView = 60.0f;
  bool m_Orthographic = false;
  float m_OrthographicSize = 100.0f;
  float m_Depth = 0.0f;
  BitField m_CullingMask;
  int m_RenderingPath = -1;
  PPtr<RenderTexture> m_TargetTexture;
  bool m_HDR = false;

  VisibleNodes m_VisibleRenderers;
  IntermediateRenderers m_IntermediateRenderers;
  Vector3f m_Velocity;
  Vector3f m_LastPosition;
  float m_LayerCullDistances[32] = {};
  float m_Aspect = 1.0f;
  std::unique_ptr<Culler> m_Culler;
  std::unique_ptr<RenderLoop> m_RenderLoop;
  mutable Matrix4x4f m_WorldToCameraMatrix;
  mutable Matrix4x4f m_ProjectionMatrix;
  mutable Matrix4x4f m_ViewProjectionMatrix;
  mutable bool m_ViewStale = true;
  mutable bool m_ProjectionStale = true;
  mutable bool m_ViewProjectionStale = true;
  mutable Matrix4x4f m_InverseViewMatrix;
  mutable Matrix4x4f m_InverseViewProjectionMatrix;
  mutable bool m_InverseViewStale = true;  // set whenever the matrix it inverts is rebuilt
  mutable bool m_InverseViewProjectionStale = true;
  bool m_AutoView = true;
  bool m_AutoProjection = true;
  bool m_AutoAspect = true;
  bool m_UseOcclusion = true;
  bool m_HDRActive = false;
  RenderTexture* m_CurrentTarget = nullptr;
  bool m_OpaqueFilterPath = false;
  int m_DepthTextureMode = 0;
  RenderTexture* m_DepthTexture = nullptr;
  RenderTexture* m_DepthNormalsTexture = nullptr;
};

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer) {
  transfer.SetVersion(2);
  Super::Transfer(transfer);
  transfer.Transfer(m_ClearFlags, "m_ClearFlags", 2048);
  transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 2048);
  transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
  transfer.Transfer(m_Near, "near clip plane");
  transfer.Transfer(m_Far, "far clip plane");
  transfer.Transfer(m_FieldOfView, "field of view", 2048);
  transfer.Transfer(m_Orthographic, "orthographic");
  transfer.Align();
  transfer.Transfer(m_OrthographicSize, "orthographic size");
  transfer.Transfer(m_Depth, "m_Depth");
  transfer.Transfer(m_CullingMask, "m_CullingMask");  // a BitField
  transfer.Transfer(m_RenderingPath, "m_RenderingPath");
  transfer.Transfer(m_TargetTexture, "m_TargetTexture");
  transfer.Transfer(m_HDR, "m_HDR");
}
