// Process-wide embedded Mono runtime (SGen collector). One runtime per process: once stopped it
// cannot start again, which Start reports.
#pragma once

#include <string>

struct _MonoDomain;

class MonoRuntime {
 public:
  // assembliesPath: folders searched for the game's assemblies, ':'-joined. The framework
  // assemblies come from the system's Mono.
  static bool Start(const char* domainName, const std::string& assembliesPath);
  static void Stop();
  static bool IsRunning();
  static _MonoDomain* GetRootDomain();
  // The runtime's build description, e.g. "6.8.0.105 (Debian 6.8.0.105+dfsg-3.3 Sun May 22...)".
  static std::string GetVersion();
};
