// Internal calls of KorvaEngine.GL.
#include "camera/Camera.h"
#include "camera/CameraUtility.h"
#include "camera/Skybox.h"
#include "geometry/MatrixStack.h"
#include "gfx/GfxDevice.h"
#include "math/ColorRGBA.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

namespace {

// The immediate texture coordinate sets the device keeps.
const int kImmediateTexCoordUnits = 8;

// The device's matrices as the push and pop of the matrix stacks see them.
class DeviceMatrixAccess : public DeviceMatrices {
 public:
  explicit DeviceMatrixAccess(GfxDevice& device) : m_Device(device) {}
  Matrix4x4f GetWorldMatrix() const override { return m_Device.GetWorldMatrix(); }
  Matrix4x4f GetViewMatrix() const override { return m_Device.GetViewMatrix(); }
  Matrix4x4f GetProjectionMatrix() const override { return m_Device.GetProjectionMatrix(); }
  void SetWorldMatrix(const Matrix4x4f& matrix) override { m_Device.SetWorldMatrix(matrix); }
  void SetViewMatrix(const Matrix4x4f& matrix) override { m_Device.SetViewMatrix(matrix); }
  void SetProjectionMatrix(const Matrix4x4f& matrix) override {
    m_Device.SetProjectionMatrix(matrix);
  }

 private:
  GfxDevice& m_Device;
};

}  // namespace

void GL_CUSTOM_Vertex3(float x, float y, float z) { GetGfxDevice().ImmediateVertex(x, y, z); }

void GL_CUSTOM_TexCoord2(float x, float y) { GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f); }

// Units outside the device's sets are ignored: a negative unit must not index below them.
void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y) {
  if (unit < 0 || unit >= kImmediateTexCoordUnits) return;
  GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_CUSTOM_Begin(int mode) {
  GfxPrimitiveType type;
  switch (mode) {
    case 4:
      type = kPrimitiveTriangles;
      break;
    case 5:
      type = kPrimitiveTriangleStrip;
      break;
    case 7:
      type = kPrimitiveQuads;
      break;
    case 1:
      type = kPrimitiveLines;
      break;
    default:
      RaiseKorvaException("Invalid mode for GL.Begin");
  }
  GetGfxDevice().ImmediateBegin(type);
}

void GL_CUSTOM_End() { GetGfxDevice().ImmediateEnd(); }

// 0..1 in x and y, near -1 and far 100, the view the identity.
void GL_CUSTOM_LoadOrtho() { LoadUnitOrthoProjection(-1.0f, 100.0f); }

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix) {
  GetGfxDevice().SetProjectionMatrix(*matrix);
}

void GL_CUSTOM_LoadIdentity() { GetGfxDevice().SetViewMatrix(Matrix4x4f::kIdentity); }

void GL_CUSTOM_PushMatrix() {
  DeviceMatrixAccess access(GetGfxDevice());
  GLPushMatrix(access);
}

void GL_CUSTOM_PopMatrix() {
  DeviceMatrixAccess access(GetGfxDevice());
  GLPopMatrix(access);
}

void GL_CUSTOM_SetRevertBackfacing(MonoBoolean revertBackFaces) {
  GetGfxDevice().SetReverseBackfacing(revertBackFaces != 0);
}

void GL_CUSTOM_INTERNAL_CALL_Clear(MonoBoolean clearDepth, MonoBoolean clearColor,
                                   const void* backgroundColor) {
  unsigned flags = 0;
  if (clearColor != 0) flags |= kGfxClearColor;
  if (clearDepth != 0) flags |= kGfxClearDepth | kGfxClearStencil;
  const ColorRGBAf& color = *static_cast<const ColorRGBAf*>(backgroundColor);
  GetGfxDevice().Clear(flags, color.GetPtr(), 1.0f, 0);
}

// The camera's sky (its enabled skybox component's material, else the level's) under the
// camera's matrices; nothing without a camera or a sky.
void GL_CUSTOM_ClearWithSkybox(MonoBoolean clearDepth, MonoObject* camera) {
  Camera* target = ScriptingObjectToNative<Camera>(camera);
  if (target == nullptr) return;
  Korva::Material* sky = target->FindSkyboxMaterial();
  if (sky == nullptr) return;
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(target->GetProjectionMatrix());
  device.SetViewMatrix(target->GetWorldToCameraMatrix());
  if (clearDepth != 0) {
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
  }
  RenderSkybox(sky, *target);
}
