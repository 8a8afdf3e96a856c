// Helpers the terrain databases share: resolving references from either thread, creating and
// destroying the textures a terrain owns, and checked float-to-fixed conversion.
#pragma once

#include <cstdint>

#include "baseclasses/BaseTypes.h"

class Object;
class Texture2D;

// The object of an instance id of the class (or derived), from the main or the loading thread;
// null when it does not resolve or is of another class.
Object* ResolveTerrainReference(SInt32 instanceID, int classID);
Texture2D* ResolveTexture2D(SInt32 instanceID);

// A texture that no other code can reach yet: no instance id, reset, nothing uploaded.
Texture2D* NewUnregisteredTexture2D();
// Gives a texture made by NewUnregisteredTexture2D its instance id and the hide flags of
// objects the terrain creates for itself.
void RegisterTerrainTexture(Texture2D& texture);
// Destroys a texture the terrain owns, registered or not; null is ignored.
void DestroyTerrainTexture(Texture2D* texture);

// Hide flags of the objects the terrain creates for its own use.
constexpr int kTerrainHideFlags = 13;

// int(value), saturated to the int range (NaN gives 0), so that degenerate tile sizes cannot
// make a float-to-int conversion undefined.
int32_t SaturatingFloatToInt(double value);
