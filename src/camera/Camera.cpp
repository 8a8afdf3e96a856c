/*
 * Holds a camera's settings, derives its matrices, pixel rectangle and aspect from them, and
 * converts points between world, screen and viewport space. Setters store a value and raise stale
 * flags, and the const getters rebuild a matrix when it is next read, so code that changes an
 * input must also raise the matching flags. A matrix set from outside stays in force until it is
 * replaced or the matching reset is called. New depth, target texture or loaded data makes a
 * registered camera leave the render manager and join it again. World conversions use the cached
 * view-projection matrix or its inverse.
 */
#include "camera/Camera.h"

#include <cmath>

#include "baseclasses/MessageHandler.h"
#include "camera/GrabPass.h"
#include "camera/RenderLoop.h"
#include "camera/RenderManager.h"
#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "graphics/Transform.h"
#include "serialize/TransferNameConversions.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"
#include "shaderlab/Pass.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace {

// Only raises flags; the view matrix is rebuilt when it is next read, so several moves between two
// reads cost one rebuild.
void OnTransformChanged(Object* receiver, int, MessageData&) {
  static_cast<Camera*>(receiver)->MarkTransformDirty();
}

const char kHDRWithAAWarning[] =
    "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
    "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to "
    "use HDR.";
const char kHDRFormatWarning[] =
    "HDR RenderTexture format is not supported on this platform. This camera will render without "
    "HDR buffers.";

int QualityAntiAliasing() {
  QualitySettings* quality = GetQualitySettingsPtr();
  return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// The range test comes first because the format indexes a capability array; a negative format
// counts as unsupported.
bool DeviceSupportsRTFormat(int format) {
  return format >= 0 && format < kRenderTextureFormatCount &&
         gGraphicsCaps.supportedRenderTextureFormats[format];
}

// May return null, so callers need a fallback: the view matrix uses identity and GetPosition the
// origin.
Transform* CameraTransform(const Camera& camera) {
  return const_cast<Camera&>(camera).QueryComponent<Transform>();
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(Camera, false)

Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RenderLoop(std::make_unique<RenderLoop>(*this)) {
  // Room for 200 visible renderers up front, so smaller scenes don't regrow the list while
  // culling.
  m_VisibleRenderers.reserve(200);
}

Camera::~Camera() {
  // The manager may already be gone at this point, hence the pointer getter and the null test.
  if (RenderManager* manager = GetRenderManagerPtr()) manager->RemoveCamera(this);
  m_IntermediateRenderers.ClearFrom(0);
  m_Culler.reset();
}

void Camera::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged);
  // Screen-sized temporaries (image filters, scripts) take the rendering camera's pixel size.
  RenderBufferManager::SetCameraPixelSizeFunc([](float* width, float* height) {
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetActiveCamera() : nullptr;
    // Returning false leaves width and height unwritten, so the caller must have its own size for
    // the case of no active camera.
    if (camera == nullptr) return false;
    const Rectf rect = camera->GetScreenViewportRect();
    *width = rect.width;
    *height = rect.height;
    return true;
  });
  // Lets data saved under the old field name load into the field that Transfer calls
  // "orthographic".
  RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
  ShaderLab::SetGrabPassHandler(&FillGrabPassTexture);
}

// The target texture, culling mask, layer distances and matrices set from outside are not touched.
// m_AutoAspect is kept too, so the aspect of 1 lasts only until the next automatic update if that
// flag is on.
void Camera::Reset() {
  Super::Reset();
  m_ClearFlags = kClearSkybox;
  m_BackGroundColor = ColorRGBAf(49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 5 / 255.0f);
  m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
  m_Near = 0.3f;
  m_Far = 1000.0f;
  m_FieldOfView = 60.0f;
  m_Orthographic = false;
  m_OrthographicSize = 100.0f;
  m_Depth = 0.0f;
  m_RenderingPath = -1;
  m_HDR = false;
  m_Aspect = 1.0f;
  m_ViewStale = m_ProjectionStale = m_ViewProjectionStale = true;
}

