/*
 * Starts a render-state block with opaque black colours and ties its four fog values to global
 * shader properties, so that they follow those properties instead of constants.
 */
#include "shaderlab/ParserRecords.h"

#include "shaderlab/PropertyName.h"

namespace ShaderLab {

ParserState::ParserState() {
  color.Set(0, 0, 0, 1);
  diffuse.Set(0, 0, 0, 1);
  ambient.Set(0, 0, 0, 1);
  specular.Set(0, 0, 0, 1);
  emission.Set(0, 0, 0, 1);
  fogStart.SetProperty(PropertyName("korva_FogStart").index);
  fogEnd.SetProperty(PropertyName("korva_FogEnd").index);
  fogDensity.SetProperty(PropertyName("korva_FogDensity").index);
  fogColor.ref = PropertyName("korva_FogColor").index;
}

}  // namespace ShaderLab
