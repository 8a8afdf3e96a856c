// Loading of the global managers: the eighteen managers of slots 0-17 are the objects with
// local ids 1-18 of the main data file. Start-up preloads the five needed before graphics,
// then loads the rest, creating default managers for the slots the file does not store, and
// checks that every slot holds exactly one manager of its class. After every level load the
// whole table is resolved again from the live managers.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/GameManager.h"

// What the loading asks of the file that stores the managers; the persistent manager in the
// player, a table in tests.
class ManagerFileSource {
 public:
  virtual ~ManagerFileSource() = default;
  // The class id stored for the file's object localID, -1 when the file has no such object.
  virtual int GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID) = 0;
  // The instance id of the file's object localID; dereferencing it loads the object.
  virtual SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) = 0;
  // Called once the managers are loaded: later objects get ids above theirs.
  virtual void ClampHighestInstanceID() = 0;
};

// Preloads slots 0, 1, 11, 6 and 13 (player settings, input manager, build settings, render
// manager, quality settings). Empty on success, else "Could not preload global game manager
// #%i" for the first slot that fails.
std::string PreloadGlobalManagers(const std::string& path, ManagerFileSource& source);
// The same, reading the file through the persistent manager (none: every slot fails).
std::string PreloadGlobalManagers(const std::string& path);
// Loads slots 0-17 and checks the table. Empty on success, else "Could not load global game
// manager #%i\n" or "PlayerLoadGlobalManagers: %s\n" with the check's text.
std::string PlayerLoadGlobalManagers(const std::string& path, ManagerFileSource& source);
std::string PlayerLoadGlobalManagers(const std::string& path);  // through the persistent manager
// Fills all 23 slots from the live managers: " Too many instances of " and " Missing " with the
// class name for every global slot with more or fewer than one; level slots stay empty quietly.
std::string CheckManagerTable();
// Dereferences the level managers just loaded, then fills all 23 slots from the live managers,
// creating the missing ones. Several managers of a slot's class are logged and the first by
// load order wins: loaded objects before ones made at run time, each in the order their ids
// were given out.
void ResolveManagerTable(const std::vector<SInt32>& levelManagerIDs);
// A new manager of the class with its defaults: reset, awoken (mode 0) and named by its class.
// Null when the class cannot be produced.
Object* CreateDefaultManager(int classID);
// Sets the class-id count (221) and returns it; the first step of registering all classes.
int RegisterMaximumClassID();
