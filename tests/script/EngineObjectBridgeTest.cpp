// The script host over the engine's real Object: wrappers kept through the runtime's GC
// handles and detached by the object's destruction.
#include <gtest/gtest.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "ScriptTestRuntime.h"
#include "baseclasses/BaseClasses.h"
#include "baseclasses/Object.h"
#include "baseclasses/StubClassKit.h"
#include "script/NativeObjectBridge.h"
#include "script/ScriptClasses.h"
#include "script/ScriptingUtilities.h"

// Registered under the name of the managed test class KorvaEngine.FakeNativeBase, with an id
// no player class uses.
class FakeNativeBase : public Object {
  DECLARE_OBJECT_CLASS(FakeNativeBase, Object, 219)
 public:
  FakeNativeBase(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
};
IMPLEMENT_OBJECT_CLASS(FakeNativeBase, false)

namespace {

class EngineObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptTestRuntime::Get();
    // SetUp runs before each test of the fixture, but classes may be registered only once per
    // process. The static initialiser runs the lambda on the first pass and skips it later.
    // InitializeAllClasses comes last, after FakeNativeBase has joined the registry.
    static const bool registered = [] {
      RegisterBaseClasses();
      RegisterScriptClasses();
      Object::RegisterClassCallbacks(FakeNativeBase::kClassID, &FakeNativeBase::RegisterClass,
                                     nullptr, nullptr);
      Object::InitializeAllClasses();
      return true;
    }();
    (void)registered;
    // With no bridge installed the host works on the engine's real Object. The manager's map from
    // class ids was built from the fake's registry, so it has to be rebuilt after the switch.
    SetNativeObjectBridge(nullptr);
    ScriptTestRuntime::Get().Manager().RebuildClassIDToScriptingClass();
  }
  // The runtime is shared by the whole process, so the fake bridge goes back in and the map is
  // rebuilt again for the suites that follow.
  void TearDown() override {
    SetNativeObjectBridge(&ScriptTestRuntime::Get().Bridge());
    ScriptTestRuntime::Get().Manager().RebuildClassIDToScriptingClass();
  }
};

}  // namespace

TEST_F(EngineObjects, AnObjectKeepsItsWrapperThroughAHandleUntilItIsDestroyed) {
  FakeNativeBase* object = NewObject<FakeNativeBase>();
  ASSERT_NE(object, nullptr);
  // The first request creates the wrapper and stores its handle on the object; the checks below
  // then follow the link in both directions, from object to wrapper and back.
  MonoObject* wrapper = GetMonoWrapper(object);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(mono_object_get_class(wrapper), ScriptTestRuntime::Get().EngineClass("FakeNativeBase"));
  EXPECT_NE(object->GetScriptHandle(), 0u);
  EXPECT_EQ(GetWrapperInstanceID(wrapper), object->GetInstanceID());
  EXPECT_EQ(GetWrapperNativeObject(wrapper), object);
  // Collects up to the oldest generation, after which both lookups must return the same wrapper,
  // not a fresh one.
  mono_gc_collect(mono_gc_max_generation());
  EXPECT_EQ(GetMonoWrapper(object), wrapper);
  EXPECT_EQ(InstanceIDToMonoWrapper(object->GetInstanceID()), wrapper);
  EXPECT_TRUE(CompareBaseObjects(wrapper, wrapper));

  // Read before the destruction, since the object can't be asked afterwards.
  const int id = object->GetInstanceID();
  DestroyObjectNow(object);
  // The managed half outlives the native one: its pointer is cleared, its id stays, it compares
  // equal to null, and the id no longer leads to a wrapper.
  EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);
  EXPECT_EQ(GetWrapperInstanceID(wrapper), id);
  EXPECT_TRUE(CompareBaseObjects(wrapper, nullptr));
  EXPECT_EQ(InstanceIDToMonoWrapper(id), nullptr);
}

TEST_F(EngineObjects, TheManagerIsTheRegisteredClassOfItsSlot) {
  EXPECT_EQ(Object::ClassIDToString(116), "MonoManager");
  EXPECT_EQ(Object::GetSuperClassID(116), 6);
  Object* created = Object::CreateObjectOfClass(116, 0, kMemBaseObject, kCreateObjectLocked);
  MonoManager* manager = dynamic_cast<MonoManager*>(created);
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetName(), "MonoManager");

  MonoManager* previous = GetMonoManager();
  SetMonoManager(manager);
  EXPECT_EQ(GetMonoManager(), manager);
  // The earlier manager is put back before the new one is destroyed, so the global never points at
  // a dead object. The last check shows that the destruction leaves the current manager alone.
  SetMonoManager(previous);
  DestroyObjectNow(created);
  EXPECT_EQ(GetMonoManager(), previous);

  // A manager of the real registry maps engine classes by their own names.
  EXPECT_EQ(ScriptTestRuntime::Get().Manager().GetManagedClassForClassID(FakeNativeBase::kClassID),
            ScriptTestRuntime::Get().EngineClass("FakeNativeBase"));
  EXPECT_EQ(ScriptTestRuntime::Get().Manager().GetManagedClassForClassID(1),
            ScriptTestRuntime::Get().EngineClass("GameObject"));
}
