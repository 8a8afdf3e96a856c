// Script behaviours: instance creation and its warnings, the callback order, the update
// lists, messages, invokes and coroutine starts, with scripts compiled by mcs.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/MessageHandler.h"
#include "cloning/CloneObject.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "scene/GameObjectUtility.h"
#include "script/Coroutine.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "serialize/TransferFunctions.h"

namespace {

// Creates behaviours from the fixture classes, drives them with frames, messages, invokes or
// direct calls to the managers, and compares the text the scripts leave in Trace. Reading Trace
// also empties it, so an expectation covers only what ran since the last read, and a bare Trace()
// call discards earlier entries. Native state such as the instance, the coroutine list or the
// pending invokes is checked beside it. Where a test has to look at something after its
// destruction, it holds an instance ID or a GC handle.
class MonoBehaviourTest : public ScriptEngineTest {};

// Text and mode must both match exactly in the same record, so the right text logged with another
// mode does not count.
bool HasRecord(const LogCapture& capture, const std::string& text, int mode) {
  for (const LogRecord& record : capture.Records())
    if (record.message == text && record.mode == mode) return true;
  return false;
}

TEST_F(MonoBehaviourTest, AddedAtRunTimeRunsAwakeOnEnableThenStartBeforeTheFirstUpdate) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Lifecycle", &gameObject);
  ASSERT_NE(behaviour, nullptr);
  ASSERT_TRUE(behaviour->IsInstanceAlive());
  EXPECT_EQ(Trace(), "ctor Awake OnEnable");
  Frame();
  EXPECT_EQ(Trace(), "Start Update LateUpdate");
  // The second frame shows that Start runs once: only the two update callbacks are left.
  Frame();
  EXPECT_EQ(Trace(), "Update LateUpdate");

  behaviour->SetEnabled(false);
  EXPECT_EQ(Trace(), "OnDisable");
  Frame();
  EXPECT_EQ(Trace(), "");
  // Enabling again brings back OnEnable alone; Awake belongs to the instance's first activation
  // and is not repeated.
  behaviour->SetEnabled(true);
  EXPECT_EQ(Trace(), "OnEnable");
  Destroy(gameObject);
  EXPECT_EQ(Trace(), "OnDisable OnDestroy");
}

TEST_F(MonoBehaviourTest, LoadedWithALevelDefersAwakeAndStartToTheDelayedCalls) {
  // The object is put together by hand because AddScript would already have run Awake and
  // OnEnable, leaving nothing to observe from AwakeFromLoad.
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  gameObject->Reset();
  MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
  behaviour->Reset();
  gameObject->AttachComponent(*behaviour);
  behaviour->SetScript(Script("Lifecycle"));
  gameObject->SetActiveFlagRecursively(true);
  // Discards what construction traced, so that the next read shows AwakeFromLoad alone.
  Trace();
  behaviour->AwakeFromLoad(kAwakeFromLoad);
  EXPECT_EQ(Trace(), "Awake OnEnable");  // OnEnable asks for Awake first
  // Start waits among the delayed calls, so running those of the frame start is enough to see it
  // without a whole frame.
  GetDelayedCallManager().Update(DelayedCallManager::FrameStart);
  EXPECT_EQ(Trace(), "Start");
  Destroy(gameObject);
}

TEST_F(MonoBehaviourTest, FreeStandingScriptObjectRunsOnEnableBeforeAwake) {
  MonoBehaviour* object = NewObject<MonoBehaviour>();
  object->Reset();
  object->SetScript(Script("FreeObject"));
  EXPECT_TRUE(object->IsScriptableObject());
  Trace();
  object->AwakeFromLoad(kAwakeCreatedAtRuntime);
  // This is the reverse of a behaviour on a scene object, which traces Awake before OnEnable.
  EXPECT_EQ(Trace(), "OnEnable Awake");
  object->SetName("free");
  EXPECT_STREQ(object->GetName(), "free");
  DestroyObjectNow(object);
}

