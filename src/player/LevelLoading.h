// The main-thread completions of a level load, by mode: the first level, a single load that
// replaces the scene but keeps the DontDestroyOnLoad objects, and an additive load. The loading
// thread's part is the persistent manager's LoadFileObjectsThreaded.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"

// What the loading thread read of a level.
struct LoadedLevel {
  const std::string& path;
  int index;
  const std::vector<SInt32>& managerIDs;  // its level managers, in file order
  const std::vector<SInt32>& loadedIDs;   // every object read, in file order
};

void CompleteFirstLevelLoad(const LoadedLevel& level);
void CompleteSingleLevelLoad(const LoadedLevel& level);
void CompleteAdditiveLevelLoad(const LoadedLevel& level);
// An additive load's lightmaps: the first lightmap settings among the loaded objects append
// their lightmaps to the scene's, the loaded renderers' lightmap indices move past the scene's
// lightmaps, and the loaded settings object is destroyed.
void AppendLightmapsOfAddedLevel(const std::vector<SInt32>& loadedIDs);
