/*
 * Checks the gGL table of GL entry points and the GLCallRecorder that sits in front of it, first
 * over a real context and then over the null backend. While a recorder is in scope it logs a call
 * as text and passes it on, so a test can compare both the text and the effect.
 */
#include <gtest/gtest.h>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GLFunctions.h"

TEST(GLFunctions, RecorderLogsAndForwardsToTheRealImplementation) {
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, 4, 4)) << context.GetError();
  ASSERT_TRUE(LoadGLFunctions());
  {
    GLCallRecorder recorder;
    gGL.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gGL.Clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    gGL.ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[0], 0);
    ASSERT_EQ(recorder.calls().size(), 3u);
    EXPECT_EQ(recorder.calls()[0], "ClearColor(0, 1, 0, 1)");
    EXPECT_EQ(recorder.calls()[1], GLCallRecorder::Text("Clear", GL_COLOR_BUFFER_BIT));
    EXPECT_EQ(recorder.Count("ReadPixels"), 1);
  }
  // The recorder is gone: calls are no longer logged and still reach GL.
  gGL.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  gGL.Clear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  gGL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
}

TEST(GLFunctions, NullBackendAnswersZeroAndCanBeFaked) {
  UseNullGLFunctions();
  EXPECT_EQ(gGL.GetString(GL_RENDERER), nullptr);
  EXPECT_EQ(gGL.CheckFramebufferStatus(GL_FRAMEBUFFER), 0u);
  GLCallRecorder recorder;
  static const GLubyte kRenderer[] = "PowerVR SGX 543";
  // forward() is the table the recorder passes calls on to, so replacing an entry there fakes the
  // answer while the call is still logged.
  recorder.forward().GetString = [](GLenum) -> const GLubyte* { return kRenderer; };
  EXPECT_EQ(gGL.GetString(GL_RENDERER), kRenderer);
  EXPECT_EQ(recorder.calls()[0], GLCallRecorder::Text("GetString", GL_RENDERER));
}
