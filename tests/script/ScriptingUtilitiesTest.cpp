/*
 * Exercises the scripting helpers against a live Mono runtime: wrappers of native objects, string
 * and array conversion, class queries, argument coercion, exception logging, bound objects, fast
 * call entries and thread attachment. The tests share one runtime and one fake object bridge, so
 * each cleans up the native objects it creates. Calls into managed fixtures are observed through
 * the static field lastCall of Receiver, which a test empties before a call and reads after it.
 * Log output is observed through LogCapture, and stack traces through a log callback that stores
 * the latest one in g_Logged.
 */
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "LogCapture.h"
#include "ScriptTestRuntime.h"
#include "script/ScriptingUtilities.h"

namespace {

MonoDomain* Domain() { return mono_domain_get(); }

// Boxing copies the value into a new managed object, so the address of a by-value parameter is
// enough here and in the helpers below.
MonoObject* BoxInt(int value) { return mono_value_box(Domain(), mono_get_int32_class(), &value); }
MonoObject* BoxFloat(float value) {
  return mono_value_box(Domain(), mono_get_single_class(), &value);
}
MonoObject* BoxDouble(double value) {
  return mono_value_box(Domain(), mono_get_double_class(), &value);
}
// Mono reads a MonoBoolean through the pointer, so the C++ bool is first turned into a 0 or 1 of
// that type.
MonoObject* BoxBool(bool value) {
  MonoBoolean b = value ? 1 : 0;
  return mono_value_box(Domain(), mono_get_boolean_class(), &b);
}

// Allocation alone gives a zeroed object; the second call runs its parameterless constructor, so a
// class passed here needs one.
MonoObject* NewFixture(const char* className) {
  MonoObject* object = mono_object_new(Domain(), ScriptTestRuntime::Get().FixtureClass(className));
  mono_runtime_object_init(object);
  return object;
}

// A parameter count of -1 matches a method with any number of parameters. The name alone decides,
// so an overloaded name would not select a particular overload.
MonoMethod* FixtureMethod(const char* className, const char* method) {
  return mono_class_get_method_from_name(ScriptTestRuntime::Get().FixtureClass(className), method,
                                         -1);
}

// Reads the text the fixture method left behind, such as "TakeInt 2" for TakeInt called with 2.
// The field is looked up on Receiver, even for tests that call a method of DerivedReceiver.
std::string LastCall() {
  MonoClass* receiver = ScriptTestRuntime::Get().FixtureClass("Receiver");
  MonoString* text = nullptr;
  mono_field_static_get_value(mono_class_vtable(Domain(), receiver),
                              mono_class_get_field_from_name(receiver, "lastCall"), &text);
  return MonoStringToCpp(text);
}

// Needed before a call whose effect is checked: the field is static and keeps its text between
// calls and tests, so an old entry could pass for a call that never happened. After a reset, an
// empty LastCall() means that no method recorded itself.
void ResetLastCall() {
  MonoClass* receiver = ScriptTestRuntime::Get().FixtureClass("Receiver");
  MonoString* empty = MonoStringNew("");
  mono_field_static_set_value(mono_class_vtable(Domain(), receiver),
                              mono_class_get_field_from_name(receiver, "lastCall"), empty);
}

// Gives the 1-based number of the first line of the fixture source that contains the text, or -1
// if no line does or the file cannot be read. Expected line numbers thus follow edits to the
// fixtures, as long as the text first appears on the line that throws.
int LineOf(const char* text) {
  std::ifstream source(std::string(KORVA_SOURCE_DIR) +
                       "/managed/tests/support/ScriptTestFixtures/Fixtures.cs");
  std::string line;
  for (int number = 1; std::getline(source, line); ++number) {
    if (line.find(text) != std::string::npos) return number;
  }
  return -1;
}

// The type starts at -1, so a callback that never ran can be told apart from one that reported
// type 4.
struct LoggedTrace {
  std::string message;
  std::string trace;
  int type = -1;
};
LoggedTrace g_Logged;
// Each call overwrites the last, so g_Logged describes the most recent log entry only.
void RememberLog(const std::string& message, const std::string& trace, int type) {
  g_Logged = {message, trace, type};
}

class ScriptingUtilities : public ::testing::Test {
 protected:
  // Constructing the first test of this fixture starts the runtime. The members are initialised in
  // the order of their declaration, so runtime must stay declared before bridge, which is taken
  // from it.
  ScriptingUtilities() : runtime(ScriptTestRuntime::Get()), bridge(runtime.Bridge()) {}
  ScriptTestRuntime& runtime;
  FakeObjectBridge& bridge;
};

}  // namespace

// On a 64-bit build the object header is two pointers, 16 bytes. The int ID follows at 16 and ends
// at 20, and the native pointer is aligned up to 24. Tests below write an ID straight to offset 16
// and depend on this layout.
TEST_F(ScriptingUtilities, WrapperFieldsSitBehindTheSixteenByteHeader) {
  EXPECT_EQ(GetManagedObjectLayout().instanceIDOffset, 16);
  EXPECT_EQ(GetManagedObjectLayout().nativeObjectOffset, 24);
}

