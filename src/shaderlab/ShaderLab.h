// Start-up and shut-down of the shader language: the global property sheet, the fallback
// texture environments, and at shut-down the name, tag and keyword tables.
#pragma once

namespace ShaderLab {

// Runs once per process; later calls return at once.
void StartShaderLab();
void ShutdownShaderLab();
bool IsShaderLabStarted();

// The global maximum LOD (2147483647 after start-up).
extern int g_GlobalMaximumLOD;

}  // namespace ShaderLab
