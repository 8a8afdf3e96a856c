// Where the OpenGL ES 2.0 device meets the GPU programs: the hooks through which a draw gets the
// generated fixed-function program for its key, or applies the bound GLSL program, and uploads
// per-renderer properties. The program code installs them; without them a draw uses no program.
#pragma once

#include "gfx/GfxDeviceTypes.h"
#include "gfx/gles20/FixedFunctionStateGLES20.h"

class GpuProgram;
class GfxDeviceGLES20;
namespace ShaderLab {
class PropertySheet;
}

// A uniform of a program variant that a per-renderer property can set.
struct GlslUniformGLES20 {
  int location = -1;
  int columns = 4;  // 1-4 for vectors; 4 for matrices
};

struct GpuProgramHooksGLES20 {
  // Finds or makes (and caches) the program for key, makes it current through
  // device.SetCurrentGLProgram, applies its uniforms from sheet (null: the global sheet) and
  // returns its built-in matrix bindings.
  const BuiltinMatrixBinding* (*applyFixedFunction)(
      GfxDeviceGLES20& device, const FixedFunctionStateGLES20& key,
      const ShaderLab::PropertySheet* sheet) = nullptr;
  // Applies the bound GLSL program for fogMode (its values, only those read from the built-in
  // values where builtinValuesOnly is true, and its textures where textures is true); returns
  // the chosen variant's bindings and an opaque handle of its parameters for findUniform.
  const BuiltinMatrixBinding* (*applyGlsl)(GfxDeviceGLES20& device, GpuProgram& program,
                                           const ShaderLab::PropertySheet* sheet, int fogMode,
                                           const void** variantParams, bool textures,
                                           bool builtinValuesOnly) = nullptr;
  // The uniform of a property name (index) among the variant's vector (matrix false) or matrix
  // parameters; false when the program does not use it.
  bool (*findUniform)(const void* variantParams, int nameIndex, bool matrix,
                      GlslUniformGLES20* out) = nullptr;
  // Deletes every cached generated shader and program (device reset).
  void (*resetProgramCaches)() = nullptr;
};

void SetGpuProgramHooksGLES20(const GpuProgramHooksGLES20& hooks);
const GpuProgramHooksGLES20& GetGpuProgramHooksGLES20();
