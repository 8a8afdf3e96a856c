/*
 * Gives managed tests a view of what the player-services SDK does. Registration installs the entry
 * points and a recorder that appends each reported call to one mutex-guarded list, then binds the
 * functions through which tests read or clear that list. Usage events skip the list and are read
 * live from the data store. Shutdown undoes this in order, detaching the hooks before it resets
 * the services.
 */
#include "PlayerServicesProbe.h"

#include <mono/metadata/loader.h>

#include <mutex>
#include <string>
#include <vector>

#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "script/ScriptModuleRegistration.h"
#include "script/ScriptingUtilities.h"

namespace {

std::mutex g_ProbeMutex;
std::vector<std::string> g_ProbeCalls;

const PlayerServicesInterface kProbeEntryPoints = {
    [] { LantrelZorbaneSession::activateLantrelUI(); },
    [] { LantrelZorbaneSession::deactivateLantrelUI(); },
    [] { return LantrelZorbaneSession::isLantrelUIActive(); },
    [] { LantrelZorbaneSession::closeLantrelSession(); },
};

// Joins the calls in the order recorded, each ended by a newline: "a" then "b" gives "a\nb\n", and
// no calls give an empty string.
MonoString* Probe_Calls() {
  std::lock_guard<std::mutex> lock(g_ProbeMutex);
  std::string text;
  for (const std::string& call : g_ProbeCalls) text += call + "\n";
  return MonoStringNewFromCpp(text);
}

void Probe_ClearCalls() {
  std::lock_guard<std::mutex> lock(g_ProbeMutex);
  g_ProbeCalls.clear();
}

// Slot 1 and 6 of every waiting usage record, one line each.
MonoString* Probe_UsageEvents() {
  std::string text;
  // Without usage data the result stays empty. Indexes count from zero, so a record must hold at
  // least seven items for slot 6 to exist.
  if (std::optional<PlatformValue> usage = ZQDataStore::sharedInstance().currentUsageData())
    for (const PlatformValue& record : usage->GetItems())
      text += record.GetItems()[1].StringValue() + " " + record.GetItems()[6].StringValue() + "\n";
  return MonoStringNewFromCpp(text);
}

void Probe_SetDebugLog(bool on) { ZQSetDebugLog(on); }

}  // namespace

void RegisterPlayerServicesProbe(const void* logText, const void* clearLog) {
  // The table is passed by address, which stays valid because it has static storage.
  SetPlayerServicesInterface(&kProbeEntryPoints);
  ZQSetCallRecorder([](const std::string& call) {
    std::lock_guard<std::mutex> lock(g_ProbeMutex);
    g_ProbeCalls.push_back(call);
  });
  struct Call {
    const char* name;
    const void* function;
  };
  const Call calls[] = {
      {"Calls", reinterpret_cast<const void*>(&Probe_Calls)},
      {"ClearCalls", reinterpret_cast<const void*>(&Probe_ClearCalls)},
      {"UsageEvents", reinterpret_cast<const void*>(&Probe_UsageEvents)},
      {"SetDebugLog", reinterpret_cast<const void*>(&Probe_SetDebugLog)},
      {"LogText", logText},
      {"ClearLog", clearLog},
  };
  for (const Call& call : calls)
    mono_add_internal_call((std::string("PlayerServicesTests.Probe::") + call.name).c_str(),
                           call.function);
}

void ShutdownPlayerServicesProbe() {
  SetPlayerServicesInterface(nullptr);
  // Detached before the reset, so nothing the reset does can add to the list released below.
  ZQSetCallRecorder(nullptr);
  ResetPlayerServicesForTests();
  std::lock_guard<std::mutex> lock(g_ProbeMutex);
  // Swapping with an empty vector gives the memory back at once; clear() would keep the capacity.
  std::vector<std::string>().swap(g_ProbeCalls);
}
