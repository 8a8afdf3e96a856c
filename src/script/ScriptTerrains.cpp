#include "script/ScriptTerrains.h"

#include <mono/metadata/object.h>

#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "terrain/Terrain.h"

void WriteScriptTerrain(Terrain& changed, bool entered) {
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr) return;
  MonoClass* terrainClass = manager->GetManagedClassForClassID(Terrain::kClassID);
  MonoVTable* vtable = manager->GetVTableForClassID(Terrain::kClassID);
  if (terrainClass == nullptr || vtable == nullptr) return;
  MonoClassField* data = mono_class_get_field_from_name(terrainClass, "m_TerrainData");
  MonoClassField* active = mono_class_get_field_from_name(terrainClass, "s_ActiveTerrain");
  if (data == nullptr || active == nullptr) return;
  // A terrain that left may be in its destructor: it is neither wrapped nor written.
  if (entered) {
    if (MonoObject* wrapper = GetMonoWrapper(&changed))
      mono_field_set_value(wrapper, data, GetMonoWrapper(changed.GetTerrainData()));
  }
  // For reference fields the value is the object itself; the runtime stores it with the barrier.
  mono_field_static_set_value(vtable, active, GetMonoWrapper(Terrain::GetActiveTerrain()));
}

void InstallScriptTerrains() { Terrain::SetListener(&WriteScriptTerrain); }
