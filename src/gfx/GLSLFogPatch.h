// Fog for OpenGL ES 2.0 shaders, which have no fixed-function fog: the device edits a GLSL
// vertex and fragment source pair before compiling them. The vertex shader computes a fog factor
// right after it writes gl_Position; the fragment shader blends its colour towards the fog
// colour right after it writes it. The device sets the uniforms _korva_FogParams (x: squared
// exponential density, y: exponential density, z and w: linear scale and offset) and
// _korva_FogColor each frame.
#pragma once

#include <cstddef>
#include <string>

// fogMode: 1 linear, 2 exponential, 3 squared exponential; any other declares the fog inputs but
// computes nothing. Edits both texts in place; false when a needed statement is missing (the
// texts may then be partly edited and must not be used).
bool PatchShaderFogGLES20(std::string& vertexSource, std::string& fragmentSource, int fogMode);

// Moves position past the first ";" at or after it and past the line breaks that follow; true
// while position is still inside the text.
bool SkipToNextStatement(const std::string& text, size_t& position);

// isArray: the name (length characters) ends in "[0]". Answers true when size is 2 or more,
// else isArray.
bool IsArrayUniformName(const char* name, int length, int size, bool* isArray);
