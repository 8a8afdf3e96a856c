// GPU program kinds by text prefix: whether the running device can have a program for a text,
// and creating it. Only GLSL ES text ("!!GLES") yields a program here, on the OpenGL ES 2.0
// device, which installs the creator.
#pragma once

#include <string>

class GpuProgram;
class ShaderErrors;

namespace ShaderLab {

class SubProgram;

bool IsGpuProgramTextSupported(const std::string& text);
GpuProgram* CreateGpuProgramFromText(SubProgram& subProgram, const std::string& text,
                                     ShaderErrors& errors);

// glsl is the text after the "!!GLES" prefix; the program is returned even when compiling
// failed (its not-supported flag says so).
using GlslProgramCreator = GpuProgram* (*)(SubProgram& subProgram, const std::string& glsl,
                                           ShaderErrors& errors);
void SetGlslProgramCreator(GlslProgramCreator creator);

}  // namespace ShaderLab
