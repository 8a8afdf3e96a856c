// The small textures the engine makes itself at start-up for texture properties nobody set:
// white, black (also every lightmap), red, grey, the grey ramp, the flat bump, the random
// rotation, the halo falloff, the light attenuation lookup and the default texture per
// dimension. Each is bound to its built-in property names on the device.
#pragma once

class Texture2D;

// Creates everything once (later calls do nothing). Needs the device.
void InitializeBuiltinTextures();
// Destroys them again (tests and shutdown).
void CleanupBuiltinTextures();

// The default texture's ID for a dimension (5, any, uses the 2D one); 0 when none exists.
int GetDefaultTextureID(int dimension);
Texture2D* GetWhiteTexture();
int GetBlackTextureID();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
// The texture ID bound to a built-in texture environment (BuiltinTexEnv index); 0 when none.
int GetBuiltinTexEnvTextureID(int builtinTexEnv);
