// A stand-in fixed-function program for pixel tests of buffer drawing: vertex colours (or the
// fixed-function colour when the draw has none) through the model-view-projection matrix.
#pragma once

#include "gfx/GLFunctions.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GpuProgramsGLES20.h"

// Only one instance may live at a time: the hook finds its object through s_This, and the hooks
// themselves are global. A GL context must be current from construction to destruction, as both
// ends call GL.
class TestProgramGLES20 {
 public:
  // Installs the hooks; the program is made on the current context.
  TestProgramGLES20() {
    const char* vs =
        "attribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 glstate_matrix_mvp;\n"
        "uniform vec4 _glesFFColor; uniform float useUniform; varying lowp vec4 c;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "  c = useUniform > 0.5 ? _glesFFColor : _glesColor; }\n";
    const char* fs = "varying lowp vec4 c; void main() { gl_FragColor = c; }\n";
    m_Program = gGL.CreateProgram();
    for (int i = 0; i < 2; ++i) {
      GLuint shader = gGL.CreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
      const char* text = i == 0 ? vs : fs;
      gGL.ShaderSource(shader, 1, &text, nullptr);
      gGL.CompileShader(shader);
      gGL.AttachShader(m_Program, shader);
      // GL only marks an attached shader for deletion, so it stays usable for the link and goes
      // away together with the program.
      gGL.DeleteShader(shader);
    }
    // Attribute locations take effect at link time, so both bindings have to come before
    // LinkProgram.
    gGL.BindAttribLocation(m_Program, 0, "_glesVertex");
    gGL.BindAttribLocation(m_Program, 1, "_glesColor");
    gGL.LinkProgram(m_Program);
    GLint linked = 0;
    gGL.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    // A failed compile also ends up here as a failed link; tests are expected to check linked()
    // before drawing.
    m_Linked = linked != 0;
    s_This = this;
    // Uniform locations exist only after a successful link. The other matrix entries keep their
    // default binding.
    m_Bindings[kShaderMatMVP].location = gGL.GetUniformLocation(m_Program, "glstate_matrix_mvp");
    GpuProgramHooksGLES20 hooks;
    // Runs when the device applies fixed-function state. It captures nothing, and so goes through
    // s_This to record the key and count the call.
    hooks.applyFixedFunction = [](GfxDeviceGLES20& device, const FixedFunctionStateGLES20& key,
                                  const ShaderLab::PropertySheet*) -> const BuiltinMatrixBinding* {
      TestProgramGLES20& p = *s_This;
      p.m_LastKey = key;
      ++p.m_Applied;
      // Must come before the Uniform calls, which write to whichever program is current.
      device.SetCurrentGLProgram(p.m_Program);
      const Vector4f& color = device.GetBuiltinParamValues().vectors[kShaderVecFFColor];
      gGL.Uniform4f(gGL.GetUniformLocation(p.m_Program, "_glesFFColor"), color.x, color.y, color.z,
                    color.w);
      gGL.Uniform1f(gGL.GetUniformLocation(p.m_Program, "useUniform"),
                    key.useUniformInsteadOfVertexColor ? 1.0f : 0.0f);
      // Hands back the matrix location table, since the hook itself sets only the colour and the
      // switch, not the matrix.
      return p.m_Bindings;
    };
    SetGpuProgramHooksGLES20(hooks);
  }
  // The hooks are replaced with empty ones first, so that the device cannot be led to a deleted
  // program or a null s_This.
  ~TestProgramGLES20() {
    SetGpuProgramHooksGLES20(GpuProgramHooksGLES20());
    gGL.DeleteProgram(m_Program);
    s_This = nullptr;
  }
  bool linked() const { return m_Linked; }
  int applied() const { return m_Applied; }
  const FixedFunctionStateGLES20& lastKey() const { return m_LastKey; }

 private:
  static inline TestProgramGLES20* s_This = nullptr;
  GLuint m_Program = 0;
  bool m_Linked = false;
  int m_Applied = 0;
  BuiltinMatrixBinding m_Bindings[kShaderMatCount];
  FixedFunctionStateGLES20 m_LastKey;
};
