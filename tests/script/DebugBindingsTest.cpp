// Debug's records as the engine log and the scripts' log callback see them.
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "LogCapture.h"
#include "ScriptTestRuntime.h"
#include "script/ScriptingUtilities.h"

namespace {

// Holds the type numbers in the order the callback receives them. It outlives a test, so the test
// clears it before logging.
std::vector<int> g_LogTypes;
void RememberType(const std::string&, const std::string&, int type) { g_LogTypes.push_back(type); }

}  // namespace

// Calls the three managed methods in turn and checks both outputs. The method name doubles as the
// message text, so record 1 has to read "LogWarning", which also proves that the order is kept.
TEST(DebugBindings, LevelsReachTheLogCallbackAsLogWarningAndError) {
  MonoClass* debug = ScriptTestRuntime::Get().EngineClass("Debug");
  ASSERT_NE(debug, nullptr);
  RegisterLogCallback(&RememberType, false);
  LogCapture capture;
  g_LogTypes.clear();
  for (const char* method : {"Log", "LogWarning", "LogError"}) {
    void* arguments[] = {MonoStringNew(method)};
    InvokeStaticMonoMethod(mono_class_get_method_from_name(debug, method, 1), arguments);
  }
  // Unregistered before the checks, so nothing logged afterwards is added to g_LogTypes.
  RegisterLogCallback(nullptr, false);
  EXPECT_EQ(g_LogTypes, (std::vector<int>{3, 2, 0}));
  ASSERT_EQ(capture.Records().size(), 3u);
  EXPECT_EQ(capture.Records()[1].message, "LogWarning");
  EXPECT_EQ(capture.Records()[1].file,
            "Runtime/ExportGenerated/iPhonePlayer-armv7/KorvaEngineDebug");
}

TEST(DebugBindings, AContextNamesItsInstanceIDEvenWhenDestroyed) {
  ScriptTestRuntime& runtime = ScriptTestRuntime::Get();
  FakeObject* object = runtime.Bridge().Create(150);
  MonoObject* wrapper = GetMonoWrapper(FakeObjectBridge::AsObject(object));
  // The id is copied first because Destroy deletes the object; from then on only the wrapper can
  // supply it.
  const int id = object->instanceID;
  runtime.Bridge().Destroy(object);
  MonoMethod* log =
      mono_class_get_method_from_name(runtime.EngineClass("Debug"), "Internal_Log", 3);
  int level = 1;
  // mono_runtime_invoke style arguments: a value type such as the int level goes in by address,
  // while the string and the wrapper are passed as the object pointers themselves.
  void* arguments[] = {&level, MonoStringNew("with context"), wrapper};
  LogCapture capture;
  InvokeStaticMonoMethod(log, arguments);
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].instanceID, id);
  EXPECT_EQ(capture.Records()[0].mode, 0x4200);
}