// Script behaviours of the default label take the object pool's slots, so that the update lists
// walk few pages; a destroyed behaviour's slot serves the next one, constructed afresh.
TEST_F(MonoBehaviourTest, ScriptBehavioursOfTheDefaultLabelShareThePooledSlots) {
  MonoBehaviour* first = NewObject<MonoBehaviour>();
  // The label decides here: the same type under another label must not take a slot, and the scene
  // object below shows that another type does not either.
  MonoBehaviour* other = NewObject<MonoBehaviour>(kMemBaseObjectTemp);
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  EXPECT_TRUE(first->HasPooledMemory());
  EXPECT_FALSE(other->HasPooledMemory());
  EXPECT_FALSE(gameObject->HasPooledMemory());
  EXPECT_EQ(other->GetMemoryLabel(), kMemBaseObjectTemp);
  first->Reset();
  first->SetScript(Script("FreeObject"));
  first->AwakeFromLoad(kAwakeCreatedAtRuntime);
  // The first occupant needs a live instance, or the null instance expected of its successor would
  // prove nothing about the slot being constructed afresh.
  ASSERT_NE(first->GetInstance(), nullptr);
  // Kept as an address to compare with; it must not be dereferenced once the first behaviour is
  // destroyed.
  MonoBehaviour* const slot = first;
  DestroyObjectNow(first);
  MonoBehaviour* next = NewObject<MonoBehaviour>();
  EXPECT_EQ(next, slot);
  EXPECT_TRUE(next->HasPooledMemory());
  EXPECT_EQ(next->GetInstance(), nullptr);
  EXPECT_FALSE(next->IsStartCalled());
  // Reusing the memory must not confuse the registry: the new ID has to lead to the new object.
  EXPECT_EQ(Object::LookupInstanceID(next->GetInstanceID()), next);
  DestroyObjectNow(next);
  DestroyObjectNow(other);
  DestroyObjectNow(gameObject);
}

TEST_F(MonoBehaviourTest, WarnsAndStaysWithoutInstanceForUnusableScripts) {
  const struct {
    const char* className;
    const char* warning;
  } cases[] = {
      {"NoSuchClass",
       "The class defined in script file named 'NoSuchClass' does not match the file name!"},
      {"NotAScript",
       "The class defined in the script file named 'NotAScript' is not derived from "
       "MonoBehaviour or ScriptableObject!"},
      {"AbstractScript",
       "The class in script file named 'AbstractScript' is abstract. Change "
       "script to be not abstract!"},
  };
  for (const auto& c : cases) {
    MonoBehaviour* behaviour = NewObject<MonoBehaviour>();
    // The capture has to exist before SetScript, since that call looks at the class and logs the
    // warning.
    LogCapture capture;
    behaviour->SetScript(Script(c.className));
    EXPECT_FALSE(behaviour->IsInstanceAlive()) << c.className;
    EXPECT_TRUE(HasRecord(capture, c.warning, kLogModeWarning)) << c.className;
    EXPECT_EQ(GetMonoWrapper(behaviour), nullptr) << "handed to scripts as null";
    behaviour->Update();  // every callback is skipped
    DestroyObjectNow(behaviour);
  }
  // An empty reference is a different case from a script whose class cannot be used, and has its
  // own warning.
  MonoBehaviour* missing = NewObject<MonoBehaviour>();
  LogCapture capture;
  missing->SetScript(PPtr<MonoScript>());
  EXPECT_TRUE(
      HasRecord(capture, "The referenced script on this Behaviour is missing!", kLogModeWarning));
  DestroyObjectNow(missing);
}

TEST_F(MonoBehaviourTest, ScriptBehaviourIsItsOwnWrapperAndDetachesOnDestroy) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Invoked", &gameObject);
  MonoObject* instance = behaviour->GetInstance();
  EXPECT_EQ(GetMonoWrapper(behaviour), instance);
  const int id = behaviour->GetInstanceID();
  EXPECT_EQ(GetWrapperInstanceID(instance), id);
  // A strong, unpinned handle (the 0) keeps the managed object from being collected after the
  // behaviour lets go of it, so its state can be read below.
  uint32_t handle = mono_gchandle_new(instance, 0);
  Destroy(gameObject);
  MonoObject* kept = mono_gchandle_get_target(handle);
  EXPECT_EQ(GetWrapperNativeObject(kept), nullptr);
  EXPECT_FALSE(CompareBaseObjects(kept, nullptr) == false);  // a destroyed object equals null
  mono_gchandle_free(handle);
}

