// Camera's per-frame work: culling, preparing the target, viewport, matrices and built-in shader
// values, clearing, the render loop and what is drawn after the scene.

#include <chrono>
#include <cmath>

#include "camera/Camera.h"
#include "camera/GrabPass.h"
#include "camera/ImageFilters.h"
#include "camera/RenderLoop.h"
#include "camera/RenderManager.h"
#include "camera/Skybox.h"
#include "core/FrameProfile.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "lighting/RenderSettings.h"
#include "math/ColorSpace.h"
#include "renderer/CullingParameters.h"
#include "renderer/LODGroup.h"
#include "renderer/Renderer.h"
#include "settings/QualitySettings.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

// Shared by all cameras and null until installed, so the code tests each hook before calling it.
Camera::CullAllTerrainsFunc gCullAllTerrains = nullptr;
Camera::SkyboxMaterialFunc gSkyboxMaterial = nullptr;
Camera::RenderGUILayerFunc gRenderGUILayer = nullptr;
Camera::RenderFlaresFunc gRenderFlares = nullptr;

// Without quality settings this gives 0, which PrepareDevice takes as no multisampling and as no
// obstacle to HDR.
int RenderingAntiAliasing() {
  QualitySettings* quality = GetQualitySettingsPtr();
  return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// The device can resolve multisampled buffers.
bool DeviceResolvesMultisampling() { return gGraphicsCaps.hasMultisample; }

void SetVector(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w) {
  values.SetVector(index, x, y, z, w);
}

}  // namespace

void Camera::SetCullAllTerrainsFunc(CullAllTerrainsFunc func) { gCullAllTerrains = func; }
void Camera::SetSkyboxMaterialFunc(SkyboxMaterialFunc func) { gSkyboxMaterial = func; }
void Camera::SetRenderGUILayerFunc(RenderGUILayerFunc func) { gRenderGUILayer = func; }
void Camera::SetRenderFlaresFunc(RenderFlaresFunc func) { gRenderFlares = func; }

// Fills the six planes and returns in baseFarDistance the offset to which a view distance is added
// to get a far plane's d.
void Camera::CalculateFrustumPlanes(CullingParameters& parameters, const Matrix4x4f& worldToClip,
                                    float farDistance, float& baseFarDistance) const {
  FrustumPlanesFromMatrix(worldToClip, parameters.planes);
  // With a view matrix set from outside, the transform says nothing about the view, so the planes
  // from the matrix are kept. Subtracting farDistance lets the caller add it back and arrive at
  // the same far plane.
  if (!m_AutoView) {
    baseFarDistance = parameters.planes[5].d - farDistance;
    return;
  }
  const Vector3f position = GetPosition();
  const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
  // The third column of the camera-to-world matrix is the backward axis, so its negation is the
  // view direction.
  const Vector3f view = Normalize(Vector3f(-cameraToWorld.GetPtr()[8], -cameraToWorld.GetPtr()[9],
                                           -cameraToWorld.GetPtr()[10]));
  // Near and far are rebuilt from the position and view direction. For a camera at z = 10 looking
  // along +z with near 0.3 and far 1000, the near plane's d is -10 - 0.3 = -10.3. The far plane's
  // d starts at 10, which becomes the base, and ends at 1010.
  parameters.planes[4] = PlaneThroughPoint(view, position);
  parameters.planes[4].d -= m_Near;
  parameters.planes[5] = PlaneThroughPoint(view * -1.0f, position);
  baseFarDistance = parameters.planes[5].d;
  parameters.planes[5].d += farDistance;
}

