/*
 * Starts Mono once per test process and shuts it down after the last test. The first Get() builds
 * the singleton, which links the managed output into a temporary folder, installs the fake bridge,
 * registers the script modules, starts Mono and then loads three assemblies, in that order.
 * g_Started tells the global test environment whether there is a runtime to shut down, so a run
 * that never calls Get() skips the teardown checks.
 */
#include "ScriptTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "LogCapture.h"
#include "script/ScriptModuleRegistration.h"

namespace {

bool g_Started = false;

// Shuts the runtime down after the last test and checks it cannot come back.
class ScriptRuntimeEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!g_Started) return;
    CleanupMono();
    EXPECT_FALSE(IsMonoRunning());
    LogCapture capture;
    EXPECT_FALSE(InitializeMono({"/nowhere"}, "/nowhere"));
    EXPECT_TRUE(
        capture.Contains("The script runtime cannot be started again after it was shut down"));
  }
};

const ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment);

}  // namespace

std::string MakeManagedBundleFolder() {
  // mkdtemp replaces the X's in place and returns a pointer into this buffer, so the string must
  // be writable and outlive the last use of folder.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/korva-script-XXXXXX";
  char* folder = mkdtemp(pattern.data());
  if (folder == nullptr) return "";
  std::filesystem::create_directory_symlink(std::string(KORVA_BINARY_DIR) + "/managed",
                                            std::string(folder) + "/Managed");
  return folder;
}

ScriptTestRuntime& ScriptTestRuntime::Get() {
  // Deliberately never deleted, so the bridge and the manager stay valid through static
  // destruction.
  static ScriptTestRuntime* runtime = new ScriptTestRuntime;
  return *runtime;
}

ScriptTestRuntime::ScriptTestRuntime() {
  (void)g_Environment;
  m_BaseFolder = MakeManagedBundleFolder();
  SetNativeObjectBridge(&m_Bridge);
  LogCapture capture;
  RegisterScriptModules();
  const std::string managed = m_BaseFolder + "/Managed";
  if (!InitializeMono({managed}, managed)) std::abort();
  g_Started = true;
  m_Manager = new MonoManager(m_BaseFolder);
  SetMonoManager(m_Manager);
  m_Manager->SetAssemblyNames(
      {"KorvaEngine.dll", "Assembly-CSharp-firstpass.dll", "KorvaScriptFixtures.dll"});
  m_Manager->AwakeFromLoad();
  m_StartupConsole = capture.Console();
  m_StartupRecords = capture.Records();
}

MonoClass* ScriptTestRuntime::FixtureClass(const char* name) {
  return m_Manager->FindClass(name, "KorvaScriptFixtures");
}

MonoClass* ScriptTestRuntime::EngineClass(const char* name) {
  return m_Manager->FindClass(name, "KorvaEngine");
}