// A behaviour answers its instance from the attachment alone: through every step that attaches,
// weakens, restores, releases, rebuilds or destroys, the answer is what the wrapper's own native
// pointer says, and an update list calls the behaviour exactly while it is alive.
TEST_F(MonoBehaviourTest, TheInstanceIsAliveExactlyWhileItsWrapperPointsBack) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Lifecycle", &gameObject);
  Frame();                     // Start has run
  std::vector<uint32_t> kept;  // every wrapper the behaviour had, held past its detaching
  auto keep = [&](MonoObject* wrapper) {
    if (wrapper != nullptr) kept.push_back(mono_gchandle_new(wrapper, 0));
  };
  // Runs the main update list alone, after dropping older traces. The answer is therefore "Update"
  // for one call and empty for none; LateUpdate cannot appear, as it belongs to the other list.
  auto updates = [&] {
    Trace();
    GetBehaviourManager().Update();
    return Trace();
  };
  // Compares three views after a step: the instance the behaviour reports, the native pointer in
  // every wrapper kept so far, and whether the update list calls the script. They must agree
  // whether the behaviour is alive or not.
  auto check = [&](const char* step, bool alive) {
    SCOPED_TRACE(step);
    MonoObject* instance = behaviour->GetInstance();
    EXPECT_EQ(instance != nullptr, alive);
    if (instance != nullptr) EXPECT_EQ(GetWrapperNativeObject(instance), behaviour);
    for (uint32_t handle : kept) {
      MonoObject* wrapper = mono_gchandle_get_target(handle);
      if (wrapper != nullptr && wrapper != instance)
        EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);  // a detached one is dead
    }
    EXPECT_EQ(updates(), alive ? "Update" : "");
  };
  keep(behaviour->GetInstance());
  check("attached", true);
  // In the weak phase the behaviour reports no instance although the object still exists. The
  // strong handle in kept holds the wrapper meanwhile, so no collection can take it before the
  // restore.
  Object::SetScriptReferenceWeak(behaviour);
  check("weak phase", false);
  EXPECT_TRUE(Object::RestoreStrongScriptReference(behaviour));
  check("restored", true);
  behaviour->ReleaseMonoInstance();
  check("released", false);
  behaviour->RebuildMonoInstance();
  // The wrapper after the rebuild is kept as well. The earlier one stays in the list, where check
  // expects it to have lost its native pointer.
  keep(behaviour->GetInstance());
  check("rebuilt", true);
  // Read before Destroy, because the behaviour cannot be asked afterwards.
  const MonoObject* last = behaviour->GetInstance();
  Destroy(gameObject);
  for (uint32_t handle : kept) {
    MonoObject* wrapper = mono_gchandle_get_target(handle);
    if (wrapper == last) EXPECT_EQ(GetWrapperNativeObject(wrapper), nullptr);
    mono_gchandle_free(handle);
  }
}

TEST_F(MonoBehaviourTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  AddScript("Throwing");
  LogCapture capture;
  Frame();
  // Update threw before leaving a trace, and LateUpdate of the same frame still ran.
  EXPECT_EQ(Trace(), "LateUpdate");
  bool logged = false;
  for (const LogRecord& record : capture.Records())
    logged |= record.mode == kLogModeScriptException &&
              record.message.find("update failed") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MonoBehaviourTest, DestroyingItselfInOnEnableStopsTheRestOfTheRegistration) {
  // The services hold a pointer to this local list, so they must be reset before the test ends.
  List<Behaviour> gui;
  ScriptBehaviourServices services;
  services.guiHandlers = &gui;
  SetScriptBehaviourServices(services);
  MonoBehaviour* behaviour = AddScript("DestroysInOnEnable");
  (void)behaviour;
  EXPECT_EQ(Trace(), "OnEnable");
  // A registration that went on after OnEnable returned would have left the destroyed behaviour in
  // this list.
  EXPECT_TRUE(gui.empty());
  Frame();
  EXPECT_EQ(Trace(), "");
  // Takes the pointer to gui out of the services before gui goes out of scope.
  SetScriptBehaviourServices(ScriptBehaviourServices{});
}

