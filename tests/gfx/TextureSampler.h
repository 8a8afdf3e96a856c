// Test helper: draws a texture 1:1 into the lower-left corner of the window surface with
// nearest sampling and reads the texels back, to see what the GPU made of an upload or a
// render. Needs a current OpenGL ES 2.0 context.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/GLFunctions.h"

// Reads are RGBA, bottom row first; screen is the window surface's framebuffer.
class TextureSampler {
 public:
  TextureSampler() {
    const char* vs =
        "attribute vec2 p; varying vec2 uv;\n"
        "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fs =
        "precision mediump float; uniform sampler2D t; varying vec2 uv;\n"
        "void main() { gl_FragColor = texture2D(t, uv); }\n";
    m_Program = gGL.CreateProgram();
    for (int i = 0; i < 2; ++i) {
      GLuint shader = gGL.CreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
      const char* text = i == 0 ? vs : fs;
      gGL.ShaderSource(shader, 1, &text, nullptr);
      gGL.CompileShader(shader);
      gGL.AttachShader(m_Program, shader);
      gGL.DeleteShader(shader);
    }
    gGL.BindAttribLocation(m_Program, 0, "p");
    gGL.LinkProgram(m_Program);
  }
  ~TextureSampler() { gGL.DeleteProgram(m_Program); }

  std::vector<uint8_t> Read(int textureID, int width, int height) {
    gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
    gGL.Viewport(0, 0, width, height);
    gGL.Disable(GL_BLEND);
    gGL.Disable(GL_DEPTH_TEST);
    gGL.Disable(GL_CULL_FACE);
    gGL.UseProgram(m_Program);
    gGL.ActiveTexture(GL_TEXTURE0);
    gGL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureID));
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.Uniform1i(gGL.GetUniformLocation(m_Program, "t"), 0);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.EnableVertexAttribArray(0);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    gGL.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  GLint screen = 0;

 private:
  GLuint m_Program = 0;
};
