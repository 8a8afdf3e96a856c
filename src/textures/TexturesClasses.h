// The textures area's registration point: Texture, Texture2D and Cubemap in place of their
// stand-ins, with their transfer passes, and the engine-made Texture3D.
#pragma once

void RegisterTexturesClasses();

// LightmapSettings in place of its stand-in. Not yet part of start-up: the sample data's
// generator still writes the stand-in's empty layout for the level's lightmap settings.
void RegisterLightmapSettingsClass();
