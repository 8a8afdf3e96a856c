// The textures area's registration point: Texture, Texture2D, Cubemap, RenderTexture and
// LightmapSettings in place of their stand-ins, with their transfer passes; Texture3D and
// WebCamTexture.
#pragma once

void RegisterTexturesClasses();

// LightmapSettings in place of its stand-in (RegisterTexturesClasses calls it too).
void RegisterLightmapSettingsClass();
