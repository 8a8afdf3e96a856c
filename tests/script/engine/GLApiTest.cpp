// The GL API as scripts call it: immediate primitives and their texture coordinates (units
// outside the device's sets ignored), the matrices a push and pop restore, clears and culling.
#include <sstream>

#include "FakeGfxDevice.h"
#include "ScriptEngineTestRuntime.h"

namespace {

// Writes every immediate-mode, matrix, clear and culling call it receives into a log.
class RecordingDevice : public FakeGfxDevice {
 public:
  std::ostringstream log;
  Matrix4x4f world, view, projection;

  void ImmediateVertex(float x, float y, float z) override {
    log << "vertex " << x << ',' << y << ',' << z << ' ';
  }
  void ImmediateTexCoordAll(float x, float y, float z) override {
    log << "uv* " << x << ',' << y << ',' << z << ' ';
  }
  void ImmediateTexCoord(int unit, float x, float y, float z) override {
    log << "uv" << unit << ' ' << x << ',' << y << ',' << z << ' ';
  }
  void ImmediateBegin(GfxPrimitiveType type) override { log << "begin " << type << ' '; }
  void ImmediateEnd() override { log << "end "; }
  void Clear(unsigned flags, const float* color, float depth, int stencil) override {
    log << "clear " << flags << ' ' << color[0] << ',' << color[1] << ' ' << depth << ' ' << stencil
        << ' ';
  }
  void SetReverseBackfacing(bool reverse) override { log << "reverse " << reverse << ' '; }
  const Matrix4x4f& GetWorldMatrix() const override { return world; }
  const Matrix4x4f& GetViewMatrix() const override { return view; }
  const Matrix4x4f& GetProjectionMatrix() const override { return projection; }
  void SetWorldMatrix(const Matrix4x4f& m) override { world = m; }
  void SetViewMatrix(const Matrix4x4f& m) override {
    view = m;
    log << "view ";
  }
  void SetProjectionMatrix(const Matrix4x4f& m) override {
    projection = m;
    log << "projection " << m.Get(0, 0) << ' ';
  }
};

class GLApiTest : public ScriptEngineTest {
 protected:
  std::string Api(const char* method) { return CallStaticText("GLApi", method, {}); }
  RecordingDevice device;
};

TEST_F(GLApiTest, PrimitivesReachTheDeviceAndBadModesRaise) {
  EXPECT_EQ(Api("Quad"), "KorvaException: Invalid mode for GL.Begin began");
  EXPECT_EQ(device.log.str(), "begin 2 uv* 0,1,0 uv1 0.5,0.25,0 vertex 1,2,3 end begin 3 ");
}

TEST_F(GLApiTest, PopRestoresTheMatricesOfThePush) {
  CallStatic("GLApi", "Matrices", {});
  // The ortho projection spans 0..1 (scale 2 in x), the pop brings back the loaded one.
  EXPECT_EQ(device.log.str(), "projection 2 projection 2 view view view projection 2 ");
  EXPECT_EQ(device.projection.Get(0, 0), 2.0f);
}

TEST_F(GLApiTest, ClearsTakeDepthWithStencilAndColourSeparately) {
  CallStatic("GLApi", "Clears", {});
  EXPECT_EQ(device.log.str(), "clear 6 1,0 1 0 clear 1 0,1 1 0 reverse 1 ");
}

}  // namespace
