// The key of a generated fixed-function program on OpenGL ES 2.0: what the device condenses its
// fixed-function state into before a draw without a bound GLSL program. Zero-filled, so keys
// compare as bytes.
#pragma once

#include <cstdint>
#include <cstring>

struct FixedFunctionStateGLES20 {
  uint32_t texUnitColorCombiner[8];
  uint32_t texUnitAlphaCombiner[8];
  uint8_t texUnitCube[8];
  int32_t texUnitGen[8];
  int32_t texUnitCount;
  bool lightingEnabled;
  bool specularEnabled;
  bool onlyDirectionalLights;
  int8_t lightCount;
  int8_t fogMode;
  uint8_t alphaTest;  // CompareFunction; 0 when no test code is needed
  bool useUniformInsteadOfVertexColor;
  bool useVertexColorAsAmbientAndDiffuse;
  bool useVertexColorAsEmission;

  // The fresh values: combiners -1, specular on, everything else 0.
  FixedFunctionStateGLES20() {
    std::memset(this, 0, sizeof *this);
    std::memset(texUnitColorCombiner, 0xFF, sizeof texUnitColorCombiner);
    std::memset(texUnitAlphaCombiner, 0xFF, sizeof texUnitAlphaCombiner);
    specularEnabled = true;
  }
  bool operator==(const FixedFunctionStateGLES20& o) const {
    return std::memcmp(this, &o, sizeof *this) == 0;
  }
};