void Camera::FillCullingParameters(CullingParameters& p, bool useOcclusion) const {
  p.worldToClipMatrix = GetViewProjectionMatrix();
  p.position = GetPosition();
  float baseFar = 0.0f;
  CalculateFrustumPlanes(p, p.worldToClipMatrix, m_Far, baseFar);
  p.lodPosition = p.position;
  p.lodFieldOfView = m_FieldOfView;
  p.lodOrthoSize = m_OrthographicSize;
  p.lodViewportHeight = static_cast<int32_t>(GetScreenViewportRect().height);
  p.planeCount = 6;
  p.cullingMask = GetCullingMask();
  p.isOrthographic = m_Orthographic;
  p.useOcclusion = useOcclusion;
  p.lodMasks = nullptr;
  p.occlusionBuffer = nullptr;
  // Each layer gets its own far plane offset. With a base of 10 and a far distance of 1000, a
  // layer distance of 50 gives 60, while 0 gives 1010, the same as the far plane itself.
  for (int i = 0; i < 32; ++i)
    p.layerCullDistances[i] =
        baseFar + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_Far);
  p.layerCullMode = kLayerCullPlanar;
}

void Camera::Cull(bool forced) {
  // Cleared before the CanRender test, so a camera that cannot render doesn't keep the previous
  // frame's list.
  m_VisibleRenderers.clear();
  if (!CanRender()) return;
  BeginRenderingOrCulling();
  // Sent before the culling parameters are filled, so changes that a handler makes to the camera
  // still count in this cull.
  if (Korva::GameObject* go = GetGameObjectPtr()) go->SendMessage(kOnPreCull);
  if (QualitySettings* quality = GetQualitySettingsPtr()) {
    LODGroupManager& lod = GetLODGroupManager();
    lod.SetLODBias(quality->GetCurrent().lodBias);
    lod.SetMaximumLODLevel(quality->GetCurrent().maximumLODLevel);
  }
  // The frame profile's culling stage: the terrains' and the renderers' culls.
  FrameStageScope culling(kFrameStageCulling);
  CullingParameters parameters;
  FillCullingParameters(parameters, m_UseOcclusion);
  // Terrains are culled even when the camera is disabled and the cull is not forced; the renderer
  // cull below is stricter.
  if (parameters.cullingMask != 0 && gCullAllTerrains != nullptr)
    gCullAllTerrains(static_cast<int>(parameters.cullingMask));
  if ((IsActive() && GetEnabled()) || forced)
    GetCuller().Cull(parameters, &m_IntermediateRenderers, m_VisibleRenderers);
  EndRenderingOrCulling();
}