TEST_F(ScriptingUtilities, ANativeObjectAlwaysHandsOutTheSameWrapper) {
  FakeObject* leaf = bridge.Create(151);
  MonoObject* wrapper = GetMonoWrapper(FakeObjectBridge::AsObject(leaf));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(mono_object_get_class(wrapper), runtime.EngineClass("FakeNativeBase"));
  EXPECT_EQ(GetWrapperInstanceID(wrapper), leaf->instanceID);
  EXPECT_EQ(GetWrapperNativeObject(wrapper), FakeObjectBridge::AsObject(leaf));
  EXPECT_NE(leaf->handle, 0u);
  // After a full collection, looking up by object and by instance ID must both still give the very
  // same managed object, since managed code may compare wrappers by reference.
  mono_gc_collect(mono_gc_max_generation());
  EXPECT_EQ(GetMonoWrapper(FakeObjectBridge::AsObject(leaf)), wrapper);
  EXPECT_EQ(InstanceIDToMonoWrapper(leaf->instanceID), wrapper);

  // A wrapper made elsewhere loses against the one attached first.
  MonoObject* late = mono_object_new(Domain(), runtime.EngineClass("FakeNativeBase"));
  EXPECT_EQ(AttachMonoWrapper(late, FakeObjectBridge::AsObject(leaf)), wrapper);
  // The losing wrapper keeps a null native pointer, so no two wrappers both claim the object
  // through this path.
  EXPECT_EQ(GetWrapperNativeObject(late), nullptr);
  bridge.Destroy(leaf);
}

// Each of these lookups answers with null instead of an empty wrapper: a null object, a behaviour
// without an instance, a class without a wrapper, and IDs that belong to no object.
TEST_F(ScriptingUtilities, SomeObjectsHaveNoWrapper) {
  FakeObject* behaviour = bridge.Create(114);  // a script behaviour without instance
  FakeObject* unknownClass = bridge.Create(7);
  EXPECT_EQ(GetMonoWrapper(nullptr), nullptr);
  EXPECT_EQ(GetMonoWrapper(FakeObjectBridge::AsObject(behaviour)), nullptr);
  EXPECT_EQ(GetMonoWrapper(FakeObjectBridge::AsObject(unknownClass)), nullptr);
  EXPECT_EQ(InstanceIDToMonoWrapper(0), nullptr);
  EXPECT_EQ(InstanceIDToMonoWrapper(-999999), nullptr);
  bridge.Destroy(behaviour);
  bridge.Destroy(unknownClass);
}

// Equality is decided by the native object each side resolves to, not by the managed reference or
// the ID. A wrapper whose object is gone resolves to null, so it equals null and equals any other
// wrapper in that state.
TEST_F(ScriptingUtilities, DestroyedObjectsCompareEqualToNullAndToEachOther) {
  FakeObject* a = bridge.Create(150);
  FakeObject* b = bridge.Create(150);
  MonoObject* wa = GetMonoWrapper(FakeObjectBridge::AsObject(a));
  MonoObject* wb = GetMonoWrapper(FakeObjectBridge::AsObject(b));
  // A second wrapper of a's id that has not cached the pointer resolves through the id.
  MonoObject* secondOfA = mono_object_new(Domain(), runtime.EngineClass("FakeNativeBase"));
  const int idOfA = a->instanceID;
  // Only the ID is written. The native pointer at offset 24 stays null from the zeroed allocation,
  // which forces the lookup through the ID.
  std::memcpy(reinterpret_cast<char*>(secondOfA) + 16, &idOfA, sizeof idOfA);

  EXPECT_TRUE(CompareBaseObjects(wa, wa));
  EXPECT_TRUE(CompareBaseObjects(wa, secondOfA));
  EXPECT_FALSE(CompareBaseObjects(wa, wb));
  EXPECT_FALSE(CompareBaseObjects(wa, nullptr));
  EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));

  // Destroying the object clears the pointer cached in its wrapper but leaves the ID. wa now
  // resolves to null through its pointer and secondOfA through an ID that finds nothing, while wb
  // still has a live object and therefore differs from wa.
  bridge.Destroy(a);
  EXPECT_EQ(GetWrapperNativeObject(wa), nullptr);
  EXPECT_EQ(GetWrapperInstanceID(wa), idOfA);
  EXPECT_TRUE(CompareBaseObjects(wa, nullptr));
  EXPECT_TRUE(CompareBaseObjects(secondOfA, nullptr));
  EXPECT_FALSE(CompareBaseObjects(wa, wb));
  bridge.Destroy(b);
  // The two wrappers carry different IDs but both now resolve to null, so they compare equal.
  EXPECT_TRUE(CompareBaseObjects(wa, wb));
}

