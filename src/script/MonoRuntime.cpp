/*
 * Wraps the embedded Mono JIT in a one-way state machine: not started, running, stopped. Start
 * prepares configuration and search path, creates the root domain and marks the calling thread as
 * main, while Stop tears the domain down for good.
 */
#include "script/MonoRuntime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/threads.h>

#include "core/Log.h"

namespace {

enum class State { kNotStarted, kRunning, kStopped };
State g_State = State::kNotStarted;
MonoDomain* g_Domain = nullptr;

}  // namespace

bool MonoRuntime::Start(const char* domainName, const std::string& assembliesPath) {
  if (g_State == State::kRunning) return true;
  if (g_State == State::kStopped) {
    WriteLogMessage("The script runtime cannot be started again after it was stopped", 0,
                    "Runtime/Mono/MonoManager", 0, kLogModeError, 0, 0);
    return false;
  }
  // The framework comes from the system's Mono; the game's folders only widen the search path.
  mono_set_dirs(nullptr, nullptr);
  // Loads Mono's default configuration, including its native library mappings, before the domain
  // exists.
  mono_config_parse(nullptr);
  if (!assembliesPath.empty()) mono_set_assemblies_path(assembliesPath.c_str());
  g_Domain = mono_jit_init_version(domainName, "v4.0.30319");
  // The state stays at not started here, so a later call may try again.
  if (g_Domain == nullptr) return false;
  mono_thread_set_main(mono_thread_current());
  g_State = State::kRunning;
  return true;
}

void MonoRuntime::Stop() {
  if (g_State != State::kRunning) return;
  mono_jit_cleanup(g_Domain);
  g_Domain = nullptr;
  g_State = State::kStopped;
}

bool MonoRuntime::IsRunning() { return g_State == State::kRunning; }

_MonoDomain* MonoRuntime::GetRootDomain() { return g_Domain; }

std::string MonoRuntime::GetVersion() {
  // Mono allocates this text, so it is copied and then released with mono_free.
  char* info = mono_get_runtime_build_info();
  std::string text = info != nullptr ? info : "";
  mono_free(info);
  return text;
}