// Chooses the target and loads the camera's state into the device. Without kRenderSetTarget the
// active texture and device viewport stay as they are, which RenderDepthTexture and
// RenderFromScript rely on.
void Camera::PrepareDevice(int flags) {
  GfxDevice& device = GetGfxDevice();
  const int antiAliasing = RenderingAntiAliasing();
  bool opaquePath = m_RenderLoop->HasOpaqueImageFilters();
  // Multisampling rules out the opaque filter path, so such filters don't split the frame.
  if (DeviceResolvesMultisampling() && antiAliasing > 1) opaquePath = false;
  m_OpaqueFilterPath = opaquePath;
  // Has to run before the target is chosen below, which asks the render loop for its filter
  // target.
  if (flags & kRenderPrepareFilters)
    m_RenderLoop->PrepareImageFilters(opaquePath, m_HDR && m_HDRActive);

  RenderTexture* target = GetTargetTexture();
  // Draws straight to the screen when there is no target texture and either multisampling is on or
  // the clear mode keeps existing colour. Such a clear mode builds on what the screen already
  // shows, which a temporary would not contain. Otherwise a filter target takes precedence over
  // the camera's own texture.
  if (!opaquePath && target == nullptr &&
      ((DeviceResolvesMultisampling() && antiAliasing > 1) ||
       (m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor)))
    m_CurrentTarget = nullptr;
  else
    m_CurrentTarget = m_RenderLoop->GetImageFilterTarget() != nullptr
                          ? m_RenderLoop->GetImageFilterTarget()
                          : target;

  RenderManager& manager = GetRenderManager();
  // The manager is given the camera's own viewport even when the device viewport below covers a
  // whole temporary.
  manager.SetCurrentPixelViewport(RoundRectToPixels(GetScreenViewportRect()));
  if (flags & kRenderSetTarget) {
    RenderTexture::SetActive(m_CurrentTarget);
    PixelRect viewport = m_CurrentTarget == nullptr ? manager.GetCurrentPixelViewport()
                                                    : RoundRectToPixels(GetDrawRect());
    MirrorViewportForDevice(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  }
  device.SetProjectionMatrix(GetProjectionMatrix());
  device.SetViewMatrix(GetWorldToCameraMatrix());
  WriteShaderValues();
  // HDR needs a supported format and antialiasing of exactly 0. The flag is set last, so the
  // filter preparation above sees the value left by the previous call.
  const int hdrFormat = device.GetDefaultHDRRTFormat();
  m_HDRActive = hdrFormat >= 0 && hdrFormat < kRenderTextureFormatCount &&
                gGraphicsCaps.supportedRenderTextureFormats[hdrFormat] && antiAliasing == 0;
}

// Unknown flag values clear everything, like kClearSolidColor. kClearNothing returns before any
// device state is touched.
void Camera::ClearTarget(unsigned clearFlags, const Rectf& rect, const ColorRGBAf& color) {
  unsigned deviceFlags;
  switch (clearFlags) {
    case kClearDepthOnly:
      deviceFlags = kGfxClearDepth | kGfxClearStencil;
      break;
    case kClearNothing:
      return;
    case kClearSkybox:
      // With a skybox material the colour is left alone, since the sky will be drawn over it;
      // without one the background colour fills in.
      deviceFlags = FindSkyboxMaterial() != nullptr ? (kGfxClearDepth | kGfxClearStencil)
                                                    : static_cast<unsigned>(kGfxClearAll);
      break;
    default:
      deviceFlags = kGfxClearAll;
  }
  GfxDevice& device = GetGfxDevice();
  // The scissor confines the clear to the camera's rectangle, so pixels of other cameras on the
  // same target survive.
  PixelRect scissor = RoundRectToPixels(rect);
  MirrorViewportForDevice(device, scissor);
  device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
  // Adds the time spent in the Clear call, in nanoseconds, to the frame's running total.
  const auto start = std::chrono::steady_clock::now();
  const float rgba[4] = {color.r, color.g, color.b, color.a};
  device.Clear(deviceFlags, rgba, 1.0f, 0);
  device.GetFrameStats().clearTime +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  device.DisableScissor();
}

void Camera::WriteShaderValues() const {
  GfxDevice& device = GetGfxDevice();
  BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
  const Vector3f position = GetPosition();
  SetVector(values, kShaderVecWorldSpaceCameraPos, position.x, position.y, position.z, 0);
  // These come from the transform, not from the view matrix: they have no z flip and ignore a view
  // matrix set from outside. Without a transform both stay identity.
  Matrix4x4f localToWorld = Matrix4x4f::kIdentity, worldToLocal = Matrix4x4f::kIdentity;
  if (Transform* transform = const_cast<Camera*>(this)->QueryComponent<Transform>()) {
    localToWorld = transform->GetLocalToWorldMatrixNoScale();
    worldToLocal = transform->GetWorldToLocalMatrixNoScale();
  }
  values.matrices[kShaderMatWorldToCamera] = worldToLocal;
  values.matrices[kShaderMatCameraToWorld] = localToWorld;
  if (ShaderLab::g_GlobalProperties != nullptr) {
    Matrix4x4f reflection = localToWorld;
    reflection.Scale(Vector3f(1, -1, 1));
    ShaderLab::g_GlobalProperties->SetMatrix(ShaderLab::PropertyName("_Reflection"), reflection);
  }
  TimeManager* time = GetTimeManagerPtr();
  const float t = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
  // At t = 20 the vector is (1, 20, 40, 60).
  SetVector(values, kShaderVecTime, t / 20, t, 2 * t, 3 * t);
  SetVector(values, kShaderVecSinTime, std::sin(t / 8), std::sin(t / 4), std::sin(t / 2),
            std::sin(t));
  SetVector(values, kShaderVecCosTime, std::cos(t / 8), std::cos(t / 4), std::cos(t / 2),
            std::cos(t));
  const float pi = 3.14159265358979f;
  // The multiples of t are wrapped at pi: at t = 4 the first two are about 0.858 and 1.717.
  SetVector(values, kShaderVecPiTime, std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi),
            std::fmod(4 * t, pi));
  // The effective planes are used so that the values match a projection matrix set from outside
  // where its planes can be read.
  const float n = GetEffectiveNear(), f = GetEffectiveFar();
  SetVector(values, kShaderVecProjectionParams, device.GetInvertProjectionMatrix() ? -1.0f : 1.0f,
            n, f, 1.0f / f);
  // Lets a shader turn a depth value d into a fraction of the far distance as 1 / (x * d + y).
  // With near 1 and far 100, x is -99 and y is 100, so d = 0 gives 0.01 and d = 1 gives 1.
  SetVector(values, kShaderVecZBufferParams, 1 - f / n, f / n, (1 - f / n) / f, (f / n) / f);
  const Rectf r = GetScreenViewportRect();
  // The last two hold one plus the size of a pixel: an 800 pixel width gives 1.00125.
  SetVector(values, kShaderVecScreenParams, r.width, r.height, 1 + 1 / r.width, 1 + 1 / r.height);
  // Middle grey is converted when working in linear space; the alpha of 0.5 is not.
  const float grey = GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(0.5f) : 0.5f;
  SetVector(values, kShaderVecColorSpaceGrey, grey, grey, grey, 0.5f);
}

