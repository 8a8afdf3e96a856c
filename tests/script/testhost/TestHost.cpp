// korva-testhost <managed folder> <test assembly> [NUnit options...]
// korva-testhost --bundle DIR | --no-bundle <managed folder> <test assembly> [NUnit options...]
//
// The first form runs on a stand-in object bridge; the second starts the whole engine
// (EngineTestHost.h).
//
// Runs NUnit tests of managed engine code inside an engine process, so that their internal
// calls bind: starts the runtime through the engine's start-up path (which registers every
// internal call), adds the test-only internal calls of KorvaEngineTests.NativeProbe, loads
// KorvaEngine.dll as the engine does, then runs the NUnit console runner in the same domain.
// Exits 0 when every test passed.

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "EngineTestHost.h"
#include "FakeObjectBridge.h"
#include "PlayerServicesProbe.h"
#include "core/Log.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"
#include "script/ScriptingUtilities.h"

namespace {

FakeObjectBridge g_Bridge;
// Guards both g_Records and g_Console, which the observers fill and the probes read and clear.
std::mutex g_LogMutex;
std::vector<LogRecord> g_Records;
std::string g_Console;

void OnLog(const LogRecord& record, void*) {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  g_Records.push_back(record);
}

// Appends the text as it comes, with no separator, so consecutive writes run together unless they
// carry their own line breaks.
void OnConsole(const char* text, void*) {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  g_Console += text;
}

// Returns a copy, so the lock is released before a caller builds a managed string from it. With
// nothing logged, the result is a blank record: a mode or instance ID of 0 may mean "no record",
// and Probe_LogCount tells the two apart.
LogRecord LastRecord() {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  return g_Records.empty() ? LogRecord{"", "", 0, 0, 0, 0} : g_Records.back();
}

// --- KorvaEngineTests.NativeProbe ---

MonoString* Probe_LastLogMessage() { return MonoStringNewFromCpp(LastRecord().message); }
MonoString* Probe_LastLogFile() { return MonoStringNewFromCpp(LastRecord().file); }
int Probe_LastLogMode() { return LastRecord().mode; }
int Probe_LastLogInstanceID() { return LastRecord().instanceID; }

int Probe_LogCount() {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  return static_cast<int>(g_Records.size());
}

MonoString* Probe_ConsoleText() {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  return MonoStringNewFromCpp(g_Console);
}

void Probe_ClearLog() {
  std::lock_guard<std::mutex> lock(g_LogMutex);
  g_Records.clear();
  g_Console.clear();
}

void Probe_RaiseNull() { RaiseNullException(); }

void Probe_RaiseKorva(MonoString* message) {
  // The raise skips destructors, so the text is copied into a plain buffer first.
  char text[512];
  {
    // The inner block ends the string's life before the raise, which would otherwise leave its
    // memory unreleased.
    const std::string converted = MonoStringToCpp(message);
    std::snprintf(text, sizeof text, "%s", converted.c_str());
  }
  // The message goes in as an argument, not as the format, so a percent sign in it is kept as
  // plain text.
  RaiseKorvaException("%s", text);
}

// Raises a message of exactly the given length, from 0 up to three raise buffers less one
// character, so tests can go below, at and beyond kRaiseMessageBufferSize. A larger length yields
// the whole text.
void Probe_RaiseKorvaOfLength(int length) {
  static char longText[3 * kRaiseMessageBufferSize];
  // Static storage starts zeroed, so an empty first character means the text isn't filled yet. The
  // last byte is left alone and remains the terminator.
  if (longText[0] == '\0') std::memset(longText, 'x', sizeof longText - 1);
  RaiseKorvaException("%.*s", length, longText);
}

void Probe_RaiseOutOfRange(int index) {
  RaiseOutOfRangeException("Index %d is out of range", index);
}

MonoObject* Probe_CreateObject() {
  return GetMonoWrapper(FakeObjectBridge::AsObject(g_Bridge.Create(0)));
}

// Destroys only the native half; the managed wrapper stays with the test, which can then use it as
// a reference to a destroyed object.
void Probe_DestroyObject(MonoObject* wrapper) {
  Object* object = ScriptingWrapperToObject(wrapper, 0);
  // The raise doesn't return, so Destroy is never reached with null.
  if (object == nullptr) RaiseNullException();
  // The engine sees these objects as Object, but they were created as FakeObject; the cast
  // reverses AsObject.
  g_Bridge.Destroy(reinterpret_cast<FakeObject*>(object));
}

void RegisterTestInternalCalls() {
  struct Call {
    const char* name;
    const void* function;
  };
  const Call calls[] = {
      {"LastLogMessage", reinterpret_cast<const void*>(&Probe_LastLogMessage)},
      {"LastLogFile", reinterpret_cast<const void*>(&Probe_LastLogFile)},
      {"LastLogMode", reinterpret_cast<const void*>(&Probe_LastLogMode)},
      {"LastLogInstanceID", reinterpret_cast<const void*>(&Probe_LastLogInstanceID)},
      {"LogCount", reinterpret_cast<const void*>(&Probe_LogCount)},
      {"ConsoleText", reinterpret_cast<const void*>(&Probe_ConsoleText)},
      {"ClearLog", reinterpret_cast<const void*>(&Probe_ClearLog)},
      {"RaiseNull", reinterpret_cast<const void*>(&Probe_RaiseNull)},
      {"RaiseKorva", reinterpret_cast<const void*>(&Probe_RaiseKorva)},
      {"RaiseKorvaOfLength", reinterpret_cast<const void*>(&Probe_RaiseKorvaOfLength)},
      {"RaiseOutOfRange", reinterpret_cast<const void*>(&Probe_RaiseOutOfRange)},
      {"CreateObject", reinterpret_cast<const void*>(&Probe_CreateObject)},
      {"DestroyObject", reinterpret_cast<const void*>(&Probe_DestroyObject)},
  };
  for (const Call& call : calls) {
    const std::string name = std::string("KorvaEngineTests.NativeProbe::") + call.name;
    mono_add_internal_call(name.c_str(), call.function);
  }
  // Both probe classes share the same two functions and so the same buffers: clearing the log
  // through one also empties what the other reads.
  RegisterPlayerServicesProbe(reinterpret_cast<const void*>(&Probe_ConsoleText),
                              reinterpret_cast<const void*>(&Probe_ClearLog));
}

}  // namespace