TEST_F(MonoBehaviourTest, CoroutineStartRunsItsFirstStepThenResumesNextFrame) {
  AddScript("CoroutineStart");
  Frame();
  EXPECT_EQ(Trace(), "Start 1");
  Frame();
  EXPECT_EQ(Trace(), "Start 2");
  // The enumerator finished in the second frame, so the third has nothing to resume.
  Frame();
  EXPECT_EQ(Trace(), "");
}

TEST_F(MonoBehaviourTest, CoroutineOfAGenericValueEnumeratorReadsTheObjectCurrent) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  MonoClass* enumerators = GetMonoManager()->FindClass("Enumerators", "KorvaBehaviourFixtures");
  MonoObject* counting = mono_runtime_invoke(
      mono_class_get_method_from_name(enumerators, "Counting", 0), nullptr, nullptr, nullptr);
  // An enumerator of a generic value type has a typed Current beside the one of the plain
  // IEnumerator interface. The method found must be the one returning System.Object, so that its
  // result can be handled as an object whatever the element type is.
  MonoMethod* current = FindEnumeratorCurrent(counting);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(
      mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(current))),
      mono_get_object_class());
  // Starting runs the first step within the call, so "count 1" is traced before any frame.
  EXPECT_NE(behaviour->StartCoroutineManaged(counting, nullptr), nullptr);
  EXPECT_EQ(Trace(), "count 1");
  Frame();
  EXPECT_EQ(Trace(), "count 2");
  Frame();
  EXPECT_EQ(Trace(), "count done");
  // A coroutine that has run to its end must also leave the behaviour's list.
  EXPECT_TRUE(behaviour->GetCoroutines().empty());

  MonoObject* immediate = mono_runtime_invoke(
      mono_class_get_method_from_name(enumerators, "Immediate", 0), nullptr, nullptr, nullptr);
  // This enumerator ends in its first step. The step still runs, but as nothing is left to resume,
  // the start returns null and lists no coroutine.
  EXPECT_EQ(behaviour->StartCoroutineManaged(immediate, nullptr), nullptr);
  EXPECT_EQ(Trace(), "immediate");
  EXPECT_TRUE(behaviour->GetCoroutines().empty());
}

TEST_F(MonoBehaviourTest, MessagesReachDisabledBehavioursExceptRenderCallbacks) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* behaviour = AddScript("Messages", &gameObject);
  EXPECT_EQ(behaviour->GetSupportedMessages(),
            Korva::kSupportsCollisionEnterExit | Korva::kSupportsWillRenderObject);
  behaviour->SetEnabled(false);
  MessageData collision = MessageData::Pointer(nullptr, kMessageCollisionParameter);
  gameObject->SendMessage(kOnCollisionEnter, collision);
  gameObject->SendMessage(kOnWillRenderObject);
  // Both messages were sent while the behaviour was disabled and only the collision arrived. The
  // payload was a null pointer, which the handler sees as null.
  EXPECT_EQ(Trace(), "OnCollisionEnter null");
  behaviour->SetEnabled(true);
  gameObject->SendMessage(kOnWillRenderObject);
  MessageData paused = MessageData::Bool(true);
  gameObject->SendMessage(kOnApplicationPause, paused);
  // A bool for a parameter declared as System.Object arrives boxed.
  MessageData focused = MessageData::Bool(false);
  gameObject->SendMessage(kOnApplicationFocus, focused);
  EXPECT_EQ(Trace(), "OnWillRenderObject OnApplicationPause True OnApplicationFocus False");

  // A message handler that returns an enumerator runs as a coroutine.
  MessageData level = MessageData::Int(3);
  gameObject->SendMessage(kOnLevelWasLoaded, level);
  // The first step runs inside SendMessage; the rest waits for the next frame.
  EXPECT_EQ(Trace(), "OnLevelWasLoaded 3");
  Frame();
  EXPECT_EQ(Trace(), "OnLevelWasLoaded resumed");
}

