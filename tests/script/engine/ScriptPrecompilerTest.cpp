// Scripts compiled ahead of their first call: what a level's scripts run after the compile asks
// the runtime to compile nothing of theirs, generic definitions are passed over without stopping
// the runtime, a class is compiled once and a class's initializer runs once.
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/profiler.h>

#include <string>
#include <vector>

#include "ScriptEngineTestRuntime.h"
#include "script/ScriptPrecompiler.h"

namespace {

// "Class:Method" of each method the runtime compiled while a test watched; the runtime's own call
// wrappers (made at a method's first call from native code) are left out.
std::vector<std::string> g_PrecompileSeen;
bool g_PrecompileWatching = false;

void SeeCompiled(MonoProfiler*, MonoMethod* method, MonoJitInfo*) {
  if (!g_PrecompileWatching) return;
  char* full = mono_method_full_name(method, 0);
  const bool wrapper = std::string(full).find("(wrapper") != std::string::npos;
  mono_free(full);
  if (wrapper) return;
  g_PrecompileSeen.push_back(std::string(mono_class_get_name(mono_method_get_class(method))) + ":" +
                             mono_method_get_name(method));
}

bool SawCompiled(const std::string& entry) {
  for (const std::string& seen : g_PrecompileSeen)
    if (seen == entry) return true;
  return false;
}

class ScriptPrecompilerTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    static const MonoProfilerHandle watch = [] {
      MonoProfilerHandle handle = mono_profiler_create(nullptr);
      mono_profiler_set_jit_done_callback(handle, &SeeCompiled);
      return handle;
    }();
    (void)watch;
    g_PrecompileSeen.clear();
    g_PrecompileWatching = true;
  }
  void TearDown() override {
    g_PrecompileWatching = false;
    ScriptEngineTest::TearDown();
  }
};

TEST_F(ScriptPrecompilerTest, ALoadedScriptRunsWithoutCompilingItsOwnCode) {
  ScriptPrecompiler& precompiler = ScriptPrecompiler::Get();
  precompiler.Forget();
  AddScript("Precompiled");
  EXPECT_GT(precompiler.CompileLoadedScripts(), 0);
  // Of script code only the initializer of a class without a static constructor may run, when
  // code that reads it is compiled (the runtime's rule, as at a first call's compile).
  const std::string compiling = Trace();
  EXPECT_TRUE(compiling == "" || compiling == "made") << compiling;
  // The behaviour, its closure, its coroutine's class, its generic base's instance and the
  // assembly's plain helper; not the generic definitions, which have no code of their own.
  for (const char* expected :
       {"Precompiled:Update", "Precompiled:<Update>m__0", "<Steps>c__Iterator0:MoveNext",
        "PrecompiledBase`1:Keep", "PrecompiledHelper:Twice"})
    EXPECT_TRUE(SawCompiled(expected)) << expected;
  for (const char* passed : {"PrecompiledHelper:Same", "PrecompiledBox`1:Get"})
    EXPECT_FALSE(SawCompiled(passed)) << passed;
  EXPECT_EQ(precompiler.CompileLoadedScripts(), 0);  // once a class

  g_PrecompileSeen.clear();
  Frame();
  EXPECT_EQ(compiling + " " + Trace(), "made Precompiled 7 1");  // the initializer ran once
  for (const std::string& seen : g_PrecompileSeen) {
    EXPECT_EQ(seen.find("Precompiled"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("<Steps>"), std::string::npos) << seen;
  }
}

}  // namespace