// Near is clamped before far because far's limit depends on it: a perspective camera loaded with
// near 0 and far 0 ends with 0.01 and 0.02. Orthographic cameras may keep a zero or negative near
// plane. Path 5 becomes 2, and any negative path becomes -1, which means the player settings
// decide.
void Camera::CheckConsistency() {
  Super::CheckConsistency();
  if (m_RenderingPath > 2) m_RenderingPath = 2;
  if (m_RenderingPath < 0) m_RenderingPath = -1;
  if (!m_Orthographic && m_Near < 0.01f) m_Near = 0.01f;
  if (m_Far < m_Near + 0.01f) m_Far = m_Near + 0.01f;
}

void Camera::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  // Re-registers the camera as SetDepth and SetTargetTexture do, since loading may have changed
  // the same values.
  if ((mode & 1) == 0 && IsAddedToManager()) {
    GetRenderManager().RemoveCamera(this);
    GetRenderManager().AddCamera(this);
  }
  m_ViewStale = m_ProjectionStale = m_ViewProjectionStale = true;
  UpdateAutomaticAspect();
  UpgradeClearFlags();
  if (m_HDR) CheckHDR();
}

// Maps stored values outside the ClearFlags enum onto it. Values 1 to 4 return at once, so running
// it again on upgraded data changes nothing. The skybox test comes before the switch: a
// perspective camera with a stored 256 gets kClearSkybox if a skybox material is found, and
// kClearDepthOnly if not.
void Camera::UpgradeClearFlags() {
  if (m_ClearFlags >= 1 && m_ClearFlags <= 4) return;
  // Old files: the skybox bit wins when there is a skybox to draw.
  if (!m_Orthographic && FindSkyboxMaterial() != nullptr) {
    m_ClearFlags = kClearSkybox;
    return;
  }
  switch (m_ClearFlags) {
    case 256:
      m_ClearFlags = kClearDepthOnly;
      break;
    case 16384:
    case 16640:
      m_ClearFlags = kClearSolidColor;
      break;
    case 0:
      m_ClearFlags = kClearNothing;
      break;
    default:
      m_ClearFlags = kClearSkybox;
  }
}

// Only logs; m_HDR keeps its value. Both warnings can appear for one camera, as the tests are
// independent.
void Camera::CheckHDR() {
  if (QualityAntiAliasing() > 0 && GetEffectivePath() == 1)
    LogWarning(kHDRWithAAWarning, GetInstanceID());
  if (!IsGfxDevice() || !DeviceSupportsRTFormat(GetGfxDevice().GetDefaultHDRRTFormat()))
    LogWarning(kHDRFormatWarning, GetInstanceID());
}

void Camera::AddToManager() {
  GetRenderManager().AddCamera(this);
  UpdateAutomaticAspect();
  // Starting from the current position keeps the first Render from computing a velocity out of a
  // stale or unset last position.
  m_LastPosition = GetPosition();
  m_Velocity = Vector3f(0, 0, 0);
}

void Camera::RemoveFromManager() {
  // The culler is flushed while the camera is still registered. GetCuller creates one if the
  // camera has never culled.
  GetCuller().Flush();
  GetRenderManager().RemoveCamera(this);
}

Culler& Camera::GetCuller() {
  if (!m_Culler) m_Culler = std::make_unique<Culler>();
  return *m_Culler;
}

// Matrices.

const Matrix4x4f& Camera::GetProjectionMatrix() const {
  if (m_ProjectionStale) {
    // With a matrix set from outside, only the flag is cleared. Later changes of field of view,
    // planes or aspect then leave the matrix alone until ResetProjectionMatrix.
    if (m_AutoProjection) {
      if (m_Orthographic)
        m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect,
                                    -m_OrthographicSize, m_OrthographicSize, m_Near, m_Far);
      else
        m_ProjectionMatrix.SetPerspective(m_FieldOfView, m_Aspect, m_Near, m_Far);
    }
    m_ProjectionStale = false;
  }
  return m_ProjectionMatrix;
}

// m_ProjectionStale is cleared because the matrix is already final, while the product with the
// view matrix still has to be rebuilt.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix) {
  m_ProjectionMatrix = matrix;
  m_AutoProjection = false;
  m_ProjectionStale = false;
  m_ViewProjectionStale = true;
}