TEST_F(MonoBehaviourTest, InvokeChecksTheRepeatRateAndCallsByName) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  // Ping is due after 0.05: the first frame advances 0.02 and leaves it waiting, the second brings
  // the total to 0.06 and runs it.
  behaviour->InvokeDelayed("Ping", 0.05f, 0.0f);
  behaviour->InvokeDelayed("NoSuchMethod", 0.0f, 0.0f);
  EXPECT_TRUE(behaviour->IsInvoking("Ping"));
  LogCapture capture;
  Frame(0.02);
  EXPECT_EQ(Trace(), "");
  Frame(0.04);
  EXPECT_EQ(Trace(), "Ping");
  EXPECT_TRUE(capture.Records().empty()) << "a missing method is ignored silently";
  EXPECT_FALSE(behaviour->IsInvoking("Ping"));

  behaviour->InvokeDelayed("Ping", 0.0f, 0.00002f);  // twice the threshold: repeats
  Frame();
  // With so short an interval one frame may call Ping many times, so only the start of the trace
  // is compared: rfind with position 0 can match nowhere but at the beginning.
  EXPECT_EQ(Trace().rfind("Ping", 0), 0u);
  EXPECT_TRUE(behaviour->IsInvoking("Ping"));
  behaviour->CancelInvoke("Ping");
  EXPECT_FALSE(behaviour->IsInvoking("Ping"));
  Frame();
  EXPECT_EQ(Trace(), "");
}

// Gives the IDs in component order, so comparing two lists reveals a component that was added,
// removed, replaced or moved.
std::vector<SInt32> ComponentIDs(Korva::GameObject& gameObject) {
  std::vector<SInt32> ids;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    ids.push_back(gameObject.GetComponentAtIndex(i).GetInstanceID());
  return ids;
}

// A scene object's fields as a stored file holds them, read back into the live object later
// (while it holds the same components): the read changes its flag without reaching them.
class StoredObject {
 public:
  // Stores the fields as they are at construction, through the same VirtualTransfer that reads
  // them back. The ID and the component list are kept beside the bytes so that ReadBack can tell
  // whether they still fit.
  explicit StoredObject(Korva::GameObject& gameObject)
      : m_ID(gameObject.GetInstanceID()),
        m_Components(ComponentIDs(gameObject)),
        m_Writer(kMemSerializationTemp) {
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(m_Writer);
    gameObject.VirtualTransfer(write);
    write.GetCachedWriter().CompleteWriting();
  }
  // Looks the object up by ID instead of keeping a pointer, as it may have been destroyed. If it
  // is gone or its components differ from the recorded ones, nothing is read, since the stored
  // component links would no longer match.
  void ReadBack() {
    auto* gameObject = static_cast<Korva::GameObject*>(Object::LookupInstanceID(m_ID));
    if (gameObject == nullptr || ComponentIDs(*gameObject) != m_Components) return;
    // The block size must be the one the writer filled its blocks with, or positions would be
    // looked up in the wrong block.
    MemoryCacherReadBlocks blocks(m_Writer.GetCacheBlocks(), m_Writer.GetFileLength(),
                                  BlockMemoryCacheWriter::kCacheSize);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(blocks, 0, m_Writer.GetFileLength());
    gameObject->VirtualTransfer(read);
    read.GetCachedReader().End();
  }

 private:
  SInt32 m_ID;
  std::vector<SInt32> m_Components;
  BlockMemoryCacheWriter m_Writer;
};

// Sorting by instance ID makes the result independent of the order in which the object table is
// walked, so a random index depends only on the seed and the IDs.
template <class T>
std::vector<T*> LiveObjects() {
  std::vector<SInt32> ids;
  Object::FindAllDerivedObjects(T::GetClassIDStatic(), &ids, false);
  std::sort(ids.begin(), ids.end());
  std::vector<T*> objects;
  for (SInt32 id : ids) objects.push_back(static_cast<T*>(Object::LookupInstanceID(id)));
  return objects;
}

