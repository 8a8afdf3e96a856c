#include "imgui/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/CameraUtility.h"
#include "core/Logging.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "imgui/InputEvent.h"
#include "math/VectorKernels.h"
#include "platform/ScreenManager.h"

namespace {

Rectf gGUIClipRect;

Vector2f PerspectivePoint(const Matrix4x4f& matrix, const Vector2f& point) {
  Vector3f out;
  matrix.PerspectiveMultiplyPoint3(Vector3f(point.x, point.y, 0), out);
  return Vector2f(out.x, out.y);
}

bool Contains(const Rectf& rect, const Vector2f& point) {
  return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
         point.y < rect.y + rect.height;
}

}  // namespace

GUIClipState& GetGUIClipState() {
  static GUIClipState state;
  return state;
}

void GUIClipState::Begin(InputEvent& event, int type) {
  m_AbsoluteMousePosition = event.mousePosition;
  m_LastAbsoluteMousePosition = event.mousePosition - event.delta;
  m_Stack.clear();
  m_Matrix.SetIdentity();
  m_InverseMatrix.SetIdentity();
  m_Stack.push_back({Rectf(kRootOrigin, kRootOrigin, kRootSize, kRootSize),
                     Vector2f(-kRootOrigin, -kRootOrigin)});
  Apply(event, type);
}

void GUIClipState::End(int type) {
  const size_t size = m_Stack.size();
  if (size != 1 && type != 11 && type != 12) {
    if (size == 0) {
      LogError(
          "GUI Error: You are popping more GUIClips than you are pushing. Make sure they "
          "are balanced (type:" +
          std::to_string(type) + ")");
      return;
    }
    LogError(
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
        "balanced (type:" +
        std::to_string(type) + ")");
  }
  if (!m_Stack.empty()) m_Stack.pop_back();
}

void GUIClipState::EndThroughException() { m_Stack.clear(); }

void GUIClipState::Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset,
                        Vector2f, bool) {
  if (m_Stack.empty()) {
    LogError("GUIClip pushing empty stack not allowed.");
    return;
  }
  const GUIClipRecord& parent = m_Stack.back();
  const Rectf& p = parent.absoluteRect;
  float x = screenRect.x + p.x + parent.scrollOffset.x;
  float y = screenRect.y + p.y + parent.scrollOffset.y;
  float right = parent.scrollOffset.x + p.x + screenRect.x + screenRect.width;
  float bottom = parent.scrollOffset.y + p.y + screenRect.y + screenRect.height;
  // What sticks out to the left or above is cut off; the content keeps its place through the
  // scroll offset.
  if (x < p.x) {
    scrollOffset.x += x - p.x;
    x = p.x;
  }
  if (y < p.y) {
    scrollOffset.y += y - p.y;
    y = p.y;
  }
  right = std::min(right, p.x + p.width);
  bottom = std::min(bottom, p.y + p.height);
  const float width = std::max(right, x) - x;
  const float height = std::max(bottom, y) - y;
  m_Stack.push_back({Rectf(x, y, width, height), scrollOffset});
  Apply(event, type);
}

void GUIClipState::Pop(InputEvent& event, int type) {
  if (m_Stack.size() <= 1) {
    LogError("Invalid GUIClip stack popping");
    return;
  }
  m_Stack.pop_back();
  Apply(event, type);
}

void GUIClipState::SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix) {
  Matrix4x4f inverse;
  if (!InvertMatrix4x4(matrix, inverse)) {
    LogError(
        "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
        "you scale by 0 on Z-axis?");
    return;
  }
  m_Matrix = matrix;
  m_InverseMatrix = inverse;
  Apply(event, type);
}

Vector2f GUIClipState::Clip(const Vector2f& absolute) const {
  if (m_Stack.empty()) return Vector2f(0, 0);
  const GUIClipRecord& top = m_Stack.back();
  const Vector2f p = PerspectivePoint(m_InverseMatrix, absolute);
  return Vector2f(p.x - top.absoluteRect.x - top.scrollOffset.x,
                  p.y - top.absoluteRect.y - top.scrollOffset.y);
}

Vector2f GUIClipState::Unclip(const Vector2f& local) const {
  if (m_Stack.empty()) return Vector2f(0, 0);
  const GUIClipRecord& top = m_Stack.back();
  const Vector2f p = PerspectivePoint(m_Matrix, local);
  return Vector2f(p.x + top.absoluteRect.x + top.scrollOffset.x,
                  p.y + top.absoluteRect.y + top.scrollOffset.y);
}