TEST_F(ScriptingUtilities, ResolvingAWrapperChecksTheClassOnBothPaths) {
  FakeObject* base = bridge.Create(150);
  MonoObject* wrapper = GetMonoWrapper(FakeObjectBridge::AsObject(base));
  // The cached pointer is checked too: a wrapper in a field of another class resolves to null.
  EXPECT_EQ(ScriptingWrapperToObject(wrapper, 150), FakeObjectBridge::AsObject(base));
  EXPECT_EQ(ScriptingWrapperToObject(wrapper, 151), nullptr);
  // This wrapper has an ID but no cached pointer, so the same checks run on the second path.
  // Asking for 150 succeeds, 151 is refused, and class 0 accepts the object without a class check.
  MonoObject* byID = mono_object_new(Domain(), runtime.EngineClass("FakeNativeBase"));
  std::memcpy(reinterpret_cast<char*>(byID) + 16, &base->instanceID, sizeof(int));
  EXPECT_EQ(ScriptingWrapperToObject(byID, 150), FakeObjectBridge::AsObject(base));
  EXPECT_EQ(ScriptingWrapperToObject(byID, 0), FakeObjectBridge::AsObject(base));
  EXPECT_EQ(ScriptingWrapperToObject(byID, 151), nullptr);
  EXPECT_EQ(ScriptingWrapperToObject(nullptr, 0), nullptr);
  bridge.Destroy(base);
}

// Loading assemblies through a second manager must cut the link in both directions: the native
// object's handle becomes 0 and the wrapper's native pointer null. The wrapper keeps its instance
// ID, which is enough to resolve an object, as the test above shows.
TEST_F(ScriptingUtilities, ReloadingAssembliesDetachesEveryWrapper) {
  FakeObject* object = bridge.Create(150);
  // The wrapper has to exist before the load, otherwise the handle would be 0 from the start and
  // the checks would prove nothing.
  MonoObject* wrapper = GetMonoWrapper(FakeObjectBridge::AsObject(object));
  MonoManager manager(runtime.BaseFolder());
  manager.SetAssemblyNames({"KorvaEngine.dll"});
  LogCapture quiet;
  manager.AwakeFromLoad();
  EXPECT_EQ(object->handle, 0u);
  EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);
  EXPECT_EQ(GetWrapperInstanceID(wrapper), object->instanceID);
  bridge.Destroy(object);
}

TEST_F(ScriptingUtilities, StringsConvertBothWays) {
  // The cases cover the empty string, ASCII and UTF-8 sequences of two, three and four bytes. The
  // last character of the third text lies outside the basic plane, so it becomes a surrogate pair
  // in the managed UTF-16 string and must be joined again on the way back.
  const std::string ascii300(300, 'k');
  const char* cases[] = {"", "plain", "Grüße ✓ 𝄞", ascii300.c_str()};
  for (const char* text : cases) {
    MonoString* managed = MonoStringNew(text);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(MonoStringToCpp(managed), text);
  }
  // From a std::string the text ends at its first NUL, as from a C string; short ASCII is
  // widened without the runtime's conversion, everything else goes through it.
  const std::string ascii256(256, 'q');
  for (const std::string& text : {std::string(), std::string("plain"), ascii256, ascii300,
                                  std::string("Grüße ✓ 𝄞"), std::string("tab\tand\x7f")})
    EXPECT_EQ(MonoStringToCpp(MonoStringNewFromCpp(text)), text);
  EXPECT_EQ(mono_string_length(MonoStringNewFromCpp(ascii300)), 300);
  // The explicit length of 5 puts the NUL inside the std::string. Without it the constructor
  // itself would stop at "ab" and the cut in the conversion would go untested.
  EXPECT_EQ(MonoStringToCpp(MonoStringNewFromCpp(std::string("ab\0cd", 5))), "ab");
  EXPECT_EQ(mono_string_length(MonoStringNewFromCpp("\xff\xfe bad")), 0);
  EXPECT_EQ(MonoStringToCpp(nullptr), "");
  // Null and bytes that are not valid UTF-8 give an empty managed string, not a null one, so the
  // result can be used without a null check in both cases.
  for (const char* refused : {static_cast<const char*>(nullptr), "\xff\xfe bad"}) {
    MonoString* managed = MonoStringNew(refused);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(mono_string_length(managed), 0);
  }
}