// The update lists decide from each behaviour's own copy of its scene object's flag. Generated
// sequences of everything that changes activity, links or listing: after each step both lists
// call exactly the listed behaviours whose scene object is active, as a walk that reads each
// object decides, and every copy says what the object says.
TEST_F(MonoBehaviourTest, UpdateListsCallTheBehavioursOfActiveObjectsThroughEveryChange) {
  MonoScript* script = Script("CountedUpdate");
  // Fixed seeds make a failing sequence repeatable; the scoped traces name the seed and the step.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // The upper bound is size() - 1, which would wrap around for an empty list. The cases that
    // pick a behaviour therefore test for emptiness first.
    auto pick = [&random](const auto& items) {
      return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
    };
    auto coin = [&random] { return (random() & 1) != 0; };
    auto transformOf = [](Korva::GameObject& gameObject) {
      return static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
    };
    // These behaviours are on no object, so the walk over components below does not find them;
    // they stay reachable only through this list and the search for live behaviours.
    std::vector<MonoBehaviour*> detached;  // taken off their objects, still listed
    auto addObject = [&] {
      Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
      gameObject->Reset();
      AddComponent(*gameObject, Transform::kClassID);
      if (coin()) gameObject->Activate();
      return gameObject;
    };
    auto addBehaviour = [&](Korva::GameObject& gameObject) {
      std::string error;
      AddComponent(gameObject, MonoBehaviour::kClassID, script, &error);
    };
    for (int i = 0; i < 10; ++i) {
      Korva::GameObject* gameObject = addObject();
      addBehaviour(*gameObject);
      // About half of the objects after the first are hung below a random one, so that changes of
      // activity also meet hierarchies.
      if (i > 0 && coin())
        transformOf(*gameObject)->SetParent(transformOf(*pick(LiveObjects<Korva::GameObject>())));
    }

    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      // Gathered anew for each step, because the step before may have destroyed, cloned or added
      // objects and older pointers could be dead.
      std::vector<Korva::GameObject*> objects = LiveObjects<Korva::GameObject>();
      std::vector<MonoBehaviour*> behaviours;
      for (Korva::GameObject* gameObject : objects)
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
          if (gameObject->GetComponentClassIDAtIndex(c) == MonoBehaviour::kClassID)
            behaviours.push_back(static_cast<MonoBehaviour*>(&gameObject->GetComponentAtIndex(c)));
      Korva::GameObject& gameObject = *pick(objects);
      const bool value = coin();
      switch (random() % 13) {
        case 0:
          gameObject.Activate();
          break;
        case 1:
          gameObject.Deactivate();
          break;
        case 2:
          gameObject.SetActiveFlagRecursively(value);
          break;
        case 3:  // as scripts set a subtree
          gameObject.SetActiveFlagRecursively(value);
          gameObject.SetActiveRecursively(value);
          break;
        case 4:
          if (!behaviours.empty()) pick(behaviours)->SetEnabled(value);
          break;
        case 5:
          addBehaviour(gameObject);
          break;
        case 6:
          if (!behaviours.empty()) DestroyObjectImmediate(pick(behaviours));
          break;
        case 7:
          if (!behaviours.empty()) {
            MonoBehaviour* behaviour = pick(behaviours);
            Korva::GameObject* owner = behaviour->GetGameObjectPtr();
            // Removing the component does not destroy it: the behaviour lives on without an object
            // and has to be kept somewhere until it is attached again or cleaned up.
            owner->RemoveComponentAtIndex(owner->GetComponentIndex(behaviour));
            detached.push_back(behaviour);
          }
          break;
        case 8:
          if (!detached.empty()) {
            // The behaviour comes back on a random object, often not the one it left, so its copy
            // has to take over the flag of the new owner.
            gameObject.AttachComponent(*detached.back());
            detached.pop_back();
          }
          break;
        case 9:
          // A null parent makes the object a root. Otherwise the pick may also return the object
          // itself or one of its descendants, so SetParent meets such requests too.
          transformOf(gameObject)->SetParent(value ? nullptr : transformOf(*pick(objects)));
          break;
        case 10:
          // Objects are destroyed only while more than 4 are live; with fewer, a new one with a
          // behaviour is added to keep the sequence supplied.
          if (objects.size() > 4) {
            DestroyObjectImmediate(&gameObject);
          } else {
            addBehaviour(*addObject());
          }
          break;
        case 11:
          // No clone is made once 24 objects are live, which curbs the growth over 300 steps.
          if (objects.size() < 24) CloneObject(&gameObject);
          break;
        case 12: {  // a stored read into the live object, mostly after its flag changed
          StoredObject stored(gameObject);
          // 0 leaves the flag as stored, 1 turns it over through the flag setter, and 2 goes the
          // other way through Deactivate or Activate. After 1 and 2 the read brings the older
          // value back, which the behaviours' copies must follow.
          const int change = random() % 3;
          if (change == 1)
            gameObject.SetActiveFlagRecursively(!gameObject.IsActive());
          else if (change == 2 && gameObject.IsActive())
            gameObject.Deactivate();
          else if (change == 2)
            gameObject.Activate();
          stored.ReadBack();
          // A change before anything resolves the links the read left.
          if (value) gameObject.SetActiveFlagRecursively(!gameObject.IsActive());
          break;
        }
      }

      std::vector<std::string> expected, called;
      // Taken after the step and independently of the objects, so detached behaviours are checked
      // as well.
      std::vector<MonoBehaviour*> all = LiveObjects<MonoBehaviour>();
      for (MonoBehaviour* behaviour : all) {
        if (behaviour->GetScript() != script) continue;
        // The left side is the behaviour's own copy and the right side the answer from the scene
        // object; they must agree even for behaviours that are not listed.
        ASSERT_EQ(behaviour->IsGameObjectActive(), behaviour->IsActive());
        if (behaviour->IsAddedToManager() && behaviour->IsActive()) {
          // The scripts trace a letter for the list and the instance ID: a listed, active
          // behaviour with ID 42 is expected as "U42" and "L42".
          expected.push_back("U" + std::to_string(behaviour->GetInstanceID()));
          expected.push_back("L" + std::to_string(behaviour->GetInstanceID()));
        }
      }
      // The step itself may have run scripts; their traces must not be counted as update calls.
      Trace();
      GetBehaviourManager().Update();
      GetLateBehaviourManager().Update();
      std::istringstream trace(Trace());
      for (std::string entry; trace >> entry;) called.push_back(entry);
      // Sorting removes the order of the calls, which is not checked here. A missing call, an
      // extra one or a double one still makes the lists differ.
      std::sort(expected.begin(), expected.end());
      std::sort(called.begin(), called.end());
      ASSERT_EQ(called, expected);
    }
    // No scene object owns these, so destroying the objects would leave them alive and listed when
    // the next seed starts.
    for (MonoBehaviour* behaviour : detached) DestroyObjectImmediate(behaviour);
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(Korva::GameObject::kClassID, &ids, false);
    for (SInt32 id : ids)  // a parent takes its children along
      if (Object* gameObject = Object::LookupInstanceID(id)) DestroyObjectImmediate(gameObject);
  }
}

