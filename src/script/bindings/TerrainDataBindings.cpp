// Internal calls of KorvaEngine.TerrainData over the terrain's heightmap.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "terrain/TerrainData.h"

int TerrainData_Get_Custom_PropHeightmapWidth(MonoObject* self) {
  return GetThisOrRaise<TerrainData>(self).GetHeightmap().GetWidth();
}

int TerrainData_Get_Custom_PropHeightmapHeight(MonoObject* self) {
  return GetThisOrRaise<TerrainData>(self).GetHeightmap().GetHeight();
}

Vector3f TerrainData_Get_Custom_PropHeightmapScale(MonoObject* self) {
  return GetThisOrRaise<TerrainData>(self).GetHeightmap().GetScale();
}

void TerrainData_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value) {
  *value = GetThisOrRaise<TerrainData>(self).GetHeightmap().GetSize();
}

// A height x width array; the bounds are checked in 64 bits and negative sizes refused before
// anything is allocated.
MonoArray* TerrainData_CUSTOM_GetHeights(MonoObject* self, int xBase, int yBase, int width,
                                         int height) {
  TerrainData& terrain = GetThisOrRaise<TerrainData>(self);
  if (!terrain.GetHeightmap().IsRectInside(xBase, yBase, width, height))
    RaiseKorvaException("%s", kTerrainHeightsOutOfBounds);
  MonoArray* heights = NewMonoArray2D(mono_get_single_class(), height, width);
  if (width > 0 && height > 0)
    terrain.GetHeights(xBase, yBase, width, height, mono_array_addr(heights, float, 0));
  return heights;
}
