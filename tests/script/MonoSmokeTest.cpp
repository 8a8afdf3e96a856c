/*
 * Runs the Mono runtime through one full life: start, load an assembly, call a managed method that
 * can call back into native code, stop. The steps depend on each other and share the runtime's
 * root domain, so they can't be split into separate tests.
 */
#include "script/MonoRuntime.h"

#include <gtest/gtest.h>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

namespace {

int NativeAdd(int a, int b) { return a + b; }

}  // namespace

// One runtime per process: the whole smoke run is one test, ending with the refusal to start
// the runtime a second time.
TEST(MonoRuntime, RunsManagedCodeThatCallsBackIntoNativeCode) {
  ASSERT_TRUE(MonoRuntime::Start("Korva Test Domain", KORVA_BINARY_DIR "/managed"));
  EXPECT_FALSE(MonoRuntime::GetVersion().empty());
  // The name has the form Namespace.Class::Method and must be registered before Run executes,
  // because Mono resolves an internal call by name when managed code needs it.
  mono_add_internal_call("KorvaSmoke.Native::Add", reinterpret_cast<const void*>(&NativeAdd));

  MonoAssembly* assembly =
      mono_domain_assembly_open(MonoRuntime::GetRootDomain(), KORVA_BINARY_DIR "/managed/KorvaSmoke.dll");
  ASSERT_NE(assembly, nullptr);
  MonoImage* image = mono_assembly_get_image(assembly);
  MonoClass* entry = mono_class_from_name(image, "KorvaSmoke", "Entry");
  ASSERT_NE(entry, nullptr);
  MonoMethod* run = mono_class_get_method_from_name(entry, "Run", 1);
  ASSERT_NE(run, nullptr);
  int value = 20;
  // An int argument is passed by address.
  void* args[] = {&value};
  MonoObject* exception = nullptr;
  // With a place to store it, a managed exception comes back in the variable instead of ending the
  // process; the result is only unboxed once that is null.
  MonoObject* result = mono_runtime_invoke(run, nullptr, args, &exception);
  ASSERT_EQ(exception, nullptr);
  EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 42);

  MonoRuntime::Stop();
  EXPECT_FALSE(MonoRuntime::IsRunning());
  EXPECT_FALSE(MonoRuntime::Start("Again", ""));
}
