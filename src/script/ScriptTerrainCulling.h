// Terrains are culled by the managed API before a camera culls: the camera calls the static
// "Terrain" "CullAllTerrains" with its culling mask when the script runtime found that method.
#pragma once

#include "script/MonoTypes.h"

void InstallScriptTerrainCulling();
// Invokes a static (int cullingMask) method; an exception it raises is logged and culling goes
// on.
void InvokeTerrainCulling(MonoMethod* method, int cullingMask);