void Camera::ResetProjectionMatrix() {
  m_AutoProjection = true;
  MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const {
  if (m_ViewStale) {
    if (m_AutoView) {
      // Uses the transform without its scale, so scaling the object does not distort the view.
      Matrix4x4f worldToLocal = Matrix4x4f::kIdentity;
      if (Transform* transform = CameraTransform(*this))
        worldToLocal = transform->GetWorldToLocalMatrixNoScale();
      // The camera looks along its local +z, while view space looks along -z. A point 5 units
      // ahead has local z 5 and view z -5.
      Matrix4x4f flip;
      flip.SetScale(Vector3f(1, 1, -1));
      m_WorldToCameraMatrix = flip;
      m_WorldToCameraMatrix *= worldToLocal;
    }
    m_ViewStale = false;
    // The inverse is only marked here and computed when asked for.
    m_InverseViewStale = true;
  }
  return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix) {
  m_WorldToCameraMatrix = matrix;
  m_AutoView = false;
  m_ViewStale = false;
  m_InverseViewStale = true;
  m_ViewProjectionStale = true;
}

void Camera::ResetWorldToCameraMatrix() {
  m_AutoView = true;
  m_ViewStale = m_ViewProjectionStale = true;
}

// m_ViewProjectionStale is needed besides the other two flags: reading the projection or view
// matrix on its own clears that matrix's flag, and the product would otherwise look current.
const Matrix4x4f& Camera::GetViewProjectionMatrix() const {
  if (m_ViewProjectionStale || m_ViewStale || m_ProjectionStale) {
    m_ViewProjectionMatrix = GetProjectionMatrix();
    m_ViewProjectionMatrix *= GetWorldToCameraMatrix();
    m_ViewProjectionStale = false;
    m_InverseViewProjectionStale = true;
  }
  return m_ViewProjectionMatrix;
}

// The inverses are kept until the matrix they invert is rebuilt: every screen conversion needs
// one, and scripts convert many points per frame with a camera that has not moved.
Matrix4x4f Camera::GetInverseViewMatrix() const {
  // This call has to come before the flag test, because rebuilding the view matrix is what raises
  // m_InverseViewStale.
  const Matrix4x4f& view = GetWorldToCameraMatrix();
  if (m_InverseViewStale) {
    InvertMatrix4x4(view, m_InverseViewMatrix);
    m_InverseViewStale = false;
  }
  return m_InverseViewMatrix;
}

Matrix4x4f Camera::GetInverseViewProjectionMatrix() const {
  // Fetched first for the same reason as in GetInverseViewMatrix: the rebuild raises the flag
  // tested below.
  const Matrix4x4f& viewProjection = GetViewProjectionMatrix();
  if (m_InverseViewProjectionStale) {
    InvertMatrix4x4(viewProjection, m_InverseViewProjectionMatrix);
    m_InverseViewProjectionStale = false;
  }
  return m_InverseViewProjectionMatrix;
}

namespace {
// True when the upper 3x3 part is purely diagonal. Off-centre or skewed projections fail the test,
// and the callers then fall back to the stored plane distances.
bool ReadsPlanesFromMatrix(const Matrix4x4f& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (r != c && m.Get(r, c) != 0.0f) return false;
  return true;
}
}  // namespace

// For a matrix set from outside, the near plane is row 3 plus row 2, and its offset divided by the
// length of its normal is the distance. With m22 = -2, m23 = -3, m32 = -1 and m33 = 0, the normal
// is (0, 0, -3) and the offset -3, which gives 3 / 3 = 1.
float Camera::GetEffectiveNear() const {
  if (m_AutoProjection) return m_Near;
  const Matrix4x4f& m = GetProjectionMatrix();
  if (!ReadsPlanesFromMatrix(m)) return m_Near;
  const Vector3f sum(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1),
                     m.Get(3, 2) + m.Get(2, 2));
  return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(sum);
}

// The far plane is row 3 minus row 2. The matrix from the GetEffectiveNear example gives a normal
// of (0, 0, 1) and an offset of 3, so the distance is 3.
float Camera::GetEffectiveFar() const {
  if (m_AutoProjection) return m_Far;
  const Matrix4x4f& m = GetProjectionMatrix();
  if (!ReadsPlanesFromMatrix(m)) return m_Far;
  const Vector3f difference(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1),
                            m.Get(3, 2) - m.Get(2, 2));
  return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(difference);
}

