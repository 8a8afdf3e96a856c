// Puts the settings managers (player, build and quality settings) and the tag manager in place
// of their stand-ins in the stub class kit, with their transfer passes and stored-field renames.
#pragma once

// Start-up, after RegisterBaseClasses and before Object::InitializeAllClasses.
void RegisterSettingsClasses();
