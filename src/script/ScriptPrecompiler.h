// ScriptPrecompiler: compiles the loaded scripts' methods when a level has loaded, before they
// first run, so that the runtime's compiler works in the load rather than in a frame of play (a
// mission's first taps, its first popup or its squad's deploy each called a hundred methods for
// the first time, 10-30 ms of compiling in one frame). A class is compiled once per runtime.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "script/MonoTypes.h"

class MonoManager;

class ScriptPrecompiler {
 public:
  static ScriptPrecompiler& Get();

  // Every method with a body of the classes of the loaded scripts, their nested classes (the
  // coroutines' and closures' classes) and their bases up to the engine's behaviour class, and at
  // the first call those of the script assemblies' classes that are no behaviours, unless
  // compiled before; answers how many methods were compiled. Generic definitions are passed
  // over: only their instances have code. Compiling runs no script code but, as at a first
  // call's compile, the field initializers of a class without a static constructor that the
  // compiled code reads (the runtime may run them then): the game's compute constants.
  int CompileLoadedScripts();
  // The classes compiled so far belong to assemblies about to be replaced.
  void Forget() {
    m_Done.clear();
    m_GenericDefinitions.clear();
    m_SharedDone = false;
  }

 private:
  int CompileClass(MonoClass* klass, MonoClass* stop);
  // The classes of the script assemblies that are no behaviours (and not nested in one): the
  // engine's API, the game's helpers and its plain data, which every level may use.
  int CompileSharedClasses(MonoManager& manager, MonoClass* behaviour);
  // The tokens of an assembly's generic classes and methods.
  const std::unordered_set<uint32_t>& GenericDefinitions(MonoImage* image);

  std::unordered_set<MonoClass*> m_Done;
  bool m_SharedDone = false;
  std::unordered_map<MonoImage*, std::unordered_set<uint32_t>> m_GenericDefinitions;
};