// Builds from the camera's settings with other clip planes. It neither reads nor changes the
// cached matrix, so a projection set from outside is not reflected.
Matrix4x4f Camera::BuildProjection(float zNear, float zFar) const {
  Matrix4x4f m;
  if (m_Orthographic)
    m.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
               m_OrthographicSize, zNear, zFar);
  else
    m.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
  return m;
}

// Settings.

void Camera::SetFov(float fov) {
  m_FieldOfView = fov;
  MarkProjectionDirty();
}
void Camera::SetNear(float value) {
  m_Near = value;
  MarkProjectionDirty();
}
void Camera::SetFar(float value) {
  m_Far = value;
  MarkProjectionDirty();
}
void Camera::SetOrthographicSize(float size) {
  m_OrthographicSize = size;
  MarkProjectionDirty();
}
void Camera::SetOrthographic(bool value) {
  m_Orthographic = value;
  MarkProjectionDirty();
}
// Turns automatic aspect off; window, viewport or target changes no longer alter it until
// RecomputeAspect is called.
void Camera::SetAspect(float aspect) {
  m_Aspect = aspect;
  m_AutoAspect = false;
  MarkProjectionDirty();
}

void Camera::SetDepth(float depth) {
  m_Depth = depth;
  if (IsAddedToManager()) {
    GetRenderManager().RemoveCamera(this);
    GetRenderManager().AddCamera(this);
  }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect) {
  m_NormalizedViewPortRect = rect;
  UpdateAutomaticAspect();
}

// On a wrong count the old distances stay in place. A distance of 0 means the layer uses the far
// plane, see FillCullingParameters.
bool Camera::SetLayerCullDistances(const float* values, int count, const char** error) {
  if (count != 32) {
    if (error != nullptr)
      *error = " Array needs to contain exactly 32 floats for layerCullDistances.";
    return false;
  }
  for (int i = 0; i < 32; ++i) m_LayerCullDistances[i] = values[i];
  return true;
}

RenderTexture* Camera::GetTargetTexture() const { return m_TargetTexture.Dereference(); }

void Camera::SetTargetTexture(RenderTexture* texture) {
  // Compares instance IDs rather than pointers, so a reference to a texture that no longer exists
  // still differs from null and can be cleared.
  if (m_TargetTexture.GetInstanceID() == (texture != nullptr ? texture->GetInstanceID() : 0))
    return;
  RenderManager& manager = GetRenderManager();
  // Both facts are read before the reference changes and the camera leaves the manager, since
  // either step could alter the answers.
  const bool wasActive = manager.GetActiveCamera() == this;
  const bool oldExisted = GetTargetTexture() != nullptr;
  m_TargetTexture = texture;
  if (IsAddedToManager()) {
    manager.RemoveCamera(this);
    manager.AddCamera(this);
  }
  if (wasActive && oldExisted && texture != nullptr) manager.SetActiveCamera(this);
}

// Pixel rectangle and aspect.

Rectf Camera::GetScreenViewportRect() const {
  float w, h;
  if (RenderTexture* target = GetTargetTexture()) {
    w = static_cast<float>(target->GetWidth());
    h = static_cast<float>(target->GetHeight());
  } else {
    const Rectf window = GetRenderManager().GetWindowRectangle();
    w = window.width;
    h = window.height;
  }
  // Clips the viewport to the target. On an 800 x 600 target, x = -0.25 with width 1 starts at
  // -200 and ends at 600, giving x 0 and width 600. A rectangle wholly outside gets size 0, not a
  // negative one.
  const Rectf& v = m_NormalizedViewPortRect;
  const float x = v.x * w, y = v.y * h;
  Rectf r;
  r.x = std::max(x, 0.0f);
  r.y = std::max(y, 0.0f);
  r.width = std::max(std::min(x + v.width * w, w) - r.x, 0.0f);
  r.height = std::max(std::min(y + v.height * h, h) - r.y, 0.0f);
  return r;
}

