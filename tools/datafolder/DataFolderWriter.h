// Writes a Data folder the player boots from: "mainData" with the eighteen global managers as
// its local ids 1 to 18 followed by level 0, further levels "level0", "level1", ..., and each
// level's "sharedassets%d.assets" holding its PreloadData. The object model must be started;
// the writer makes and deletes its own persistent manager.
#pragma once

#include <string>

struct DataFolderOptions {
  int levelCount = 2;         // level 0 is in "mainData"
  int objectsPerLevel = 1;    // scene objects with a Transform, besides the level managers
  int wrongClassLocalID = 0;  // when not 0: a time manager stands at this local id instead
};

// The scene objects of level n are named "Level<n> Object <k>"; false with the reason in error
// when a file could not be written.
bool WriteDataFolder(const std::string& folder, const DataFolderOptions& options,
                     std::string* error);
