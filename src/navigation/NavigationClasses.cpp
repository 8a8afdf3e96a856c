/*
 * Registers the navigation classes with their serialization support.
 */
#include "navigation/NavigationClasses.h"

#include "navigation/NavMeshLayers.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavMeshSettings.h"
#include "serialize/TransferFunctions.h"

void RegisterNavigationClasses() {
  Object::ReplaceClassCallbacks(NavMeshLayers::kClassID, &RegisterClassWithTransfer<NavMeshLayers>,
                                nullptr, nullptr);
  // The manager's lifetime follows this class's initialisation and cleanup, so it already exists
  // when settings are loaded.
  Object::ReplaceClassCallbacks(NavMeshSettings::kClassID,
                                &RegisterClassWithTransfer<NavMeshSettings>, &CreateNavMeshManager,
                                &DestroyNavMeshManager);
}
