/*
 * Keeps three process-wide stacks that save and restore the device's matrices. GLPushMatrix and
 * GLPopMatrix move all three together, so their calls belong in pairs.
 */
#include "geometry/MatrixStack.h"

#include "core/Logging.h"

namespace {

const char* const kMatrixStackSource = "Runtime/Graphics/MatrixStack";

MatrixStack gWorldStack, gViewStack, gProjectionStack;

}  // namespace

void MatrixStack::Reset() {
  m_Depth = 1;
  m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix) {
  if (m_Depth >= kCapacity) {
    LogAt(kLogModeError, "Matrix stack full depth reached", LogSite{kMatrixStackSource, __LINE__});
    return;
  }
  // The slot is written before the depth grows, so GetTop returns this matrix only after the
  // matching Pop. From depth 1, 15 pushes fit and the sixteenth is refused.
  m_Matrices[m_Depth - 1] = matrix;
  ++m_Depth;
}

void MatrixStack::Pop() {
  if (m_Depth > 1) {
    --m_Depth;
    return;
  }
  LogAt(kLogModeError, "Matrix stack empty", LogSite{kMatrixStackSource, __LINE__});
}

MatrixStack& GetWorldMatrixStack() { return gWorldStack; }
MatrixStack& GetViewMatrixStack() { return gViewStack; }
MatrixStack& GetProjectionMatrixStack() { return gProjectionStack; }

void ResetMatrixStacks() {
  gWorldStack.Reset();
  gViewStack.Reset();
  gProjectionStack.Reset();
}

void GLPushMatrix(DeviceMatrices& device) {
  gViewStack.Push(device.GetViewMatrix());
  gWorldStack.Push(device.GetWorldMatrix());
  gProjectionStack.Push(device.GetProjectionMatrix());
}

void GLPopMatrix(DeviceMatrices& device) {
  // At depth 1 the pops change nothing and slot 0 is applied: the outermost saved matrix, or
  // identity after a reset.
  gWorldStack.Pop();
  gViewStack.Pop();
  gProjectionStack.Pop();
  device.SetViewMatrix(gViewStack.GetTop());
  device.SetWorldMatrix(gWorldStack.GetTop());
  device.SetProjectionMatrix(gProjectionStack.GetTop());
}
