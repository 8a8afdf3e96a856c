// Draws a mesh as a triangle list and as its strip on Mesa's headless OpenGL ES 2.0 with
// back-face culling: identical images show that the strip holds the same triangles with the
// same windings (a reversed triangle would be culled in one image and drawn in the other).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "geometry/TriangleStripifier.h"
#include "gfx/EglHeadlessContext.h"

namespace {

constexpr int kSize = 96;
constexpr int kSide = 14;

const char* kVertexShader =
    "attribute vec2 position;\n"
    "attribute vec3 color;\n"
    "varying vec3 v_Color;\n"
    "void main() { v_Color = color; gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* kFragmentShader =
    "precision mediump float;\n"
    "varying vec3 v_Color;\n"
    "void main() { gl_FragColor = vec4(v_Color, 1.0); }\n";

GLuint Compile(GLenum kind, const char* text) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

std::vector<uint8_t> Draw(GLenum mode, const std::vector<uint16_t>& indices) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawElements(mode, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
  std::vector<uint8_t> pixels(kSize * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

int LitPixels(const std::vector<uint8_t>& pixels) {
  int lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    lit += pixels[i] | pixels[i + 1] | pixels[i + 2] ? 1 : 0;
  return lit;
}

}  // namespace

TEST(StripRender, ListAndStripDrawTheSameImageWithCulling) {
  EglHeadlessContext context;
  ASSERT_TRUE(context.Create(2, kSize, kSize)) << context.GetError();
  glViewport(0, 0, kSize, kSize);

  // A grid with random colours, about a third of its faces wound the other way, faces shuffled.
  std::mt19937 random(5);
  std::vector<float> positions, colors;
  for (int y = 0; y <= kSide; ++y) {
    for (int x = 0; x <= kSide; ++x) {
      positions.push_back(-0.95f + 1.9f * x / kSide);
      positions.push_back(-0.95f + 1.9f * y / kSide);
      for (int c = 0; c < 3; ++c) colors.push_back(0.2f + 0.8f * float(random() % 256) / 255.0f);
    }
  }
  std::vector<std::array<uint32_t, 3>> faces;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint32_t a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
      faces.push_back({a, c, b});  // clockwise on screen
      faces.push_back({b, c, d});
    }
  }
  for (auto& face : faces) {
    if (random() % 3 == 0) std::swap(face[1], face[2]);
  }
  std::shuffle(faces.begin(), faces.end(), random);
  std::vector<uint32_t> list;
  for (const auto& face : faces) list.insert(list.end(), face.begin(), face.end());
  std::vector<uint32_t> strip;
  ASSERT_TRUE(Stripify(list.data(), int(list.size()), strip));

  GLuint program = glCreateProgram();
  GLuint vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fragmentShader = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  ASSERT_NE(vertexShader, 0u);
  ASSERT_NE(fragmentShader, 0u);
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "color");
  glLinkProgram(program);
  glUseProgram(program);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions.data());
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, colors.data());
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);

  const std::vector<uint16_t> list16(list.begin(), list.end());
  const std::vector<uint16_t> strip16(strip.begin(), strip.end());
  const std::vector<uint8_t> listImage = Draw(GL_TRIANGLES, list16);
  const std::vector<uint8_t> stripImage = Draw(GL_TRIANGLE_STRIP, strip16);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The reversed faces are culled: some of the grid stays dark, most of it is drawn.
  const int lit = LitPixels(listImage);
  EXPECT_GT(lit, kSize * kSize / 3);
  EXPECT_LT(lit, kSize * kSize * 9 / 10);
  // Coverage must match exactly; colours interpolated from a rotated vertex order may round
  // one step apart.
  int coverageDiffers = 0, colorDiffers = 0;
  for (size_t i = 0; i < listImage.size(); i += 4) {
    const bool listLit = listImage[i] | listImage[i + 1] | listImage[i + 2];
    const bool stripLit = stripImage[i] | stripImage[i + 1] | stripImage[i + 2];
    coverageDiffers += listLit != stripLit;
    for (int c = 0; c < 3; ++c) colorDiffers += std::abs(listImage[i + c] - stripImage[i + c]) > 1;
  }
  EXPECT_EQ(coverageDiffers, 0);
  EXPECT_EQ(colorDiffers, 0);

  glDeleteProgram(program);
  glDeleteShader(vertexShader);
  glDeleteShader(fragmentShader);
}
