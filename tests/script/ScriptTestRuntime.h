// The one script runtime of a test process, started on first use through the engine's real
// start-up path, with the engine assembly and the test fixtures loaded from a bundle folder
// whose "Managed" folder is the build's managed output. Shut down when the process's tests end.
#pragma once

#include <string>
#include <vector>

#include "FakeObjectBridge.h"
#include "core/Log.h"
#include "script/MonoManager.h"

class ScriptTestRuntime {
 public:
  static ScriptTestRuntime& Get();

  MonoManager& Manager() { return *m_Manager; }
  FakeObjectBridge& Bridge() { return m_Bridge; }
  const std::string& BaseFolder() const { return m_BaseFolder; }
  // Console text and log records of start-up and the first assembly load.
  const std::string& StartupConsole() const { return m_StartupConsole; }
  const std::vector<LogRecord>& StartupRecords() const { return m_StartupRecords; }

  MonoClass* FixtureClass(const char* name);  // class of namespace KorvaScriptFixtures
  MonoClass* EngineClass(const char* name);   // class of namespace KorvaEngine

 private:
  ScriptTestRuntime();

  FakeObjectBridge m_Bridge;
  MonoManager* m_Manager = nullptr;
  std::string m_BaseFolder;
  std::string m_StartupConsole;
  std::vector<LogRecord> m_StartupRecords;
};

// A temporary bundle folder whose "Managed" entry links to the build's managed assemblies.
std::string MakeManagedBundleFolder();
