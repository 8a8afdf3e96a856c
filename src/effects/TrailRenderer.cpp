/*
 * Records where a moving object has been and draws that path as a ribbon. A transform message only
 * sets a flag; the registration pass then drops expired points from the back of two parallel
 * deques, may add the current position at the front, and decides visibility. Drawing has the strip
 * builder write camera-space vertices into the streaming buffer and refits the bounds to the
 * points drawn. Both deques must change together, since one index means the same point in each.
 */
#include "effects/TrailRenderer.h"

#include <vector>

#include "baseclasses/MessageHandler.h"
#include "camera/Camera.h"
#include "camera/RenderManager.h"
#include "gfx/ChannelBindings.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "scene/GameObjectUtility.h"

namespace {

// Key 0 belongs to the newest point, so a reset trail is opaque white for three quarters of its
// length and fades out over the last.
const ColorRGBA32 kResetColors[5] = {{255, 255, 255, 255},
                                     {255, 255, 255, 255},
                                     {255, 255, 255, 255},
                                     {255, 255, 255, 255},
                                     {255, 255, 255, 0}};

void OnTransformChanged(Object* receiver, int, MessageData&) {
  static_cast<TrailRenderer*>(receiver)->MarkPositionDirty();
}

// Goes through minimum and maximum: a box from 0 to 2 grown by a point at 4 runs from 0 to 4, so
// centre 2 and half size 2.
void Grow(AABB& box, const Vector3f& point) {
  MinMaxAABB m(box.GetMin(), box.GetMax());
  m.Encapsulate(point);
  box = AABB((m.m_Min + m.m_Max) * 0.5f, (m.m_Max - m.m_Min) * 0.5f);
}

}  // namespace

IMPLEMENT_OBJECT_CLASS(TrailRenderer, false)

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererTrail, label, mode) {
  for (int i = 0; i < 5; ++i) m_Colors[i] = kResetColors[i];
  SetVisible(false);
}

TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged);
}

void TrailRenderer::Reset() {
  Super::Reset();
  m_PositionDirty = true;
  m_Builder.startWidth = m_Builder.endWidth = 1.0f;
  m_Time = 5.0f;
  m_MinVertexDistance = 0.1f;
  for (int i = 0; i < 5; ++i) m_Colors[i] = kResetColors[i];
  m_Positions.clear();
  m_Times.clear();
}

void TrailRenderer::UpdateTransformInfo() {
  TransformInfo& info = m_TransformInfo;
  Transform* transform = QueryComponent<Transform>();
  info.invScale = 1.0f;
  info.worldAABB = m_PointBounds;
  if (transform == nullptr) {
    info.worldMatrix = Matrix4x4f::kIdentity;
    info.localAABB = m_PointBounds;
    return;
  }
  info.transformType =
      static_cast<uint32_t>(transform->GetLocalToWorldMatrixAndType(info.worldMatrix));
  Vector3f position;
  Quaternionf rotation;
  transform->GetPositionAndRotation(position, rotation);
  info.localAABB = InverseTransformAABB(m_PointBounds, position, rotation);
}

void TrailRenderer::UpdateRendererRegistration() {
  Renderer::UpdateRendererRegistration();
  TimeManager* time = GetTimeManagerPtr();
  const float now = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
  // Points enter at the front, so the oldest is at the back. With a lifetime of 5, a point
  // recorded at 2 goes once the time exceeds 7.
  while (!m_Times.empty() && m_Time + m_Times.back() < now) {
    m_Times.pop_back();
    m_Positions.pop_back();
  }
  if (m_PositionDirty) {
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // Measured from the last recorded point, not the last frame, so small moves add up: with a
    // minimum of 0.1, steps of 0.04 record on the third (0.12).
    if (m_Positions.empty() ||
        SqrMagnitude(m_Positions.front() - p) > m_MinVertexDistance * m_MinVertexDistance) {
      m_Positions.push_front(p);
      m_Times.push_front(now);
    }
    Grow(m_PointBounds, m_Positions.front());
  }
  BoundsChanged();
  if (m_Positions.size() > 2) {
    SetVisible(true);
    // Stage 2 needs a trail that was once long enough to show, so an object that has not moved yet
    // is not destroyed for lacking one.
    if (m_Autodestruct != 0) m_Autodestruct = 2;
  } else {
    if (m_Autodestruct == 2) DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
    SetVisible(false);
  }
  UpdateManagerState(true);  // runs again next frame
  m_PositionDirty = false;
}

void TrailRenderer::Render(int, const ChannelBindings& channels) {
  const int n = static_cast<int>(m_Positions.size());
  if (n <= 1) return;
  Vector3f stackPoints[kStackPoints];
  std::vector<Vector3f> heapPoints;
  Vector3f* points = stackPoints;
  if (n > kStackPoints) {
    heapPoints.resize(static_cast<size_t>(n));
    points = heapPoints.data();
  }
  // The builder needs contiguous points, which a deque does not give; the copy also lets the head
  // be replaced without changing the recorded point.
  for (int i = 0; i < n; ++i) points[i] = m_Positions[static_cast<size_t>(i)];
  // The ribbon always reaches the object.
  if (Transform* transform = QueryComponent<Transform>()) points[0] = transform->GetPosition();

  GfxDevice& device = GetGfxDevice();
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  const uint32_t mask =
      kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
  if (!vbo.GetChunk(mask, static_cast<uint32_t>(2 * n), 0, kDrawTriangleStrip, &vertices, nullptr))
    return;
  MinMaxAABB box(points[0], points[0]);
  LineStripBuilder builder = m_Builder;
  builder.output = static_cast<LineStripVertex*>(vertices);
  builder.bounds = &box;
  builder.gradient = m_Colors;
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetActiveCamera() : nullptr;
  // The builder takes the eye to be at the origin when it turns the strip toward the viewer, so
  // the points go to camera space here and the view matrix is identity while drawing.
  builder.transform = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f::kIdentity;
  builder.Build(points, n);
  vbo.ReleaseChunk(static_cast<uint32_t>(2 * n), 0);

  // The box holds only centre-line points; the strip reaches half its width to each side, which
  // the larger full width covers.
  const float widen = std::max(m_Builder.startWidth, m_Builder.endWidth);
  m_PointBounds = AABB((box.m_Min + box.m_Max) * 0.5f,
                       (box.m_Max - box.m_Min) * 0.5f + Vector3f(widen, widen, widen));

  const Matrix4x4f savedView = device.GetViewMatrix();
  device.SetViewMatrix(Matrix4x4f::kIdentity);
  if (RendererPropertyBlock* block = GetCustomProperties()) device.SetMaterialProperties(*block);
  vbo.DrawChunk(channels, static_cast<uint32_t>(2 * n - 2));
  device.SetViewMatrix(savedView);
}
