/*
 * Checks the camera's settings, matrices and point conversions against literal numbers and against
 * two independent libraries, GLM for the matrices and GLU for the projections. Each test makes its
 * own camera through the CameraTest fixture. The fixture's manager holds the window rectangle from
 * which pixel rectangles, automatic aspect and so the projection are derived, which is why tests
 * that depend on it set the window first. Matrices given by a script replace the computed ones,
 * and several tests check when each kind applies.
 */
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>

#include "CameraTestKit.h"
#include "LogCapture.h"
#include "gfx/GraphicsCaps.h"
#include "math/Quaternionf.h"

namespace {

// Both sides store columns one after another, so equal indices mean equal elements: 12 is row 0 of
// column 3, the x translation.
void ExpectMatrixNear(const Matrix4x4f& ours, const glm::mat4& theirs, float tolerance = 1e-5f) {
  const float* t = glm::value_ptr(theirs);  // column-major as ours
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(ours.GetPtr()[i], t[i], tolerance) << "element " << i;
}

TEST_F(CameraTest, NewCameraHasTheDefaults) {
  Camera& c = *MakeCamera("Main").camera;
  EXPECT_EQ(c.GetClearFlags(), 1u);
  // The colour components are bytes divided by 255: 49, 77, 121 and, for alpha, 5.
  EXPECT_NEAR(c.GetBackgroundColor().r, 0.192157f, 1e-6);
  EXPECT_NEAR(c.GetBackgroundColor().g, 0.301961f, 1e-6);
  EXPECT_NEAR(c.GetBackgroundColor().b, 0.474510f, 1e-6);
  EXPECT_NEAR(c.GetBackgroundColor().a, 0.019608f, 1e-6);
  EXPECT_EQ(c.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
  EXPECT_FLOAT_EQ(c.GetNear(), 0.3f);
  EXPECT_FLOAT_EQ(c.GetFar(), 1000.0f);
  EXPECT_FLOAT_EQ(c.GetFov(), 60.0f);
  EXPECT_FLOAT_EQ(c.GetOrthographicSize(), 100.0f);
  EXPECT_FLOAT_EQ(c.GetDepth(), 0.0f);
  EXPECT_EQ(c.GetCullingMask(), 0xFFFFFFFFu);
  EXPECT_EQ(c.GetRenderingPath(), -1);
}

TEST_F(CameraTest, ConsistencyClampsPlanesAndPath) {
  struct Case {
    bool ortho;
    float nearIn, farIn, nearOut, farOut;
  };
  // A perspective camera has its near plane raised from 0 to 0.01, while an orthographic one may
  // keep 0. A far plane in front of the near one, 0.005 against 0.01, is moved behind it to 0.02.
  const Case cases[] = {{false, 0, 1000, 0.01f, 1000},
                        {true, 0, 1000, 0, 1000},
                        {false, 0.01f, 0.005f, 0.01f, 0.02f}};
  Camera& c = *MakeCamera("C").camera;
  // All cases share one camera, so each sets the mode and both planes again before checking.
  for (const Case& k : cases) {
    c.SetOrthographic(k.ortho);
    c.SetNear(k.nearIn);
    c.SetFar(k.farIn);
    c.CheckConsistency();
    EXPECT_FLOAT_EQ(c.GetNear(), k.nearOut);
    EXPECT_FLOAT_EQ(c.GetFar(), k.farOut);
  }
  // Paths are clamped to the range -1 to 2: 7 becomes 2 and -5 becomes -1.
  c.SetRenderingPath(7);
  c.CheckConsistency();
  EXPECT_EQ(c.GetRenderingPath(), 2);
  c.SetRenderingPath(-5);
  c.CheckConsistency();
  EXPECT_EQ(c.GetRenderingPath(), -1);
}

TEST_F(CameraTest, PixelRectangleClampsToTheWindowAndDrivesTheAspect) {
  manager->SetWindowRectangles(Rectf(0, 0, 1024, 768));
  Camera& c = *MakeCamera("C").camera;
  // The rectangle starts in the middle and would reach 1.5 windows. Only the part inside remains:
  // 0.5 * 1024 = 512 to 1024 across, and 384 to 768 upwards.
  c.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1, 1));
  EXPECT_EQ(c.GetScreenViewportRect(), Rectf(512, 384, 512, 384));
  // The aspect comes from the clamped pixel rectangle, not from the normalized one, whose sides
  // are equal.
  EXPECT_FLOAT_EQ(c.GetAspect(), 512.0f / 384.0f);
  c.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
  manager->SetWindowRectangles(Rectf(0, 0, 200, 100));
  EXPECT_FLOAT_EQ(c.GetAspect(), 2.0f) << "automatic aspect follows the window";
  c.SetAspect(1.5f);
  manager->SetWindowRectangles(Rectf(0, 0, 300, 100));
  // Following the window would have given 300 / 100 = 3.
  EXPECT_FLOAT_EQ(c.GetAspect(), 1.5f) << "a script-set aspect stays";
}

