#include "BenchLoopErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/ScriptingUtilities.h"

namespace {

// The exception's own text (class, message, stack), or its class when that cannot be had.
std::string DescribeException(MonoException* exception) {
  MonoObject* thrown = nullptr;
  MonoString* text = mono_object_to_string(reinterpret_cast<MonoObject*>(exception), &thrown);
  if (text != nullptr && thrown == nullptr) return MonoStringToCpp(text);
  return GetMonoClassName(mono_object_get_class(reinterpret_cast<MonoObject*>(exception)));
}

}  // namespace

void BenchLoopRaised(MonoClass* loops, const char* method, MonoException* exception) {
  std::fprintf(stderr, "%s: %s.%s raised%s%s\n", program_invocation_short_name,
               mono_class_get_name(loops), method, exception != nullptr ? " " : "",
               exception != nullptr ? DescribeException(exception).c_str() : "");
  std::fflush(stdout);
  std::fflush(stderr);
  // Not an abort: the run failed, the process did not crash.
  std::_Exit(1);
}

bool BenchLoopFailed(benchmark::State& state, MonoException* exception) {
  if (exception == nullptr) return false;
  const std::string text = DescribeException(exception);
  std::fprintf(stderr, "%s: a managed loop raised %s\n", program_invocation_short_name,
               text.c_str());
  state.SkipWithError(("raised " + text.substr(0, text.find('\n'))).c_str());
  return true;
}
