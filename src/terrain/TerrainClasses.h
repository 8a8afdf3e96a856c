// Puts the terrain classes (terrain data and its databases) in place of their stand-ins.
#pragma once

void RegisterTerrainClasses();
