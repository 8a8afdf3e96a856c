/*
 * Tests the fog patch for GLSL ES shaders in three ways: exact comparison of the patched text, a
 * compile with the external glslangValidator, and a real draw whose pixel is read back.
 * PatchShaderFogGLES20 edits both strings in place, even when it refuses, so the tests hand it
 * fresh copies of the constants. Compile and Link append their errors to one log string, which has
 * to be empty before the program is used.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gfx/EglHeadlessContext.h"
#include "gfx/GLSLFogPatch.h"

namespace {

const char kVertex[] =
    "attribute vec4 _position;\n"
    "void main() {\n"
    "  gl_Position = _position;\n"
    "}\n";
const char kFragment[] =
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "void main() {\n"
    "  gl_FragColor = _Color;\n"
    "}\n";
// Writes gl_FragData[0], reads it back, and mentions gl_FragColor in a comment.
const char kFragDataFragment[] =
    "precision mediump float;\n"
    "uniform vec4 _Color;\n"
    "void main()\n"
    "{\n"
    "  gl_FragData[0] = _Color * 0.5; // not gl_FragColor\n"
    "  gl_FragData[0].a = gl_FragData[0].r;\n"
    "}\n";

// Compiles a shader with glslangValidator (GLSL ES 1.00 when no version is given); "" on
// success, else its output.
std::string Glslang(const std::string& source, const char* stage) {
  char folder[] = "/tmp/korva-glsl-XXXXXX";
  // mkdtemp overwrites the six X characters, so the template has to be a writable array. Each call
  // gets a folder of its own, and parallel runs do not share a shader file.
  if (mkdtemp(folder) == nullptr) return "mkdtemp failed";
  // The stage doubles as the file extension, from which glslangValidator picks the kind of shader.
  const std::string path = std::string(folder) + "/shader." + stage;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the validator opens it.
  std::ofstream(path) << source;
  std::string output;
  FILE* pipe = popen(("glslangValidator '" + path + "' 2>&1").c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // A pipe that could not be opened counts as -1, so a failed popen is reported as an error and
  // not as a valid shader.
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  unlink(path.c_str());
  rmdir(folder);
  return status == 0 ? std::string() : output + source;
}

// Returns the shader name even when compilation fails; the failure shows only in the log, followed
// by the source that caused it.
GLuint Compile(GLenum type, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[1024] = {};
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    *log += buffer + source;
  }
  return shader;
}

GLuint Link(const std::string& vertex, const std::string& fragment, std::string* log) {
  GLuint program = glCreateProgram();
  const GLuint vertexShader = Compile(GL_VERTEX_SHADER, vertex, log);
  const GLuint fragmentShader = Compile(GL_FRAGMENT_SHADER, fragment, log);
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glDeleteShader(vertexShader);  // freed with the program
  glDeleteShader(fragmentShader);
  // Attribute bindings take effect at link time, so this has to come before glLinkProgram. The
  // draw below feeds its quad to location 0.
  glBindAttribLocation(program, 0, "_position");
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[1024] = {};
    glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
    *log += buffer;
  }
  return program;
}

}  // namespace

TEST(GLSLFogPatch, InsertsTheExactTexts) {
  std::string vertex = kVertex, fragment = kFragment;
  ASSERT_TRUE(PatchShaderFogGLES20(vertex, fragment, 1));
  EXPECT_EQ(vertex,
            "uniform highp vec4 _korva_FogParams;\nvarying lowp float _korva_FogVar;\n"
            "attribute vec4 _position;\n"
            "void main() {\n"
            "  gl_Position = _position;\n"
            "  _korva_FogVar = clamp (_korva_FogParams.z * gl_Position.z + _korva_FogParams.w, "
            "0.0, 1.0);\n"
            "}\n");
  // The shader's own colour is redirected into a local variable, and only the closing statement
  // writes gl_FragColor. In that mix a fog variable of 1 keeps the shader's colour and 0 gives
  // pure fog colour.
  EXPECT_EQ(
      fragment,
      "uniform lowp vec4 _korva_FogColor;\nvarying lowp float _korva_FogVar;\n"
      "precision mediump float;\n"
      "uniform vec4 _Color;\n"
      "void main() {\n"
      "  lowp vec4 _patchFragColor;\n"
      "_patchFragColor = _Color;\n"
      "  _patchFragColor.rgb = mix (_korva_FogColor.rgb, _patchFragColor.rgb, _korva_FogVar); "
      "gl_FragColor = _patchFragColor;\n"
      "}\n");
}

TEST(GLSLFogPatch, PrefersFragDataAndReplacesEveryUse) {
  std::string vertex = kVertex, fragment = kFragDataFragment;
  ASSERT_TRUE(PatchShaderFogGLES20(vertex, fragment, 2));
  EXPECT_EQ(fragment.find("gl_FragData[0] ="), fragment.find("gl_FragData[0] = _patchFragColor;"));
  EXPECT_NE(fragment.find("_patchFragColor.a = _patchFragColor.r;"), std::string::npos);
  EXPECT_NE(fragment.find("{\n  lowp vec4 _patchFragColor;\n_patchFragColor = _Color * 0.5;"),
            std::string::npos);
  EXPECT_NE(fragment.find("// not gl_FragColor"), std::string::npos);  // the other name is left
  EXPECT_NE(vertex.find("_korva_FogParams.y * gl_Position.z"), std::string::npos);
}

TEST(GLSLFogPatch, RefusesShadersWithoutTheNeededStatements) {
  std::string vertex = "void main() { }\n", fragment = kFragment;
  EXPECT_FALSE(PatchShaderFogGLES20(vertex, fragment, 1));
  // The declarations were already inserted when the refusal came.
  EXPECT_EQ(vertex.rfind("uniform highp vec4 _korva_FogParams;", 0), 0u);

  vertex = kVertex;
  fragment = "void main() { }\n";
  EXPECT_FALSE(PatchShaderFogGLES20(vertex, fragment, 1));
  vertex = "void main() { gl_Position = vec4(0.0) }";  // no ";" after gl_Position
  fragment = kFragment;
  EXPECT_FALSE(PatchShaderFogGLES20(vertex, fragment, 1));
}

// Mode 0 leaves the vertex shader without a write to the varying, while the fragment shader still
// declares it and still contains the mix.
TEST(GLSLFogPatch, ModeZeroDeclaresButComputesNothing) {
  std::string vertex = kVertex, fragment = kFragment;
  ASSERT_TRUE(PatchShaderFogGLES20(vertex, fragment, 0));
  EXPECT_EQ(
      vertex,
      std::string("uniform highp vec4 _korva_FogParams;\nvarying lowp float _korva_FogVar;\n") +
          kVertex);
  EXPECT_NE(fragment.find("varying lowp float _korva_FogVar;"), std::string::npos);
  EXPECT_NE(fragment.find("mix (_korva_FogColor.rgb"), std::string::npos);
}

TEST(GLSLFogPatch, PatchedShadersPassGlslang) {
  for (int mode = 0; mode <= 3; ++mode)
    for (const char* source : {kFragment, kFragDataFragment}) {
      std::string vertex = kVertex, fragment = source;
      ASSERT_TRUE(PatchShaderFogGLES20(vertex, fragment, mode));
      EXPECT_EQ(Glslang(vertex, "vert"), "") << "mode " << mode;
      EXPECT_EQ(Glslang(fragment, "frag"), "") << "mode " << mode;
    }
}

TEST(GLSLFogPatch, MesaCompilesLinksAndBlendsTowardsTheFogColour) {
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, 8, 8)) << context.GetError();
  struct Case {
    int mode;
    float params[4];
    float factor;  // the share of the shader's own colour
  };
  // Each case fills only the parameters its mode reads. Mode 1 gives 0 * 0.5 + 0.25 = 0.25; modes
  // 2 and 3 both reach an exponent of -1, and exp2(-1) is 0.5.
  const Case cases[] = {
      {1, {0, 0, 0, 0.25f}, 0.25f},  // linear: z * depth + w
      {2, {0, 2.0f, 0, 0}, 0.5f},    // exp2(-(2 * 0.5))
      {3, {2.0f, 0, 0, 0}, 0.5f},    // exp2(-(2 * 0.5)^2)
  };
  for (const Case& c : cases) {
    std::string vertex = kVertex, fragment = kFragment, log;
    ASSERT_TRUE(PatchShaderFogGLES20(vertex, fragment, c.mode));
    const GLuint program = Link(vertex, fragment, &log);
    ASSERT_EQ(log, "") << "mode " << c.mode;
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "_korva_FogParams"), 1, c.params);
    glUniform4f(glGetUniformLocation(program, "_korva_FogColor"), 0.0f, 0.0f, 1.0f, 1.0f);
    glUniform4f(glGetUniformLocation(program, "_Color"), 1.0f, 0.0f, 0.0f, 1.0f);
    // A full-screen quad at depth 0.5.
    const float quad[] = {-1, -1, 0.5f, 1, 1, -1, 0.5f, 1, -1, 1, 0.5f, 1, 1, 1, 0.5f, 1};
    // With no buffer bound, the attribute pointer refers to client memory that GL reads during
    // glDrawArrays, so the quad array has to stay alive until then.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    unsigned char pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The shader's colour is pure red and the fog pure blue, so the two channels show the shares
    // directly: a factor of 0.25 expects about 64 red and 191 blue. The tolerance of 2 absorbs
    // low-precision varyings and rounding to bytes.
    EXPECT_NEAR(pixel[0], 255 * c.factor, 2) << "mode " << c.mode;
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 255 * (1 - c.factor), 2) << "mode " << c.mode;
    glDeleteProgram(program);
  }
}

TEST(GLSLFogPatch, SkipToNextStatementAndArrayUniformNames) {
  size_t position = 0;
  // The semicolon is at index 5, followed by a carriage return and two line feeds at 6 to 8, so
  // the next statement starts at 9.
  EXPECT_TRUE(SkipToNextStatement("a = b;\r\n\nc;", position));
  EXPECT_EQ(position, 9u);
  position = 0;
  EXPECT_FALSE(SkipToNextStatement("a = b;\n", position));  // past the end
  position = 0;
  EXPECT_FALSE(SkipToNextStatement("no statement", position));

  struct Case {
    const char* name;
    int size;
    bool result, isArray;
  };
  // The result and the flag answer different questions. A "[0]" suffix after a non-empty name sets
  // both, while a plain name with a size above 1 counts as an array but leaves the flag false. An
  // index other than 0 sets neither.
  const Case cases[] = {
      {"_Lights[0]", 1, true, true}, {"_Lights", 1, false, false}, {"_Lights", 4, true, false},
      {"[0]", 1, false, false},      {"a[0]", 1, true, true},      {"_M[1]", 1, false, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value makes the check fail if the function leaves
    // the flag unwritten.
    bool isArray = !c.isArray;
    EXPECT_EQ(
        IsArrayUniformName(c.name, static_cast<int>(std::string(c.name).size()), c.size, &isArray),
        c.result)
        << c.name;
    EXPECT_EQ(isArray, c.isArray) << c.name;
  }
}