// The raising checks run inside a managed call, as scripts reach them.
TEST_F(MonoBehaviourTest, InvokeRaisesForBadRatesAndDelays) {
  MonoBehaviour* behaviour = AddScript("Invoked");
  MonoClass* trace = GetMonoManager()->FindClass("Trace", "KorvaBehaviourFixtures");
  // TryInvoke hands back the type and message of the raised exception as text, or an empty string
  // when the call is accepted.
  MonoMethod* tryInvoke = mono_class_get_method_from_name(trace, "TryInvoke", 3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The closing bracket without an opening one is part of the expected message.
  const std::string rateError =
      "KorvaException: Invoke repeat rate has to be larger than 0.00001F)";
  const struct {
    float delay, rate;
    std::string result;
  } cases[] = {
      {0.0f, 0.000005f, rateError},  // half the threshold
      {0.0f, -1.0f, rateError},
      {0.0f, nan, rateError},
      {nan, 0.0f, "KorvaException: Invoke delay has to be a number"},
      {1.0f, 0.0f, ""},
  };
  for (const auto& c : cases) {
    // Mono takes value arguments as pointers to the values, hence the writable copies of the const
    // case; the instance is an object and is passed directly.
    float delay = c.delay, rate = c.rate;
    void* arguments[] = {behaviour->GetInstance(), &delay, &rate};
    MonoObject* result = mono_runtime_invoke(tryInvoke, nullptr, arguments, nullptr);
    EXPECT_EQ(MonoStringToCpp(reinterpret_cast<MonoString*>(result)), c.result)
        << c.delay << " " << c.rate;
  }
  // Only the last case, delay 1 with rate 0, is accepted, so one call is pending. The four refused
  // ones must not have scheduled anything before raising.
  EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 1u);
}

}  // namespace