Rectf Camera::GetDrawRect() const {
  // While drawing into a temporary that is not the camera's own target, the whole temporary is
  // used.
  if (m_CurrentTarget != nullptr && m_CurrentTarget != GetTargetTexture())
    return Rectf(0, 0, static_cast<float>(m_CurrentTarget->GetWidth()),
                 static_cast<float>(m_CurrentTarget->GetHeight()));
  return GetScreenViewportRect();
}

// Also switches automatic aspect back on, which undoes SetAspect. A zero height gives 1 instead of
// a division by zero.
void Camera::RecomputeAspect() {
  const Rectf r = GetScreenViewportRect();
  m_Aspect = r.height != 0.0f ? r.width / r.height : 1.0f;
  m_AutoAspect = true;
  MarkProjectionDirty();
}

void Camera::UpdateAutomaticAspect() {
  if (m_AutoAspect) RecomputeAspect();
}

Vector3f Camera::GetPosition() const {
  Transform* transform = CameraTransform(*this);
  return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// Resolves -1 through the player settings, or to 1 without them. Paths 1 and 2 both become 1 where
// the device has the shader support and 0 where it does not, so 2 is never returned.
int Camera::GetEffectivePath() const {
  int path = m_RenderingPath;
  if (path == -1) {
    PlayerSettings* settings = GetPlayerSettingsPtr();
    path = settings != nullptr ? settings->GetRenderingPath() : 1;
  }
  if (path == 1 || path == 2)
    return gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.hasShaderRenderPaths ? 1 : 0;
  return path;
}

// The comparisons are written so that NaN fails them. Besides a visible viewport and near below
// far, a perspective camera needs a positive near plane, which an orthographic one does not.
bool Camera::CanRender() const {
  const Rectf& v = m_NormalizedViewPortRect;
  if (!(v.width > 0.00001f && v.height > 0.00001f)) return false;
  if (!(v.x < 1 && v.x + v.width > 0 && v.y < 1 && v.y + v.height > 0)) return false;
  if (!(m_Near < m_Far)) return false;
  if (m_Orthographic) return std::fabs(m_OrthographicSize) >= 0.000001f;
  return m_Near > 0 && std::fabs(m_FieldOfView) >= 0.000001f;
}

// Conversions.

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* ok) const {
  const PixelRect viewport = RoundRectToPixels(GetScreenViewportRect());
  Vector3f out;
  const bool projected =
      ProjectToPixels(point, GetCameraToWorldMatrix(), GetViewProjectionMatrix(), viewport, out);
  if (ok != nullptr) *ok = projected;
  return out;
}

// Needs a viewport of nonzero width and height, as both are divisors; z passes through unchanged.
Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const {
  const Vector3f screen = WorldToScreenPoint(point);
  const Rectf r = GetScreenViewportRect();
  return Vector3f((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* ok) const {
  const PixelRect viewport = RoundRectToPixels(GetScreenViewportRect());
  Vector3f out;
  const bool done = UnprojectFromPixels(point, GetCameraToWorldMatrix(),
                                        GetInverseViewProjectionMatrix(), viewport, out);
  if (ok != nullptr) *ok = done;
  return out;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const {
  const Rectf r = GetScreenViewportRect();
  return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const {
  const Rectf r = GetScreenViewportRect();
  return Vector3f(point.x * r.width + r.x, point.y * r.height + r.y, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const {
  return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

// Unprojects the pixel at two depths one unit apart and takes the direction between them, so the
// ray starts on the near plane and not at the camera. If either step fails, the result is the
// camera position with world +z.
CameraRay Camera::ScreenPointToRay(const Vector2f& point) const {
  bool ok1 = false, ok2 = false;
  const Vector3f p1 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_Near), &ok1);
  const Vector3f p2 = ScreenToWorldPoint(Vector3f(point.x, point.y, m_Near + 1.0f), &ok2);
  if (!ok1 || !ok2) return CameraRay{GetPosition(), Vector3f(0, 0, 1)};
  return CameraRay{p1, Normalize(p2 - p1)};
}

// Measures between two corners of the viewport that share the same y, both taken at the far
// distance.
float Camera::GetFarPlaneWorldWidth() const {
  const Rectf r = GetScreenViewportRect();
  const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_Far));
  const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_Far));
  return Magnitude(b - a);
}