TEST_F(ScriptingUtilities, ArraysOfObjectsWrappersAndTwoDimensions) {
  // A null array counts as empty for this variant.
  EXPECT_EQ(GetMonoArrayLengthOrZero(nullptr), 0);
  MonoArray* grid = NewMonoArray2D(mono_get_int32_class(), 3, 4);
  // The length of a two-dimensional array is its total number of elements, 3 * 4 = 12, not the
  // size of its first dimension.
  EXPECT_EQ(GetMonoArrayLength(grid), 12);
  EXPECT_EQ(mono_class_get_rank(mono_object_get_class(reinterpret_cast<MonoObject*>(grid))), 2);

  // Null entries are kept as null elements, so positions in the managed array match those in the
  // list passed in.
  MonoArray* strings = NewMonoArrayOfObjects(
      mono_get_string_class(), {reinterpret_cast<MonoObject*>(MonoStringNew("a")), nullptr});
  ASSERT_EQ(GetMonoArrayLength(strings), 2);
  EXPECT_EQ(MonoStringToCpp(mono_array_get(strings, MonoString*, 0)), "a");
  EXPECT_EQ(mono_array_get(strings, MonoString*, 1), nullptr);
  // The array header is 32 bytes here, not the 16 of 32-bit builds.
  EXPECT_EQ(static_cast<char*>(GetMonoArrayElementAddress(strings, sizeof(void*), 0)) -
                reinterpret_cast<char*>(strings),
            32);

  // Each native object is replaced by the wrapper GetMonoWrapper hands out, so the element is the
  // same managed object and not a new one. A null object becomes a null element.
  FakeObject* object = bridge.Create(150);
  MonoArray* wrappers = NewMonoArrayOfWrappers(runtime.EngineClass("Object"),
                                               {FakeObjectBridge::AsObject(object), nullptr});
  EXPECT_EQ(mono_array_get(wrappers, MonoObject*, 0),
            GetMonoWrapper(FakeObjectBridge::AsObject(object)));
  EXPECT_EQ(mono_array_get(wrappers, MonoObject*, 1), nullptr);
  bridge.Destroy(object);
}

TEST_F(ScriptingUtilities, ClassQueries) {
  MonoClass* receiver = runtime.FixtureClass("Receiver");
  MonoClass* derived = runtime.FixtureClass("DerivedReceiver");
  EXPECT_EQ(GetParentClass(derived), receiver);
  EXPECT_EQ(GetMonoClassName(derived), "DerivedReceiver");
  EXPECT_EQ(GetMonoClassNamespace(derived), "KorvaScriptFixtures");
  EXPECT_EQ(GetMonoMethodName(FixtureMethod("Receiver", "TakeInt")), "TakeInt");
  EXPECT_EQ(GetCorlibClass("System", "String"), mono_get_string_class());
  EXPECT_EQ(FindClassInAllAssemblies("KorvaScriptFixtures", "Receiver"), receiver);
  EXPECT_EQ(FindClassInAllAssemblies("KorvaScriptFixtures", "Nothing"), nullptr);
  // The class comes from the declared return type; the method is not run.
  EXPECT_EQ(GetMethodReturnClass(FixtureMethod("Entry", "MakeCounter")),
            runtime.FixtureClass("Counter"));
  MonoReflectionType* type = mono_type_get_object(Domain(), mono_class_get_type(receiver));
  EXPECT_EQ(GetClassFromTypeObject(type), receiver);

  // Being in the engine namespace is not sufficient: Debug qualifies, but FakeNativeBase from the
  // same namespace does not, nor does a fixture class.
  EXPECT_TRUE(IsEngineNativeWrapperClass(runtime.EngineClass("Debug")));
  EXPECT_FALSE(IsEngineNativeWrapperClass(receiver));
  EXPECT_FALSE(IsEngineNativeWrapperClass(runtime.EngineClass("FakeNativeBase")));

  MonoType* list = mono_reflection_type_from_name(
      const_cast<char*>("System.Collections.Generic.List`1[System.Int32]"), mono_get_corlib());
  ASSERT_NE(list, nullptr);
  // For a List<int> the helpers find the backing array field and the element count field. The
  // names are checked because native code that reads a list through these fields depends on
  // getting these two.
  MonoClassField* items = GetListSecondField(mono_type_get_type(list), list);
  ASSERT_NE(items, nullptr);
  EXPECT_STREQ(mono_field_get_name(items), "_items");
  EXPECT_STREQ(mono_field_get_name(GetListSizeField(mono_type_get_type(list), list)), "_size");
  // A type that is not a list gives null instead of some unrelated field.
  EXPECT_EQ(GetListSecondField(18, mono_class_get_type(receiver)), nullptr);

  // Only a boxed Boolean can be true. A boxed int 1 is not converted, and null counts as false.
  EXPECT_TRUE(GetBoxedBool(BoxBool(true)));
  EXPECT_FALSE(GetBoxedBool(BoxBool(false)));
  EXPECT_FALSE(GetBoxedBool(BoxInt(1)));
  EXPECT_FALSE(GetBoxedBool(nullptr));
}

