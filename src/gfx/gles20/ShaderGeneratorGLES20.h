// The GLSL ES 1.00 text of the vertex and fragment shaders that reproduce a fixed-function state
// on OpenGL ES 2.0 (material colours, vertex lighting, texture combiners, texgen, fog, alpha
// test), and the three key orders under which generated shaders and programs are cached.
#pragma once

#include <string>

#include "gfx/gles20/FixedFunctionStateGLES20.h"

std::string GenerateFixedFunctionVertexShader(const FixedFunctionStateGLES20& key);
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionStateGLES20& key);

// Strict weak orders: the full key, the fields the vertex shader depends on, and the fields the
// fragment shader depends on.
bool CompareFixedFunctionKeys(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);
bool CompareVertexKeys(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);
bool CompareFragmentKeys(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b);

struct FixedFunctionKeyLess {
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const {
    return CompareFixedFunctionKeys(a, b);
  }
};
struct VertexKeyLess {
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const {
    return CompareVertexKeys(a, b);
  }
};
struct FragmentKeyLess {
  bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const {
    return CompareFragmentKeys(a, b);
  }
};
