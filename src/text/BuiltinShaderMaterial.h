// Materials on the engine's built-in shaders: the shader of that name in the built-in resources,
// else one parsed once from the program's own text of it, so that fonts and GUI elements draw
// without a built-in resources file.
#pragma once

namespace Korva {
class Material;
}
class Shader;

// The built-in shader of that name, else a hidden run-time shader parsed from text (one per
// name, kept for the run).
Shader* GetBuiltinShaderOrParse(const char* name, const char* text);
// A new hidden run-time material on that shader; null when neither exists.
Korva::Material* CreateBuiltinShaderMaterial(const char* name, const char* text);
// Destroys the shaders parsed from text (tests, shutdown).
void DestroyParsedBuiltinShaders();
