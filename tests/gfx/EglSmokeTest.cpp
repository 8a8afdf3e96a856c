#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "gfx/EglHeadlessContext.h"

// Clears a small framebuffer object of a surfaceless context and reads the pixel back; needs no
// display and no GPU (Mesa's llvmpipe).
class EglSmoke : public testing::TestWithParam<int> {};

TEST_P(EglSmoke, ClearsAndReadsBack) {
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(GetParam(), 16, 16)) << context.GetError();
  const std::string version = EglHeadlessContext::GetGLString(GL_VERSION);
  EXPECT_NE(version.find(GetParam() == 1 ? "OpenGL ES-CM 1.1" : "OpenGL ES "), std::string::npos)
      << version;
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[3], 255);
}

INSTANTIATE_TEST_SUITE_P(GlesVersions, EglSmoke, testing::Values(1, 2));

TEST(EglHeadlessContext, RefusesUnknownVersion) {
  EglHeadlessContext context;
  EXPECT_FALSE(context.Create(3, 16, 16));
  EXPECT_EQ(context.GetError(), "unsupported OpenGL ES version 3");
}
