// Loading of the global managers: the five that graphics start-up needs, then all eighteen of
// "mainData" (its local ids 1 to 18 are the managers of slots 0 to 17), the check that each slot
// holds exactly one manager of its class, and the re-resolution of the whole table after every
// level load, which creates the managers that are still missing with their defaults.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"

class Object;

// Error text, empty on success.
std::string PreloadGlobalManagers(const std::string& path);
std::string PlayerLoadGlobalManagers(const std::string& path);
// Fills every slot from the live managers; a missing one is created with defaults, duplicates
// are logged and the one at the lowest address is used. Never fails.
void ResolveManagerTable(const std::vector<SInt32>& levelManagerIDs);
// Gathers the live managers into the slots; the text names missing or duplicated global ones.
std::string CheckManagerTable();
// A new manager of the class, reset, awoken as attached to an inactive object and named after
// its class.
Object* CreateDefaultManager(int classID);