// Numeric conversions between int, float and double truncate toward zero when the target is an
// int: 2.9 becomes 2 and -2.9 becomes -2, where rounding down would give -3. Reference arguments
// pass unchanged, so a parameter of type object sees the boxed Int32 and a Receiver parameter
// accepts a DerivedReceiver.
TEST_F(ScriptingUtilities, ArgumentsAreCoercedToTheParameterType) {
  struct Case {
    const char* method;
    MonoObject* argument;
    std::string expected;
  };
  MonoObject* instance = NewFixture("Receiver");
  const Case cases[] = {
      {"TakeInt", BoxFloat(2.9f), "TakeInt 2"},
      {"TakeInt", BoxDouble(-2.9), "TakeInt -2"},
      {"TakeInt", BoxInt(7), "TakeInt 7"},
      {"TakeFloat", BoxInt(3), "TakeFloat 3"},
      {"TakeFloat", BoxDouble(0.5), "TakeFloat 0.5"},
      {"TakeDouble", BoxFloat(1.5f), "TakeDouble 1.5"},
      {"TakeDouble", BoxInt(-4), "TakeDouble -4"},
      {"TakeString", reinterpret_cast<MonoObject*>(MonoStringNew("text")), "TakeString text"},
      {"TakeObject", BoxInt(1), "TakeObject Int32"},
      {"TakeReceiver", NewFixture("DerivedReceiver"), "TakeReceiver DerivedReceiver"},
      {"TakeNothing", BoxInt(1), "TakeNothing"},  // the argument is dropped
      // Neither our coercion nor the class library's binder turns a bool into a double.
      {"TakeDouble", BoxBool(true), ""},
  };
  for (const Case& c : cases) {
    // Resetting for each case matters most for the last one, which expects an empty text because
    // the method is never entered; without the reset it would still see the text of the case
    // before.
    ResetLastCall();
    LogCapture capture;
    CallMethodWithArgument(nullptr, instance, FixtureMethod("Receiver", c.method), c.argument,
                           nullptr);
    EXPECT_EQ(LastCall(), c.expected) << c.method;
  }

  ResetLastCall();
  // A static method is called with its class and a null instance, the reverse of the calls above.
  // The coercion is the same, so 7.9 arrives as 7.
  CallMethodWithArgument(runtime.FixtureClass("Receiver"), nullptr,
                         FixtureMethod("Receiver", "StaticTakeInt"), BoxFloat(7.9f), nullptr);
  EXPECT_EQ(LastCall(), "StaticTakeInt 7");
}

TEST_F(ScriptingUtilities, ArgumentsWithoutCoercionGoThroughTheReflectiveInvoke) {
  MonoObject* instance = NewFixture("Receiver");
  // A bool for an int parameter is handed to SetupCoroutine.InvokeMember, whose binder refuses.
  ResetLastCall();
  LogCapture capture;
  CallMethodWithArgument(nullptr, instance, FixtureMethod("Receiver", "TakeInt"), BoxBool(true),
                         nullptr);
  EXPECT_EQ(LastCall(), "");
  // The refusal shows up as exactly one script exception in the log, and the method itself never
  // runs.
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].mode, kLogModeScriptException);
  EXPECT_NE(capture.Records()[0].message.find("Exception"), std::string::npos);

  // An int for a long parameter is a conversion only the binder knows.
  capture.Clear();
  // LastCall() is still empty from the refused call, so the text checked next can only come from
  // this one. The log was cleared for the same reason: the successful conversion must add no
  // record.
  CallMethodOnObjectByName(instance, "TakeLong", BoxInt(5), nullptr);
  EXPECT_EQ(LastCall(), "TakeLong 5");
  EXPECT_TRUE(capture.Records().empty());
}

// A text for an instance method taking a string: what comes back is the method's own result (a
// value type's boxed), the method given runs even where the instance's class overrides it (the
// callers hand in the method of the instance's own class), and a throw is logged at its line
// with nothing returned.
TEST_F(ScriptingUtilities, StringArgumentsReachTheMethodAndItsResultComesBack) {
  MonoObject* text = reinterpret_cast<MonoObject*>(MonoStringNew("text"));
  MonoObject* receiver = NewFixture("Receiver");
  MonoObject* derived = NewFixture("DerivedReceiver");
  LogCapture capture;

  ResetLastCall();
  // The recorded text shows what went in and the return value what came out. They differ on
  // purpose, "text" against "text!", so handing back the argument itself would be noticed.
  MonoObject* echoed =
      CallMethodWithArgument(nullptr, receiver, FixtureMethod("Receiver", "Echo"), text, nullptr);
  EXPECT_EQ(LastCall(), "Echo text");
  ASSERT_NE(echoed, nullptr);
  EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(echoed)), "text!");

  ResetLastCall();
  MonoObject* measured = CallMethodWithArgument(
      nullptr, receiver, FixtureMethod("Receiver", "Measure"), text, nullptr);
  EXPECT_EQ(LastCall(), "Measure text");
  ASSERT_NE(measured, nullptr);
  // Measure returns an int, which arrives boxed and has to be unboxed. The value is 4, the length
  // of "text".
  EXPECT_EQ(*static_cast<int*>(mono_object_unbox(measured)), 4);

  // The same base method is run on both instances. For the derived one the override is bypassed,
  // so the record is still "Announce text"; a virtual call would have recorded
  // "DerivedReceiver.Announce text", as the call after the loop does with the derived method. The
  // null result is not a failure here, since the log stays empty.
  for (MonoObject* instance : {receiver, derived}) {
    ResetLastCall();
    EXPECT_EQ(CallMethodWithArgument(nullptr, instance, FixtureMethod("Receiver", "Announce"), text,
                                     nullptr),
              nullptr);
    EXPECT_EQ(LastCall(), "Announce text");
  }
  ResetLastCall();
  CallMethodWithArgument(nullptr, derived, FixtureMethod("DerivedReceiver", "Announce"), text,
                         nullptr);
  EXPECT_EQ(LastCall(), "DerivedReceiver.Announce text");
  EXPECT_TRUE(capture.Records().empty());

  // Null is returned after a throw as well, so the log record is what sets a failed call apart
  // from one without a result.
  EXPECT_EQ(CallMethodWithArgument(nullptr, receiver, FixtureMethod("Receiver", "ThrowWith"), text,
                                   nullptr),
            nullptr);
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message, "InvalidOperationException: thrown with text");
  EXPECT_EQ(capture.Records()[0].line, LineOf("thrown with"));
}