// An installed hook decides alone, even if it returns null. Without it, an enabled skybox
// component that has a material comes first, and a disabled or empty one falls through to the
// render settings. The result may be null.
Korva::Material* Camera::FindSkyboxMaterial() {
  if (gSkyboxMaterial != nullptr) return gSkyboxMaterial(*this);
  Korva::GameObject* go = GetGameObjectPtr();
  auto* skybox =
      go != nullptr ? dynamic_cast<Skybox*>(go->QueryComponent(Skybox::kClassID)) : nullptr;
  if (skybox != nullptr && skybox->GetEnabled())
    if (Korva::Material* material = skybox->GetMaterial()) return material;
  RenderSettings* settings = GetRenderSettings();
  return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::DrawSkyboxIfNeeded() {
  if (m_ClearFlags != kClearSkybox) return;
  RenderSkybox(FindSkyboxMaterial(), *this);
}

namespace {

// The keyword is created on first use and its number reused for later calls.
int SoftParticlesKeyword() {
  static const int keyword = ShaderLab::CreateShaderKeyword("SOFTPARTICLES_ON");
  return keyword;
}

}  // namespace

// Needs the visible list of a preceding Cull. A missing or unsupported shader returns before the
// slot is touched; a failed buffer request leaves it null. On success the caller's slot owns a
// temporary that Render gives back at the end of the frame.
bool Camera::RenderDepthTexture(RenderTexture*& slot, const char* shaderName, int format,
                                const ColorRGBAf& clearColor, const char* propertyName) {
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
  if (shader == nullptr || !shader->IsSupported()) return false;
  if (shader->GetShaderLabShader() == nullptr) return false;
  RenderBufferManager& buffers = GetRenderBufferManager();
  if (slot != nullptr) buffers.ReleaseTempBuffer(slot);
  slot = nullptr;
  const PixelRect size = RoundRectToPixels(GetScreenViewportRect());
  slot = buffers.GetTempBuffer(size.width, size.height, 2, format, false, false,
                               RenderBufferManager::kReadWriteDefault);
  if (slot == nullptr) return false;
  // The texture is made active first and PrepareDevice is called with no flags, so that it loads
  // matrices and shader values without switching the target.
  RenderTexture::SetActive(slot);
  GfxDevice& device = GetGfxDevice();
  const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
  device.Clear(kGfxClearAll, color, 1.0f, 0);
  PrepareDevice(0);
  BeginRenderingOrCulling();
  RenderReplacementShaderLoop(m_VisibleRenderers, *shader, "RenderType");
  EndRenderingOrCulling();
  device.SetNormalizationMode(0, false);
  // Published globally so that shaders drawn later in the frame can sample it by name.
  if (ShaderLab::g_GlobalProperties != nullptr)
    ShaderLab::g_GlobalProperties->SetTexture(ShaderLab::PropertyName(propertyName), slot);
  return true;
}

void Camera::DrawDepthTextures() {
  // Keywords are global, so the one a previous camera may have enabled is switched off before any
  // early return.
  ShaderLab::DisableShaderKeyword(SoftParticlesKeyword());
  const int modes = m_DepthTextureMode;
  // The depth format is required for both modes, including the depth-and-normals texture, which is
  // stored as ARGB32.
  if (modes == 0 || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderLevel < 20 ||
      !gGraphicsCaps.supportedRenderTextureFormats[RenderTexture::kFormatDepth])
    return;
  QualitySettings* quality = GetQualitySettingsPtr();
  if (quality != nullptr && quality->GetCurrent().softParticles && (modes & kDepthTexture))
    ShaderLab::EnableShaderKeyword(SoftParticlesKeyword());
  if (!CanRender()) return;
  bool made = false;
  if (modes & kDepthTexture)
    made |= RenderDepthTexture(m_DepthTexture, "Hidden/Camera-DepthTexture",
                               RenderTexture::kFormatDepth, ColorRGBAf(1, 1, 1, 1),
                               "_CameraDepthTexture");
  if (modes & kDepthNormalsTexture)
    made |= RenderDepthTexture(m_DepthNormalsTexture, "Hidden/Camera-DepthNormalTexture",
                               RenderTexture::kFormatARGB32, ColorRGBAf(0.5f, 0.5f, 1, 1),
                               "_CameraDepthNormalsTexture");
  // Detaches the depth texture, so that it isn't still the active target when the main pass
  // begins.
  if (made) RenderTexture::SetActive(nullptr);
}

// Draws the list left by Cull, so Cull has to run first. The order is fixed: depth textures,
// device setup, clear, render loop, overlays and final filters, then release of the frame's
// temporaries.
void Camera::Render(int flags) {
  if (!CanRender()) return;
  BeginRenderingOrCulling();
  const Vector3f p = GetPosition();
  TimeManager* time = GetTimeManagerPtr();
  // Moving 0.5 units in a frame of 0.02 seconds gives 0.5 * 50 = 25 units per second. Without a
  // time manager the velocity is zero.
  m_Velocity = (p - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
  m_LastPosition = p;
  RenderManager& manager = GetRenderManager();
  manager.SetActiveCamera(this);
  // Comes before the main PrepareDevice because it changes the active target and the shader
  // values.
  DrawDepthTextures();
  PrepareDevice(flags | kRenderPrepareFilters);

  GfxDevice& device = GetGfxDevice();
  // Remembered now because a callback may destroy the camera, after which its members can't be
  // read.
  const int id = GetInstanceID();
  if (Korva::GameObject* go = GetGameObjectPtr()) go->SendMessage(kOnPreRender);
  RenderTexture* active = RenderTexture::GetActive();
  // Matches the clear to its target: a texture's own sRGB setting, or the project's colour space
  // for the screen. It is switched off again right after the clear.
  device.SetSRGBWrite(active != nullptr ? active->GetSRGBReadWrite()
                                        : GetActiveColorSpace() == kLinearColorSpace);
  ClearTarget(m_ClearFlags, GetDrawRect(), ConvertToActiveColorSpace(m_BackGroundColor));
  device.SetSRGBWrite(false);
  DoRenderLoop(*m_RenderLoop, GetEffectivePath(), m_VisibleRenderers);
  device.SetNormalizationMode(0, false);
  // Compares the pointer without following it. On a mismatch the exit closes the rendering bracket
  // and drops the grab textures, touching no member.
  if (Object::LookupInstanceID(id) != this) {
    EndRenderingOrCulling();  // destroyed by a render callback
    ReleaseGrabTextures();
    return;
  }
  if (Korva::GameObject* go = GetGameObjectPtr()) go->SendMessage(kOnPostRender);

  RenderTexture* target = GetTargetTexture();
  // A disabled camera skips the overlays and final filters unless the caller asks for them, as
  // RenderFromScript does.
  if ((flags & kRenderOverlaysWhenDisabled) || GetEnabled()) {
    if (gRenderFlares != nullptr) gRenderFlares(*this);
    manager.CallOnRenderObject();
    m_RenderLoop->RunFinalImageFilters(target);
    // The filters have written to the real target by now, so GetDrawRect answers with the camera's
    // viewport again for the GUI layer.
    m_CurrentTarget = target;
    if (gRenderGUILayer != nullptr) gRenderGUILayer(*this);
  } else {
    m_CurrentTarget = target;
  }
  EndRenderingOrCulling();
  m_IntermediateRenderers.ClearFrom(0);
  m_RenderLoop->ReleaseFrameResources();
  // What grab passes took lives as long as the camera's rendering.
  ReleaseGrabTextures();
  RenderBufferManager& buffers = GetRenderBufferManager();
  // Held until after the overlays, which may still sample them. Clearing the pointers makes
  // GetDepthTexture return null between frames.
  if (m_DepthTexture != nullptr) buffers.ReleaseTempBuffer(m_DepthTexture);
  if (m_DepthNormalsTexture != nullptr) buffers.ReleaseTempBuffer(m_DepthNormalsTexture);
  m_DepthTexture = m_DepthNormalsTexture = nullptr;
}

void Camera::RegisterScriptFilter(const ImageFilter& filter) {
  m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

// Behaviour and invoker together pick the filter, so both must match those it was registered with.
void Camera::UnregisterScriptFilter(Object* behaviour, ImageFilter::Invoker invoker) {
  m_RenderLoop->GetImageFilters().RemoveImageFilter(behaviour, invoker);
}

// Renders at once, possibly in the middle of another camera's frame, so the device state and
// active camera are saved first and put back afterwards. The cull is forced and overlays are
// requested, so a disabled camera draws in full. Code after Render works from locals, as this
// camera may be gone by then.
void Camera::RenderFromScript(int flags) {
  UpdateAllRenderers();
  GfxDevice& device = GetGfxDevice();
  int viewport[4];
  device.GetViewport(viewport);
  RenderTexture* savedTexture = RenderTexture::GetActive();
  RenderManager& manager = GetRenderManager();
  Camera* savedCamera = manager.GetActiveCamera();
  // The ID is kept beside the pointer so that the camera can be checked later without
  // dereferencing a pointer that may be dangling.
  const int savedCameraID = savedCamera != nullptr ? savedCamera->GetInstanceID() : 0;
  SavedDeviceMatrices matrices;
  SaveDeviceMatrices(matrices);

  manager.SetActiveCamera(this);
  UpdateAutomaticAspect();
  CullForced();
  Render(flags | kRenderOverlaysWhenDisabled);

  // The camera that was active may have gone during the render.
  Camera* restored = savedCameraID != 0 && Object::LookupInstanceID(savedCameraID) == savedCamera
                         ? savedCamera
                         : nullptr;
  manager.SetActiveCamera(restored);
  // Reloads the restored camera's shader values and current target. It also overwrites the device
  // matrices, so the saved target, viewport and matrices must be put back after it.
  if (restored != nullptr) restored->PrepareDevice(0);
  RenderTexture::SetActive(savedTexture);
  device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  RestoreDeviceMatrices(matrices);
}