TEST_F(CameraTest, EffectivePathAndValidity) {
  Camera& c = *MakeCamera("C").camera;
  // The caps are global to the binary, so they are copied here and put back before the validity
  // cases run.
  const DeviceCaps saved = gGraphicsCaps;
  c.SetRenderingPath(2);
  gGraphicsCaps.shaderLevel = 30;
  gGraphicsCaps.hasShaderRenderPaths = true;
  // The requested path is only an upper wish: 2 comes down to 1 at shader level 30 and to 0 at
  // level 6, while a requested 0 stays 0.
  EXPECT_EQ(c.GetEffectivePath(), 1);
  gGraphicsCaps.shaderLevel = 6;
  EXPECT_EQ(c.GetEffectivePath(), 0);
  c.SetRenderingPath(0);
  EXPECT_EQ(c.GetEffectivePath(), 0);
  gGraphicsCaps = saved;

  struct Case {
    Rectf viewport;
    float nearPlane, farPlane;
    bool valid;
  };
  // A viewport is refused when nothing of it lies in the window: zero width, a start at the right
  // edge (x = 1), or an end at the left edge (-1 + 1 = 0). Equal planes and a near plane of 0 are
  // refused too. CheckConsistency is not called here, so CanRender sees the planes exactly as they
  // were set.
  const Case cases[] = {
      {Rectf(0, 0, 1, 1), 0.3f, 1000, true},  {Rectf(0, 0, 0, 1), 0.3f, 1000, false},
      {Rectf(1, 0, 1, 1), 0.3f, 1000, false}, {Rectf(-1, 0, 1, 1), 0.3f, 1000, false},
      {Rectf(0, 0, 1, 1), 5, 5, false},       {Rectf(0, 0, 1, 1), 0, 10, false}};
  for (const Case& k : cases) {
    c.SetNormalizedViewportRect(k.viewport);
    c.SetNear(k.nearPlane);
    c.SetFar(k.farPlane);
    EXPECT_EQ(c.CanRender(), k.valid)
        << k.viewport.x << " " << k.viewport.width << " " << k.nearPlane;
  }
}

TEST_F(CameraTest, OldClearFlagsAreUpgradedOnLoad) {
  // Pairs of stored and loaded values. 16640 is 0x4000 + 0x100 and gives 2 like 0x4000 alone, 256
  // alone gives 3 and 0 gives 4. The unknown 77 falls back to 1, and the current values 3 and 4
  // pass unchanged.
  const std::pair<unsigned, unsigned> cases[] = {{0x4000, 2}, {16640, 2}, {0, 4}, {256, 3},
                                                 {77, 1},     {3, 3},     {4, 4}};
  Camera& c = *MakeCamera("C").camera;
  for (auto [stored, loaded] : cases) {
    // The setter keeps the old number as it is; the upgrade happens in AwakeFromLoad.
    c.SetClearFlags(stored);
    c.AwakeFromLoad(kAwakeFromLoad);
    EXPECT_EQ(c.GetClearFlags(), loaded) << stored;
  }
}

