#include "shaderlab/DeviceQueries.h"

#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"

namespace ShaderLab {

bool DeviceHas3DTextures() { return gGraphicsCaps.has3DTextures; }
bool DeviceHasCubemaps() { return gGraphicsCaps.hasCubemaps; }
bool DeviceHasBlendSquare() { return gGraphicsCaps.hasBlendSquare; }
bool DeviceHasFixedFunction() { return gGraphicsCaps.hasFixedFunction; }
int DeviceNpotLevel() { return gGraphicsCaps.npotLevel; }
int DeviceMaxTexImageUnits() { return gGraphicsCaps.maxTexImageUnits; }
// Without a device, shaders are read as for the OpenGL ES 2.0 device.
int DeviceRenderer() {
  return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererOpenGLES20;
}

}  // namespace ShaderLab
