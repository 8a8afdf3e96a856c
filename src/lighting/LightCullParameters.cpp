/*
 * Puts the global shader keywords into their unshadowed state, one on and six off.
 */
#include "lighting/LightCullParameters.h"

#include "shaderlab/ShaderKeywords.h"

void SetShadowsOffKeywords() {
  // The ids are created on the first call and kept in statics, so later calls only switch
  // keywords.
  static const int off = ShaderLab::CreateShaderKeyword("SHADOWS_OFF");
  static const int others[6] = {ShaderLab::CreateShaderKeyword("SHADOWS_DEPTH"),
                                ShaderLab::CreateShaderKeyword("SHADOWS_SCREEN"),
                                ShaderLab::CreateShaderKeyword("SHADOWS_CUBE"),
                                ShaderLab::CreateShaderKeyword("SHADOWS_SOFT"),
                                ShaderLab::CreateShaderKeyword("SHADOWS_SPLIT_SPHERES"),
                                ShaderLab::CreateShaderKeyword("SHADOWS_NATIVE")};
  ShaderLab::EnableShaderKeyword(off);
  for (int k : others) ShaderLab::DisableShaderKeyword(k);
}