// Every failed call in the table must return null and write exactly one error that carries the
// instance ID of the context object, so the message can be traced to that object. The messages
// differ by which precondition failed: the method, the instance for an instance method, the class
// for a static one, or the number of parameters.
TEST_F(ScriptingUtilities, CallErrorsAreLoggedAgainstTheContext) {
  FakeObject* context = bridge.Create(150);
  Object* contextObject = FakeObjectBridge::AsObject(context);
  MonoObject* instance = NewFixture("Receiver");
  MonoClass* receiver = runtime.FixtureClass("Receiver");
  // The calls are wrapped in functions so that building the table runs none of them. Each runs
  // later, inside the LogCapture of its own loop round.
  struct Case {
    std::function<MonoObject*()> call;
    std::string message;
  };
  const Case cases[] = {
      {[&] { return CallMethodWithArgument(receiver, instance, nullptr, nullptr, contextObject); },
       "Failed to call function because it was null"},
      {[&] {
         return CallMethodWithArgument(receiver, nullptr, FixtureMethod("Receiver", "TakeInt"),
                                       BoxInt(1), contextObject);
       },
       "Failed to call function TakeInt because the instance was null"},
      {[&] {
         return CallMethodWithArgument(nullptr, nullptr, FixtureMethod("Receiver", "StaticTakeInt"),
                                       BoxInt(1), contextObject);
       },
       "Failed to call function StaticTakeInt because the class was null"},
      {[&] {
         return CallMethodWithArgument(receiver, instance, FixtureMethod("Receiver", "TakeTwo"),
                                       BoxInt(1), contextObject);
       },
       "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 "
       "parameter but the function requires 2."},
      {[&] {
         // A null argument means that no argument is given, not that null is passed, so a method
         // with one parameter is refused with the "no parameters" message.
         return CallMethodWithArgument(receiver, instance, FixtureMethod("Receiver", "TakeInt"),
                                       nullptr, contextObject);
       },
       "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no "
       "parameters but the function requires 1."},
      {[&] { return CallMethodOnObjectByName(nullptr, "Update", nullptr, contextObject); },
       "Failed to call function Update because the instance was null"},
      {[&] { return CallMethodOnObjectByName(instance, "StaticTakeInt", nullptr, contextObject); },
       "Failed to call function because it was null"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    EXPECT_EQ(c.call(), nullptr);
    ASSERT_EQ(capture.Records().size(), 1u) << c.message;
    EXPECT_EQ(capture.Records()[0].message, c.message);
    EXPECT_EQ(capture.Records()[0].instanceID, context->instanceID);
    EXPECT_EQ(capture.Records()[0].mode, kLogModeError);
  }

  LogCapture capture;
  // First a class that does not exist, then a missing method in a class that does. Both return
  // null and log once, and the records are checked in call order. Only the second message names
  // the class, since only there was one found.
  EXPECT_EQ(CallStaticMethodByName("Nope", "Missing", nullptr, nullptr), nullptr);
  EXPECT_EQ(CallStaticMethodInClass(receiver, "Missing", nullptr, nullptr), nullptr);
  ASSERT_EQ(capture.Records().size(), 2u);
  EXPECT_EQ(capture.Records()[0].message,
            "Couldn't call method Missing because the method Missing couldn't be found.");
  EXPECT_EQ(capture.Records()[1].message,
            "Couldn't call method Missing in class Receiver because it wasn't found.");
  bridge.Destroy(context);
}

TEST_F(ScriptingUtilities, StaticCallsReturnTheirResult) {
  int value = 41;
  // A value type argument is passed as a pointer to the raw value, not as a boxed object. The
  // result does come back boxed.
  void* arguments[] = {&value};
  // Starts as a non-null dummy so that the null check below proves that a successful call clears
  // the output.
  MonoException* exception = reinterpret_cast<MonoException*>(1);
  MonoObject* result =
      CallStaticMethodInClass(runtime.FixtureClass("Entry"), "Identity", arguments, &exception);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(exception, nullptr);
  EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 41);
}

