/*
 * Holds the one script host pointer, which is stored without taking ownership, and builds full
 * class names by asking that host.
 */
#include "scene/ScriptComponentHost.h"

namespace {
ScriptComponentHost* g_ScriptComponentHost = nullptr;
}

void SetScriptComponentHost(ScriptComponentHost* host) { g_ScriptComponentHost = host; }
ScriptComponentHost* GetScriptComponentHost() { return g_ScriptComponentHost; }

// Also empty while no host is installed; namespace "A" and class "B" give "A.B".
std::string GetScriptClassFullName(ScriptClassHandle scriptClass) {
  ScriptComponentHost* host = g_ScriptComponentHost;
  if (host == nullptr || scriptClass == nullptr) return std::string();
  std::string nameSpace = host->GetClassNamespace(scriptClass);
  std::string name = host->GetClassName(scriptClass);
  return nameSpace.empty() ? name : nameSpace + "." + name;
}
