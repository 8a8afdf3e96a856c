#include "terrain/TerrainClasses.h"

void RegisterTerrainClasses() {}
