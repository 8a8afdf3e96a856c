// Puts the terrain classes (terrain data and its databases, the terrain component) in place of
// their stand-ins.
#pragma once

void RegisterTerrainClasses();