TEST_F(CameraTest, MatricesMatchGLM) {
  manager->SetWindowRectangles(Rectf(0, 0, 640, 480));
  CameraObject& o = MakeCamera("C");
  Camera& c = *o.camera;
  o.transform->SetPosition(Vector3f(1, 2, 3));
  o.transform->SetLocalScale(Vector3f(3, 3, 3));  // ignored by the view
  o.transform->SetRotation(EulerToQuaternion(Vector3f(0, 0.5f, 0)));
  const glm::mat4 projection =
      glm::perspective(glm::radians(60.0f), 640.0f / 480.0f, 0.3f, 1000.0f);
  ExpectMatrixNear(c.GetProjectionMatrix(), projection, 1e-4f);
  // Camera space looks down -z while the transform looks down +z; the scale is left out.
  const glm::mat4 pose =
      glm::rotate(glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)), 0.5f, glm::vec3(0, 1, 0));
  // The mirror stands on the left and so acts last: a point is first brought into the transform's
  // space and then has its z negated.
  const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
  ExpectMatrixNear(c.GetWorldToCameraMatrix(), view, 1e-5f);
  ExpectMatrixNear(c.GetViewProjectionMatrix(), projection * view, 1e-3f);

  c.SetOrthographic(true);
  c.SetOrthographicSize(5);
  // The orthographic size is half the height. With size 5 the view reaches from -5 to 5 upwards
  // and 5 * 640 / 480, about 6.67, to either side.
  ExpectMatrixNear(c.GetProjectionMatrix(), glm::ortho(-5 * 640.0f / 480.0f, 5 * 640.0f / 480.0f,
                                                       -5.0f, 5.0f, 0.3f, 1000.0f));

  // A moved transform marks the view dirty, a script-set view stops following it.
  o.transform->SetPosition(Vector3f(0, 0, 0));
  // Before the move this element was about 0.56, from position (1, 2, 3) and the turn of 0.5, so a
  // stale view would be noticed. At the origin the rotation alone leaves no translation.
  EXPECT_FLOAT_EQ(c.GetWorldToCameraMatrix().Get(0, 3), 0.0f);
  Matrix4x4f custom;
  custom.SetTranslate(Vector3f(7, 0, 0));
  c.SetWorldToCameraMatrix(custom);
  o.transform->SetPosition(Vector3f(4, 4, 4));
  EXPECT_FLOAT_EQ(c.GetWorldToCameraMatrix().Get(0, 3), 7.0f);
}

TEST_F(CameraTest, EffectivePlanesAreReadFromACustomProjection) {
  Camera& c = *MakeCamera("C").camera;
  const glm::mat4 p = glm::perspective(glm::radians(45.0f), 1.0f, 2.0f, 50.0f);
  Matrix4x4f m;
  // 64 bytes are the 16 floats of the matrix, copied without transposing because both are
  // column-major.
  std::memcpy(m.GetPtr(), glm::value_ptr(p), 64);
  c.SetProjectionMatrix(m);
  // Both planes can be worked out from the matrix. Its depth terms are about -1.0833 and -4.1667,
  // so near is -4.1667 / (-1.0833 - 1) = 2 and far is -4.1667 / (-1.0833 + 1) = 50. The small
  // divisor for far magnifies rounding, hence the wider tolerance.
  EXPECT_NEAR(c.GetEffectiveNear(), 2.0f, 1e-4);
  EXPECT_NEAR(c.GetEffectiveFar(), 50.0f, 1e-2);
  m.Get(0, 1) = 0.5f;  // not a plain projection: the settings answer
  c.SetProjectionMatrix(m);
  // 0.3 is the camera's default near setting, not the 2 of the matrix.
  EXPECT_FLOAT_EQ(c.GetEffectiveNear(), 0.3f);
}