// The first argument stands for the program name, as in a native argv, followed by the assembly,
// the fixed options and then the caller's. "-domain=None" keeps the tests in the current domain
// and "-nothread" on the calling thread, where the registered internal calls and the engine's
// state are at hand.
int RunNUnitConsole(const std::string& testAssembly, const std::vector<std::string>& options) {
  MonoAssembly* runner = mono_domain_assembly_open(GetRootDomain(), KORVA_NUNIT_CONSOLE);
  if (runner == nullptr) {
    std::fprintf(stderr, "korva-testhost: cannot open %s\n", KORVA_NUNIT_CONSOLE);
    return -1;
  }
  std::vector<std::string> arguments = {KORVA_NUNIT_CONSOLE, testAssembly, "-domain=None",
                                        "-nothread",         "-nologo",    "-noresult"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> pointers;
  // The pointers refer into the strings of arguments, so that vector must not change from here
  // until the runner returns.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  return mono_jit_exec(GetRootDomain(), runner, static_cast<int>(pointers.size()), pointers.data());
}

void EnableCountingFree();  // CountingFree.cpp

int main(int argc, char** argv) {
  EnableCountingFree();
  // Tested before the argument count, because the engine mode has its own command line.
  if (IsEngineTestHostCommand(argc, argv)) return RunEngineTestHost(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: korva-testhost <managed folder> <test assembly> [NUnit options]\n");
    return 2;
  }
  RegisterScriptModules();
  SetNativeObjectBridge(&g_Bridge);

  // The engine loads its assemblies from "Managed" inside the bundle's data folder.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/korva-testhost-XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real folder name only after this
  // call.
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string baseFolder = pattern;
  const std::string managed = baseFolder + "/Managed";
  // The target is made absolute because a relative link would be resolved from the temporary
  // folder, not from the working directory.
  std::filesystem::create_directory_symlink(std::filesystem::absolute(argv[1]), managed);

  if (!InitializeMono({managed}, managed)) return 1;
  // Must come before the runner starts, since a managed test can call a probe only once its name
  // is bound.
  RegisterTestInternalCalls();
  MonoManager manager(baseFolder);
  SetMonoManager(&manager);
  manager.SetAssemblyNames({"KorvaEngine.dll"});
  manager.AwakeFromLoad();
  // KorvaEngine.dll is the only name in the list, so its image has index 0.
  if (manager.GetAssemblyImage(0) == nullptr) {
    std::fprintf(stderr, "korva-testhost: KorvaEngine.dll did not load from %s\n", argv[1]);
    return 1;
  }

  // Installed only after the engine assembly has loaded, so the tests start with an empty log,
  // free of start-up messages.
  SetLogObserver(&OnLog, nullptr);
  SetConsoleObserver(&OnConsole, nullptr);
  // With argc 3 the range from argv + 3 to argv + argc is empty, and the runner gets just the
  // fixed options.
  const int failures = RunNUnitConsole(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  SetConsoleObserver(nullptr, nullptr);
  SetLogObserver(nullptr, nullptr);

  // The player services and the manager pointer are let go before the runtime is. The manager is a
  // local of main, so the global pointer must not outlive it.
  ShutdownPlayerServicesProbe();
  SetMonoManager(nullptr);
  CleanupMono();
  std::error_code ignored;
  // Removes the "Managed" link itself and leaves the folder it points to untouched. The error_code
  // overload doesn't throw on a file-system error, so a failed clean-up can't change the test
  // result.
  std::filesystem::remove_all(baseFolder, ignored);
  if (failures != 0) std::fprintf(stderr, "korva-testhost: NUnit reported %d\n", failures);
  // Reduced to 0 or 1: three failures and the -1 of a runner that didn't open both exit with 1.
  return failures == 0 ? 0 : 1;
}
