// GPU programs on the OpenGL ES 2.0 device: GLSL programs made from a shader's "!!GLES" text
// (with one linked variant per fog mode, built on first use) and programs linked from the
// generated fixed-function shaders, cached by key. Installing them gives the device its program
// hooks and the shader language its "!!GLES" program creator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GpuProgram.h"
#include "gfx/gles20/FixedFunctionStateGLES20.h"
#include "shaderlab/GpuProgramParamTable.h"

class ShaderErrors;

namespace ShaderLab {
class PropertySheet;
class SubProgram;
}  // namespace ShaderLab

class GlslGpuProgramGLES20 : public GpuProgram {
 public:
  GlslGpuProgramGLES20(ShaderLab::SubProgram& subProgram, const std::string& glsl,
                       ShaderErrors& errors);
  ~GlslGpuProgramGLES20() override;
  void DeviceHook() override {}

  // Makes the variant for fogMode current (building it on first use; variant 0 when it cannot
  // be built), sets its uniforms from sheet and binds its textures; returns its parameters, or
  // null when the program never linked. Without textures the samplers' bindings are left as
  // they are: a later draw of the same pass whose textures cannot have changed sets its values.
  // With builtinValuesOnly only the uniforms that read built-in values are set: a later draw of
  // the pass under another light, where the sheets' values cannot have changed.
  ShaderLab::GpuProgramParamTable* Apply(const ShaderLab::PropertySheet* sheet, int fogMode,
                                         bool textures = true, bool builtinValuesOnly = false);
  unsigned GetProgramName(int fogMode) const { return m_Variants[fogMode].program; }
  bool IsVariantFailed(int fogMode) const { return m_Variants[fogMode].failed; }

 private:
  struct Variant {
    unsigned program = 0, vertexShader = 0, fragmentShader = 0;
    int fogColorLocation = -1, fogParamsLocation = -1;
    bool failed = false;
  };
  bool BuildFogVariant(int fogMode);

  // Where each uniform of a variant's table reads its value and which texture environments its
  // samplers may bind, looked up once for a sheet and the global sheet as their entries stood
  // (their layout stamps): a draw reads the values through these, in the table's order, and
  // judges the environments as a lookup by name would. The sheet's own entries are found again
  // when either sheet gains an entry or the table another uniform.
  struct Resolved {
    struct Value {
      const float* source;
      int location;
      uint8_t kind;  // 0 a vector of `components`, 1 a 4x4 matrix, 2 the 3x3 of a 4x4 matrix
      uint8_t components;
    };
    struct Texture {
      ShaderLab::TexEnv* builtin;  // the built-in environment of that name, if any
      ShaderLab::TexEnv* own;      // the sheet's environment of that name
      ShaderLab::TexEnv* global;   // the global sheet's
    };
    const ShaderLab::PropertySheet* sheet = nullptr;
    const ShaderLab::PropertySheet* globals = nullptr;
    uint64_t sheetLayout = 0, globalLayout = 0;
    size_t valueCount = 0, textureCount = 0;
    bool valid = false;
    std::vector<Value> values;
    std::vector<Value> builtinValues;  // those of values that read built-in values, in order
    std::vector<Texture> textures;
  };
  const Resolved& Resolve(int mode, ShaderLab::GpuProgramParamTable& table,
                          const ShaderLab::PropertySheet* sheet);

  ShaderLab::SubProgram& m_SubProgram;
  std::string m_VertexSource, m_FragmentSource;
  Variant m_Variants[4];
  Resolved m_Resolved[4];
};

class FixedFunctionProgramGLES20 {
 public:
  FixedFunctionProgramGLES20(unsigned vertexShader, unsigned fragmentShader);
  ~FixedFunctionProgramGLES20();
  FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
  FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

  unsigned GetProgramName() const { return m_Program; }
  ShaderLab::GpuProgramParamTable& GetParams() { return m_Params; }

 private:
  unsigned m_Program = 0;
  ShaderLab::GpuProgramParamTable m_Params;
};

// "#ifdef <name>" ... its matching "#endif" taken out of text; empty when absent or unclosed.
std::string ExtractGlslSection(const std::string& name, std::string& text);
// Splits "!!GLES" program text into the two shader sources.
void SplitGlslProgram(const std::string& glsl, std::string& vertex, std::string& fragment);

// The fixed-function program of a key, generated, compiled, linked and cached on first use.
FixedFunctionProgramGLES20* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES20& key);
// Deletes every cached generated shader and program.
void ResetFixedFunctionProgramCachesGLES20();
// Counts, for tests and statistics: programs, vertex shaders, fragment shaders.
void GetFixedFunctionCacheSizesGLES20(int& programs, int& vertexShaders, int& fragmentShaders);

void InstallGpuProgramsGLES20();
