/*
 * Points the registry callbacks of the resource manager's class id at the real class.
 */
#include "resources/ResourcesClasses.h"

#include "resources/ResourceManager.h"

void RegisterResourcesClasses() {
  Object::ReplaceClassCallbacks(ResourceManager::kClassID, &ResourceManager::RegisterClass,
                                &ResourceManager::InitializeClass, nullptr);
}
