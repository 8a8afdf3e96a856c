#include "terrain/TerrainClasses.h"

#include "serialize/TransferFunctions.h"
#include "terrain/TerrainData.h"

void RegisterTerrainClasses() {
  Object::ReplaceClassCallbacks(TerrainData::kClassID, &RegisterClassWithTransfer<TerrainData>,
                                nullptr, nullptr);
}
