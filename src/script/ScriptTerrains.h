// The scene's active terrain as scripts see it: KorvaEngine.Terrain's shared static holds the
// wrapper of the active terrain component, and each enabled terrain's wrapper holds its data.
#pragma once

class Terrain;

// What the terrain listener does, callable on its own: writes the changed terrain's data into its
// wrapper when it entered, and the active terrain into the shared static. Nothing while the
// script runtime has no engine classes.
void WriteScriptTerrain(Terrain& changed, bool entered);
