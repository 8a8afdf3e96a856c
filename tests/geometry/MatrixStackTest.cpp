/*
 * Tests a matrix stack of limited depth and the GLPushMatrix and GLPopMatrix calls that save and
 * restore a device's world, view and projection matrices through three such stacks. Every matrix
 * pushed or set on the device by the tests is a translation along x, so one number tells which one
 * came back. FakeDevice keeps those numbers and the order of the setter calls, and LogCapture
 * holds the errors that refused calls report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "geometry/MatrixStack.h"

namespace {

Matrix4x4f Translation(float x) {
  Matrix4x4f m;
  m.SetTranslate(Vector3f(x, 0, 0));
  return m;
}

// The x translation sits in element 12, the first entry of the fourth column in column-major
// order.
float TranslationOf(const Matrix4x4f& m) { return m.m_Data[12]; }

// A device whose matrices are translations by a number; it records the setter calls in order.
class FakeDevice : public DeviceMatrices {
 public:
  float world = 0, view = 0, projection = 0;
  std::vector<std::string> calls;

  Matrix4x4f GetWorldMatrix() const override { return Translation(world); }
  Matrix4x4f GetViewMatrix() const override { return Translation(view); }
  Matrix4x4f GetProjectionMatrix() const override { return Translation(projection); }
  void SetWorldMatrix(const Matrix4x4f& m) override { Set("world", world, m); }
  void SetViewMatrix(const Matrix4x4f& m) override { Set("view", view, m); }
  void SetProjectionMatrix(const Matrix4x4f& m) override { Set("projection", projection, m); }

 private:
  void Set(const char* name, float& slot, const Matrix4x4f& m) {
    slot = TranslationOf(m);
    calls.push_back(std::string(name) + " " + std::to_string(int(slot)));
  }
};

// The three stacks behind the GL calls are shared by the whole process, so they are reset on both
// sides of a test to keep its depth and leftovers from the next one.
class MatrixStackTest : public testing::Test {
 protected:
  void SetUp() override { ResetMatrixStacks(); }
  void TearDown() override { ResetMatrixStacks(); }
  LogCapture log;
};

}  // namespace

TEST_F(MatrixStackTest, PopRestoresThePushedMatrices) {
  MatrixStack stack;
  EXPECT_EQ(stack.GetDepth(), 1);
  EXPECT_EQ(TranslationOf(stack.GetTop()), 0.0f);
  // Push saves into the current slot and moves up one; Pop moves down and exposes what was saved.
  // After pushing 1 and 2 the depth is 3, and the two pops yield 2, then 1.
  stack.Push(Translation(1));
  stack.Push(Translation(2));
  stack.Pop();
  EXPECT_EQ(TranslationOf(stack.GetTop()), 2.0f);
  stack.Pop();
  EXPECT_EQ(TranslationOf(stack.GetTop()), 1.0f);
  EXPECT_EQ(stack.GetDepth(), 1);
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(MatrixStackTest, FifteenPushesFitAndEmptyPopsAreRefused) {
  MatrixStack stack;
  // The depth starts at 1, so 15 pushes reach 16, and the last one saved is 14.
  for (int i = 0; i < 15; ++i) stack.Push(Translation(float(i)));
  EXPECT_EQ(stack.GetDepth(), 16);
  EXPECT_TRUE(log.Records().empty());
  stack.Push(Translation(99));
  EXPECT_EQ(stack.GetDepth(), 16);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message, "Matrix stack full depth reached");
  EXPECT_EQ(log.Records()[0].file, "Runtime/Graphics/MatrixStack");
  EXPECT_EQ(log.Records()[0].mode, kLogModeError);
  stack.Pop();
  EXPECT_EQ(TranslationOf(stack.GetTop()), 14.0f);  // the refused push wrote nothing

  log.Clear();
  stack.Reset();
  stack.Pop();
  EXPECT_EQ(stack.GetDepth(), 1);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].message, "Matrix stack empty");
  EXPECT_EQ(log.Records()[0].file, "Runtime/Graphics/MatrixStack");
}

TEST_F(MatrixStackTest, GLPopMatrixAppliesViewWorldProjectionEvenWhenRefused) {
  FakeDevice device;
  device.world = 5, device.view = 6, device.projection = 7;
  // A refused pop still sends the current top to the device, and each of the three stacks logs its
  // own error.
  GLPopMatrix(device);  // nothing pushed: identity everywhere
  EXPECT_EQ(log.Count("Matrix stack empty"), 3);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"view 0", "world 0", "projection 0"}));

  device.world = 1, device.view = 2, device.projection = 3;
  GLPushMatrix(device);
  device.world = 10, device.view = 20, device.projection = 30;
  GLPushMatrix(device);
  // Overwriting the device values makes sure that the numbers seen next come from the stacks.
  device.world = device.view = device.projection = 100;
  device.calls.clear();
  GLPopMatrix(device);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"view 20", "world 10", "projection 30"}));
  GLPopMatrix(device);
  EXPECT_EQ(device.world, 1.0f);
  EXPECT_EQ(device.view, 2.0f);
  EXPECT_EQ(device.projection, 3.0f);
  log.Clear();
  GLPopMatrix(device);  // refused again: the bottom slots hold what the first push saved
  EXPECT_EQ(log.Count("Matrix stack empty"), 3);
  EXPECT_EQ(device.world, 1.0f);
  EXPECT_EQ(device.view, 2.0f);
  EXPECT_EQ(device.projection, 3.0f);
}

TEST_F(MatrixStackTest, SixteenthGLPushMatrixIsRefusedOnEveryStack) {
  FakeDevice device;
  for (int i = 0; i < 15; ++i) GLPushMatrix(device);
  EXPECT_TRUE(log.Records().empty());
  GLPushMatrix(device);
  EXPECT_EQ(log.Count("Matrix stack full depth reached"), 3);
  EXPECT_EQ(GetWorldMatrixStack().GetDepth(), 16);
  EXPECT_EQ(GetViewMatrixStack().GetDepth(), 16);
  EXPECT_EQ(GetProjectionMatrixStack().GetDepth(), 16);
}
