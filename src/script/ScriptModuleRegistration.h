// Start-up registration that runs in main before anything else: the runtime mode and the
// native entry points that script code calls by name through [DllImport("__Internal")].
//
// Assemblies are compiled at run time here, so no precompiled modules are registered. The
// entry points are plain exported functions of the executable (linked with -rdynamic), which
// the runtime finds by name; the table below is the list scripts may rely on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct NativeEntryPoint {
  const char* name;  // the exact name the script's declaration uses
  const void* function;
};

const NativeEntryPoint* GetNativeEntryPoints(size_t* count);
// Entry points of the table that the process does not export by name (empty when the executable
// was linked without -rdynamic's export of them).
std::vector<std::string> FindUnresolvedNativeEntryPoints();

// Called by main before the runtime starts; reports entry points scripts could not resolve.
void RegisterScriptModules();

// The player-services session behind the four entry points of its interface; until one is
// installed the interface counts as hidden and requests are dropped.
struct PlayerServicesInterface {
  void (*activateInterface)();
  void (*deactivateInterface)();
  bool (*isInterfaceActive)();
  void (*closeSession)();
};
void SetPlayerServicesInterface(const PlayerServicesInterface* services);  // not owned

extern "C" {
void activateLantrelUI();
void deactivateLantrelUI();
int isLantrelUIActive();  // exactly 0 or 1
void closeLantrelSession();
}
