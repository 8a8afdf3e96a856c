// The shaders area's registration point: Shader (in place of the assets area's stand-in),
// Material and ScriptMapper with their transfer passes, and the shader language's lookup of
// shaders by name. Start-up calls it after RegisterBaseClasses and before the registry starts.
#pragma once

void RegisterShadersClasses();
