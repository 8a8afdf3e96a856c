/*
 * Installs registration callbacks instantiated for TerrainData and Terrain under their class ids,
 * passing null for the other two callbacks.
 */
#include "terrain/TerrainClasses.h"

#include "serialize/TransferFunctions.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainData.h"

void RegisterTerrainClasses() {
  Object::ReplaceClassCallbacks(TerrainData::kClassID, &RegisterClassWithTransfer<TerrainData>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(Terrain::kClassID, &RegisterClassWithTransfer<Terrain>, nullptr,
                                nullptr);
}