TEST_F(ScriptingUtilities, ManagedExceptionsAreLoggedWithFileAndLineOfTheThrow) {
  // The trace text is checked through this callback, which stores it in g_Logged next to the
  // message and type. It is unregistered at the end so that later tests do not keep writing there.
  RegisterLogCallback(&RememberLog, false);
  MonoObject* instance = NewFixture("Receiver");
  LogCapture capture;
  EXPECT_EQ(CallMethodOnObjectByName(instance, "Throw", nullptr, nullptr), nullptr);
  ASSERT_EQ(capture.Records().size(), 1u);
  // A copy, because the capture is cleared and reused further down.
  const LogRecord record = capture.Records()[0];
  EXPECT_EQ(record.message, "InvalidOperationException: thrown on purpose");
  EXPECT_EQ(record.mode, 0x20104);
  EXPECT_EQ(record.file, std::string(KORVA_SOURCE_DIR) +
                             "/managed/tests/support/ScriptTestFixtures/Fixtures.cs");
  EXPECT_EQ(record.line, LineOf("thrown on purpose"));
  EXPECT_EQ(g_Logged.type, 4);
  // Paths in the trace use forward slashes only, so code that reads locations from it need not
  // handle both kinds.
  EXPECT_EQ(g_Logged.trace.find('\\'), std::string::npos);
  EXPECT_NE(g_Logged.trace.find("KorvaScriptFixtures.Receiver.Throw () (at "), std::string::npos)
      << g_Logged.trace;

  capture.Clear();
  MonoException* exception = nullptr;
  // With an exception output the throw is both logged and handed to the caller. The record names
  // the outer exception and the line where it was thrown; the inner one appears only in the trace.
  EXPECT_EQ(InvokeMonoMethod(FixtureMethod("Entry", "ThrowNested"), nullptr, &exception), nullptr);
  ASSERT_NE(exception, nullptr);
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message, "InvalidOperationException: outer problem");
  EXPECT_EQ(capture.Records()[0].line, LineOf("outer problem"));
  EXPECT_NE(g_Logged.trace.find("Inner exception: ArgumentException: inner problem"),
            std::string::npos)
      << g_Logged.trace;

  capture.Clear();
  // Logs the exception caught above once more, this time directly: the prefix is put in front of
  // the message and 12 is recorded as the instance ID.
  LogMonoException(exception, 12, "While testing: ");
  ASSERT_EQ(capture.Records().size(), 1u);
  EXPECT_EQ(capture.Records()[0].message,
            "While testing: InvalidOperationException: outer problem");
  EXPECT_EQ(capture.Records()[0].instanceID, 12);
  RegisterLogCallback(nullptr, false);
}

// The first frame inside the project wins, which means a relative path or one below the project
// folder. In the second case /usr/src/X.cs:3 is skipped for Assets/B.cs:9. If no frame qualifies,
// the first one with a location is used, as in the third case. A trace without locations gives an
// empty file and line -1.
TEST_F(ScriptingUtilities, TheLoggedLocationPrefersFramesInsideTheProject) {
  struct Case {
    std::string trace;
    std::string file;
    int line;
  };
  const Case cases[] = {
      {"Game.A () (at Assets/A.cs:12)\n", "Assets/A.cs", 12},
      {"System.X () (at /usr/src/X.cs:3)\nGame.B () (at Assets/B.cs:9)\n", "Assets/B.cs", 9},
      {"System.X () (at /usr/src/X.cs:3)\nSystem.Y ()\n", "/usr/src/X.cs", 3},
      {"Game.C () (at /proj/Assets/C.cs:4)\nGame.D () (at Assets/D.cs:5)\n", "/proj/Assets/C.cs",
       4},
      {"Game.E ()\n", "", -1},
      {"", "", -1},
  };
  for (const Case& c : cases) {
    std::string file;
    // Starts at 0, so an expected -1 shows that the function writes the line even when it finds
    // none.
    int line = 0;
    ExtractFileAndLine(c.trace, "/proj/", &file, &line);
    EXPECT_EQ(file, c.file) << c.trace;
    EXPECT_EQ(line, c.line) << c.trace;
  }
}