TEST_F(CameraTest, ConversionsMatchGLU) {
  manager->SetWindowRectangles(Rectf(0, 0, 640, 480));
  CameraObject& o = MakeCamera("C");
  Camera& c = *o.camera;
  o.transform->SetPosition(Vector3f(0.5f, -1, 2));
  o.transform->SetRotation(EulerToQuaternion(Vector3f(0.2f, -0.3f, 0.1f)));
  double model[16], projection[16];
  // GLU takes doubles, so the float matrices are widened element by element.
  for (int i = 0; i < 16; ++i) {
    model[i] = c.GetWorldToCameraMatrix().GetPtr()[i];
    projection[i] = c.GetProjectionMatrix().GetPtr()[i];
  }
  const GLint viewport[4] = {0, 0, 640, 480};
  const Vector3f world(1, 0.5f, 9);
  double wx, wy, wz;
  ASSERT_TRUE(gluProject(world.x, world.y, world.z, model, projection, viewport, &wx, &wy, &wz));
  const Vector3f screen = c.WorldToScreenPoint(world);
  // Only x and y are compared with GLU. The camera's screen z is a distance along the view, while
  // GLU's is a depth-buffer value.
  EXPECT_NEAR(screen.x, wx, 1e-2);
  EXPECT_NEAR(screen.y, wy, 1e-2);
  const Vector3f back = c.ScreenToWorldPoint(screen);
  EXPECT_NEAR(back.x, world.x, 1e-3);
  EXPECT_NEAR(back.y, world.y, 1e-3);
  EXPECT_NEAR(back.z, world.z, 1e-3);
  double ux, uy, uz;
  ASSERT_TRUE(gluUnProject(wx, wy, wz, model, projection, viewport, &ux, &uy, &uz));
  EXPECT_NEAR(back.x, ux, 1e-2);

  // A point behind the camera has a negative depth.
  EXPECT_LT(c.WorldToScreenPoint(o.transform->TransformPoint(Vector3f(0, 0, -5))).z, 0.0f);
  const Vector3f viewportPoint = c.WorldToViewportPoint(world);
  // Viewport coordinates are screen pixels divided by the window size, here 640 across.
  EXPECT_NEAR(viewportPoint.x, wx / 640, 1e-4);

  o.transform->SetPosition(Vector3f(0, 0, 0));
  o.transform->SetRotation(Quaternionf::Identity());
  // (320, 240) is the middle of the window, so the ray runs straight along +z and starts on the
  // near plane at 0.3.
  const CameraRay ray = c.ScreenPointToRay(Vector2f(320, 240));
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5);
  EXPECT_NEAR(ray.origin.z, 0.3f, 1e-4);
  const Vector3f centre = c.ScreenToWorldPoint(Vector3f(320, 240, 10));
  // The z of a screen point counts from the camera and not from the near plane, which would have
  // given 10.3.
  EXPECT_NEAR(centre.z, 10.0f, 1e-3);
  EXPECT_NEAR(centre.x, 0.0f, 1e-4);
}

// The inverses the conversions keep follow every change of the matrices they invert: a point
// taken to the screen and back lands where it started, and camera-to-world undoes the view.
TEST_F(CameraTest, ConversionsFollowEveryChangeOfTheMatrices) {
  manager->SetWindowRectangles(Rectf(0, 0, 640, 480));
  CameraObject& o = MakeCamera("C");
  Camera& c = *o.camera;
  const Vector3f world(1, 0.5f, 9);
  Matrix4x4f customView;
  // Moves the test point from z = 9 to -3, which is in front of a camera that looks down -z.
  customView.SetTranslate(Vector3f(0, 0, -12));
  // The changes build on each other, since the camera is never reset between them. The order
  // matters: "view reset" has an effect only because "script view" came before it.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"as made", [] {}},
      {"moved", [&] { o.transform->SetPosition(Vector3f(0.5f, -1, 2)); }},
      {"turned", [&] { o.transform->SetRotation(EulerToQuaternion(Vector3f(0.2f, -0.3f, 0))); }},
      {"field of view", [&] { c.SetFov(35); }},
      {"orthographic", [&] { c.SetOrthographic(true); }},
      {"script view", [&] { c.SetWorldToCameraMatrix(customView); }},
      {"view reset", [&] { c.ResetWorldToCameraMatrix(); }},
  };
  for (const auto& change : changes) {
    change.second();
    // Both directions are used after each change, so an inverse kept from the previous step would
    // bring the point back to a wrong place.
    const Vector3f back = c.ScreenToWorldPoint(c.WorldToScreenPoint(world));
    EXPECT_NEAR(back.x, world.x, 1e-3) << change.first;
    EXPECT_NEAR(back.y, world.y, 1e-3) << change.first;
    EXPECT_NEAR(back.z, world.z, 1e-3) << change.first;
    // Camera-to-world times world-to-camera has to be the identity, whose ones sit at the indices
    // divisible by 5: 0, 5, 10 and 15.
    Matrix4x4f product = c.GetCameraToWorldMatrix();
    product *= c.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(product.GetPtr()[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-4) << change.first;
  }
}

TEST_F(CameraTest, LayerCullDistancesNeedExactly32) {
  Camera& c = *MakeCamera("C").camera;
  float values[33] = {};
  values[8] = 50;
  const char* error = nullptr;
  EXPECT_FALSE(c.SetLayerCullDistances(values, 31, &error));
  // The leading space belongs to the expected text.
  EXPECT_STREQ(error, " Array needs to contain exactly 32 floats for layerCullDistances.");
  // The error argument may be left out.
  EXPECT_TRUE(c.SetLayerCullDistances(values, 32));
  EXPECT_FLOAT_EQ(c.GetLayerCullDistances()[8], 50.0f);
}

}  // namespace
