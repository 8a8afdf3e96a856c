#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GLExtensions.h"
#include "gfx/GraphicsCaps.h"

TEST(GLExtensions, WholeWordSearch) {
  const char* const kTwo = "GL_OES_depth24 GL_OES_depth_texture";
  struct Case {
    const char* extensions;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {kTwo, "GL_OES_depth", false},         // both occurrences run on into longer names
      {kTwo, "GL_OES_depth_texture", true},  // at the very end, no trailing space
      {kTwo, "GL_OES_depth24", true},
      {kTwo, "OES_depth24", false},  // not at a word start
      {"GL_A GL_B ", "GL_B", true},
      {"GL_AGL_A", "GL_A", false},  // two copies without a space between them
      {"GL_AGL_A GL_A", "GL_A", true},
      {kTwo, "GL_OES_depth24 GL_OES_depth_texture", false},  // a space in the name
      {kTwo, "", false},
      {kTwo, nullptr, false},
      {nullptr, "GL_A", false},
      {"", "GL_A", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindGLExtension(c.extensions, c.name), c.found)
        << (c.extensions ? c.extensions : "(null)") << " / " << (c.name ? c.name : "(null)");
}

TEST(GLExtensions, QueriesTheRunningImplementationAndRetriesWithoutAString) {
  gGraphicsCaps.glExtensions = nullptr;
  // Without a current context there is no extension string: nothing is found, and the next
  // query asks again.
  EXPECT_FALSE(QueryGLExtension("GL_OES_rgb8_rgba8"));
  EXPECT_EQ(gGraphicsCaps.glExtensions, nullptr);

  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, 4, 4)) << context.GetError();
  const std::string extensions = EglHeadlessContext::GetGLString(GL_EXTENSIONS);
  std::istringstream words(extensions);
  std::string word;
  int checked = 0;
  while (words >> word) {
    EXPECT_TRUE(QueryGLExtension(word.c_str())) << word;
    ++checked;
  }
  EXPECT_GT(checked, 5);
  EXPECT_NE(gGraphicsCaps.glExtensions, nullptr);
  EXPECT_FALSE(QueryGLExtension("GL_KORVA_no_such_extension"));
  // A prefix of a real name is not a whole word.
  const std::string first = extensions.substr(0, extensions.find(' '));
  EXPECT_FALSE(QueryGLExtension(first.substr(0, first.size() - 1).c_str()));
  // The string belongs to the context and goes with it.
  context.Destroy();
  EXPECT_EQ(gGraphicsCaps.glExtensions, nullptr);
}