TEST_F(ScriptingUtilities, ConstructorsAndBoundObjects) {
  MonoClass* constructed = runtime.FixtureClass("Constructed");
  MonoClassField* count = mono_class_get_field_from_name(constructed, "constructed");
  MonoVTable* vtable = mono_class_vtable(Domain(), constructed);
  int before = 0;
  // The counter is static and may already have been raised, so only the difference between the two
  // readings is checked.
  mono_field_static_get_value(vtable, count, &before);
  RunDefaultConstructorLogged(mono_object_new(Domain(), constructed));
  int after = 0;
  mono_field_static_get_value(vtable, count, &after);
  EXPECT_EQ(after, before + 1);  // only the parameterless constructor ran

  int record = 0;
  MonoClass* bound = runtime.FixtureClass("Bound");
  MonoClassField* recordField = mono_class_get_field_from_name(bound, "record");
  ScriptingGCHandle handle = CreateBoundManagedObject(&record, bound);
  ASSERT_NE(handle, 0u);
  void* stored = nullptr;
  mono_field_get_value(mono_gchandle_get_target(handle), recordField, &stored);
  EXPECT_EQ(stored, &record);
  // With a handle already set, the existing managed object is returned and no second one is made.
  EXPECT_EQ(GetOrCreateMirrorObject(&record, &handle, bound), mono_gchandle_get_target(handle));
  // Fetched before the release, because the handle can no longer lead to the object afterwards.
  // The object outlives its handle, and the test needs it to see that its pointer to the native
  // record was cleared.
  MonoObject* object = mono_gchandle_get_target(handle);
  ReleaseBoundManagedObject(&handle);
  EXPECT_EQ(handle, 0u);
  mono_field_get_value(object, recordField, &stored);
  EXPECT_EQ(stored, nullptr);

  // Without a native record there is nothing to mirror, so the result is null. The next call has a
  // record and a zero handle, so it creates the object and stores its handle; the call after that
  // finds it again.
  EXPECT_EQ(GetOrCreateMirrorObject(nullptr, &handle, bound), nullptr);
  MonoObject* mirror = GetOrCreateMirrorObject(&record, &handle, bound);
  ASSERT_NE(mirror, nullptr);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(GetOrCreateMirrorObject(&record, &handle, bound), mirror);
  ReleaseBoundManagedObject(&handle);
}

TEST_F(ScriptingUtilities, FastCallEntriesCallMoveNextDirectly) {
  EXPECT_EQ(GetFastCallEntry(nullptr), nullptr);
  int count = 2;
  void* arguments[] = {&count};
  MonoObject* counter = InvokeStaticMonoMethod(FixtureMethod("Entry", "MakeCounter"), arguments);
  ASSERT_NE(counter, nullptr);
  // Resolves the interface method to the implementation in the counter's own class. The interface
  // method has no body, so the entry must be made from the resolved one.
  MonoMethod* moveNext = mono_object_get_virtual_method(
      counter, mono_class_get_method_from_name(runtime.Manager().GetCommonClasses().iEnumerator,
                                               "MoveNext", 0));
  // The entry is called like a plain C function: the instance first, the exception output last,
  // and the result an unboxed MonoBoolean.
  typedef MonoBoolean (*MoveNextEntry)(MonoObject*, MonoException**);
  MoveNextEntry entry = reinterpret_cast<MoveNextEntry>(GetFastCallEntry(moveNext));
  ASSERT_NE(entry, nullptr);
  MonoException* exception = nullptr;
  // A counter made with 2 advances twice and then reports its end, so the results are 1, 1, 0.
  EXPECT_EQ(entry(counter, &exception), 1);
  EXPECT_EQ(entry(counter, &exception), 1);
  EXPECT_EQ(entry(counter, &exception), 0);
  EXPECT_EQ(exception, nullptr);
}

TEST_F(ScriptingUtilities, AtMostFourOtherThreadsAttach) {
  // Read on this thread and shared with the others, since a new thread has no current domain until
  // it attaches.
  MonoDomain* domain = mono_get_root_domain();
  // One place more than there are worker threads, because the test thread waits at both barriers
  // too. The first makes sure that every worker holds its slot before the count is checked; the
  // second makes them keep it until the extra thread has been turned away.
  std::barrier attached(kMaxAttachedThreads + 1);
  std::barrier release(kMaxAttachedThreads + 1);
  std::vector<std::thread> threads;
  std::atomic<int> attachedCount{0};
  for (int i = 0; i < kMaxAttachedThreads; ++i) {
    threads.emplace_back([&] {
      if (AttachCurrentThreadToMono(domain) != nullptr) ++attachedCount;
      // Attaching again only counts up; the thread detaches once per attach.
      EXPECT_NE(AttachCurrentThreadToMono(domain), nullptr);
      attached.arrive_and_wait();
      release.arrive_and_wait();
      // Two attaches need two detaches. The third finds nothing left to undo and returns false.
      EXPECT_TRUE(DetachCurrentThreadFromMono());
      EXPECT_TRUE(DetachCurrentThreadFromMono());
      EXPECT_FALSE(DetachCurrentThreadFromMono());
    });
  }
  attached.arrive_and_wait();
  EXPECT_EQ(attachedCount.load(), kMaxAttachedThreads);
  // The table is full at this point, so attaching fails, and a failed attach leaves nothing to
  // detach. This thread must be joined before the workers are released, or a slot could come free
  // while it tries.
  std::thread fifth([&] {
    EXPECT_EQ(AttachCurrentThreadToMono(domain), nullptr);
    EXPECT_FALSE(DetachCurrentThreadFromMono());
  });
  fifth.join();
  release.arrive_and_wait();
  // Joining all workers guarantees that their detaches are done before the last thread tries to
  // attach.
  for (std::thread& thread : threads) thread.join();

  // With the table free again a new thread attaches.
  std::thread later([&] {
    EXPECT_NE(AttachCurrentThreadToMono(domain), nullptr);
    EXPECT_TRUE(DetachCurrentThreadFromMono());
  });
  later.join();
}
