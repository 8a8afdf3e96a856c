// The resources area's registration point: the resource manager in place of its stand-in.
// Start-up calls it after RegisterBaseClasses and before the registry initialises.
#pragma once

void RegisterResourcesClasses();