Rectf GUIClipState::Unclip(const Rectf& local) const {
  if (m_Stack.empty()) return Rectf();
  const GUIClipRecord& top = m_Stack.back();
  return Rectf(local.x + top.absoluteRect.x + top.scrollOffset.x,
               local.y + top.absoluteRect.y + top.scrollOffset.y, local.width, local.height);
}

void GUIClipState::Apply(InputEvent& event, int type) {
  if (m_Stack.empty()) return;
  const GUIClipRecord& top = m_Stack.back();
  // The mouse through the inverse matrix, once for both the local position and the test.
  const Vector2f mouse = PerspectivePoint(m_InverseMatrix, m_AbsoluteMousePosition);
  event.mousePosition = Vector2f(mouse.x - top.absoluteRect.x - top.scrollOffset.x,
                                 mouse.y - top.absoluteRect.y - top.scrollOffset.y);
  m_Enabled = Contains(top.absoluteRect, mouse);
  // A scroll wheel's delta is a wheel amount, not a movement.
  if (type != InputEvent::kScrollWheel)
    event.delta = event.mousePosition - Clip(m_LastAbsoluteMousePosition);
  m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.absoluteRect.width,
                        top.absoluteRect.height);
  if (type == InputEvent::kRepaint) LoadPixelProjection(top);
}

// A vertex at local point v lands on the screen pixel matrix · (v + scroll offset + the rounded
// origin of the visible rectangle), y growing downwards from the top of the screen.
void GUIClipState::LoadPixelProjection(const GUIClipRecord& top) const {
  if (!IsGfxDevice()) return;
  GfxDevice& device = GetGfxDevice();
  const ScreenManager& screen = GetScreenManager();
  const int width = screen.GetWidth(), height = screen.GetHeight();
  // Every push and pop of a repaint lands here: the viewport is set only when it changes.
  int viewport[4];
  device.GetViewport(viewport);
  if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != width || viewport[3] != height)
    device.SetViewport(0, 0, width, height);
  // The whole screen in pixels, times the GUI matrix, times the move to the entry's origin;
  // unlike an orthographic box over the entry itself it stays finite for an empty entry.
  const float x0 = std::floor(top.absoluteRect.x + 0.5f);
  const float y0 = std::floor(top.absoluteRect.y + 0.5f);
  // The matrix times the move: only the translation column changes.
  Matrix4x4f view = m_Matrix;
  const float tx = x0 + top.scrollOffset.x, ty = y0 + top.scrollOffset.y;
  const float* m = m_Matrix.GetPtr();
  for (int row = 0; row < 4; ++row)
    view.GetPtr()[12 + row] = m[row] * tx + m[4 + row] * ty + m[12 + row];
  static Matrix4x4f screenOrtho;
  static int orthoWidth = -1, orthoHeight = -1;
  if (width != orthoWidth || height != orthoHeight) {
    screenOrtho.SetOrtho(0, static_cast<float>(width), static_cast<float>(height), 0, -1, 100);
    orthoWidth = width;
    orthoHeight = height;
  }
  SetGUIClipRect(m_VisibleRect);
  Matrix4x4f projection;
  MultiplyMatrices4x4(&screenOrtho, &view, &projection);
  ApplyTexelCenterOffset(projection, true, device);
  device.SetProjectionMatrix(projection);
  device.SetViewMatrix(Matrix4x4f::kIdentity);
}

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect) {
  Matrix4x4f m;
  // An empty rectangle maps everything onto the transparent rim (a scale of zero and an offset
  // outside the texture) rather than through an infinite scale.
  const float sx = rect.width > 0 ? 0.875f / rect.width : 0.0f;
  const float sy = rect.height > 0 ? 0.875f / rect.height : 0.0f;
  m.Get(0, 0) = sx;
  m.Get(1, 1) = sy;
  m.Get(2, 2) = 0;
  m.SetPosition(Vector3f(rect.width > 0 ? 0.0625f - rect.x * sx : -1.0f,
                         rect.height > 0 ? 0.0625f - rect.y * sy : -1.0f, 1));
  return m;
}

void SetGUIClipRect(const Rectf& rect) {
  gGUIClipRect = rect;
  // "_GUIClipTextureMatrix" is one of the device's built-in matrices: shaders and texture
  // stages that name it read the device's value.
  if (IsGfxDevice())
    GetGfxDevice().GetBuiltinParamValues().matrices[kShaderMatGUIClip] =
        CalculateGUIClipTextureMatrix(rect);
}

const Rectf& GetGUIClipRect() { return gGUIClipRect; }
