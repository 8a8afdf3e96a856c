// The textures area's registration point: Texture, Texture2D and Cubemap in place of their
// stand-ins, with their transfer passes, and the engine-made Texture3D.
#pragma once

void RegisterTexturesClasses();
