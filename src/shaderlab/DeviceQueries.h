// What the shader language asks of the graphics device: capabilities that decide whether a pass
// can run, and the renderer number that selects sub-programs.
#pragma once

namespace ShaderLab {

bool DeviceHas3DTextures();
bool DeviceHasCubemaps();
bool DeviceHasBlendSquare();
bool DeviceHasFixedFunction();
int DeviceNpotLevel();
int DeviceMaxTexImageUnits();
// 7 OpenGL ES 1.1, 8 OpenGL ES 2.0.
int DeviceRenderer();

}  // namespace ShaderLab
