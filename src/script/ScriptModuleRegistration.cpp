/*
 * Exports four C functions that forward to a replaceable table of callbacks, and checks at
 * start-up that the process exports each one by name. The setter and the exported functions share
 * one plain pointer, so the installed table must stay alive until it is replaced. The check logs
 * an error for each mismatch and lets start-up go on.
 */
#include "script/ScriptModuleRegistration.h"

#include <dlfcn.h>
#include <mono/jit/jit.h>

#include "core/Logging.h"

namespace {

const PlayerServicesInterface* g_PlayerServices = nullptr;

const NativeEntryPoint kNativeEntryPoints[] = {
    {"activateLantrelUI", reinterpret_cast<const void*>(&activateLantrelUI)},
    {"deactivateLantrelUI", reinterpret_cast<const void*>(&deactivateLantrelUI)},
    {"isLantrelUIActive", reinterpret_cast<const void*>(&isLantrelUIActive)},
    {"closeLantrelSession", reinterpret_cast<const void*>(&closeLantrelSession)},
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void activateLantrelUI() {
  // A table may leave single callbacks null; such a request is dropped just like one made with no
  // table.
  if (g_PlayerServices != nullptr && g_PlayerServices->activateInterface != nullptr) {
    g_PlayerServices->activateInterface();
  }
}

__attribute__((visibility("default"))) void deactivateLantrelUI() {
  if (g_PlayerServices != nullptr && g_PlayerServices->deactivateInterface != nullptr) {
    g_PlayerServices->deactivateInterface();
  }
}

__attribute__((visibility("default"))) int isLantrelUIActive() {
  return g_PlayerServices != nullptr && g_PlayerServices->isInterfaceActive != nullptr &&
                 g_PlayerServices->isInterfaceActive()
             ? 1
             : 0;
}

__attribute__((visibility("default"))) void closeLantrelSession() {
  if (g_PlayerServices != nullptr && g_PlayerServices->closeSession != nullptr) {
    g_PlayerServices->closeSession();
  }
}

}  // extern "C"

void SetPlayerServicesInterface(const PlayerServicesInterface* services) {
  g_PlayerServices = services;
}

const NativeEntryPoint* GetNativeEntryPoints(size_t* count) {
  *count = sizeof kNativeEntryPoints / sizeof kNativeEntryPoints[0];
  return kNativeEntryPoints;
}

std::vector<std::string> FindUnresolvedNativeEntryPoints() {
  std::vector<std::string> unresolved;
  // A null path gives a handle to the running program itself, so the lookup works by name as the
  // runtime's does.
  void* self = dlopen(nullptr, RTLD_NOW);
  for (const NativeEntryPoint& entry : kNativeEntryPoints) {
    // Comparing the address, not just testing for null, also reports a name that resolves to some
    // other function. Without a handle, all entries count as unresolved.
    if (self == nullptr || dlsym(self, entry.name) != entry.function)
      unresolved.push_back(entry.name);
  }
  if (self != nullptr) dlclose(self);
  return unresolved;
}

void RegisterScriptModules() {
#if defined(KORVA_SCRIPT_AOT_ONLY)
  // Only for builds that ship precompiled images: every method must then come from them.
  mono_jit_set_aot_mode(MONO_AOT_MODE_FULL);
#endif
  for (const std::string& name : FindUnresolvedNativeEntryPoints()) {
    const std::string message = "Native entry point " + name + " is not exported by the player";
    LogAt(kLogModeError, message, LogSite{"Classes/RegisterMonoModules", 0});
  }
}
