// The per-frame cost of script behaviours and internal calls on the real object model:
// - BM_BehaviourUpdate: one update-list run over N behaviours with an empty Update, through the
//   method cache's direct entries (ours), through mono_runtime_invoke on the same methods
//   (invoke), the direct entries alone from a packed array (entryfloor), and a C++ virtual call
//   per native object (reference). Counters give ns per call.
// - BM_TransformPosition: 1e6 reads of Transform.position from a managed loop, with the
//   wrapper's cached native pointer (ours) and through the instance-id lookup (idpath), against
//   an internal call that resolves nothing (reference).

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ScriptEngineStartup.h"
#include "core/Log.h"
#include "gamecode/BehaviourManager.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "scene/GameObjectUtility.h"
#include "script/Coroutine.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptingUtilities.h"
#include "script/SendMessageQueue.h"

namespace {

// Null until Start has run. EmptyUpdateScript, SpinnerScript and LoopMethod dereference it
// unchecked, so a benchmark must call Start before it uses them.
MonoManager* g_Manager = nullptr;
// Both the count handed to the managed loop and the factor that turns its time into a cost per
// call, so the two cannot drift apart.
constexpr int kIcallCount = 1000000;

void Quiet(const char*, void*) {}

// The native side of the managed Loops::Plain. It only compares the pointer with null, so a loop
// over it measures little beyond the call from managed to native code.
int PlainCallback(MonoObject* target) { return target != nullptr ? 1 : 0; }

// The library may enter a benchmark function several times while it settles on an iteration count,
// so later calls return at once. The observer is set before the engine starts, so that it also
// covers startup messages. The internal call is registered here, before a managed loop can call
// it.
void Start() {
  if (g_Manager != nullptr) return;
  SetConsoleObserver(&Quiet, nullptr);
  g_Manager = StartScriptEngineForTests();
  mono_add_internal_call("KorvaBehaviourFixtures.Loops::Plain",
                         reinterpret_cast<const void*>(&PlainCallback));
}

// Creates and registers the script on the first call and returns the same one afterwards. Scenes
// therefore share one method cache, and the entry that the invoke and entryfloor runs read from it
// fits every behaviour they call.
MonoScript* EmptyUpdateScript() {
  static MonoScript* script = nullptr;
  if (script != nullptr) return script;
  script = NewObject<MonoScript>();
  script->Reset();
  script->Init("EmptyUpdate", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  g_Manager->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  return script;
}

// N scene objects, each with a Transform and an EmptyUpdate behaviour that has had its Start.
struct Scene {
  // Parallel to behaviours: index i in both belongs to the same object. Hierarchy relies on the
  // creation order when it computes parents.
  std::vector<Korva::GameObject*> objects;
  std::vector<MonoBehaviour*> behaviours;
  explicit Scene(int count) {
    for (int i = 0; i < count; ++i) {
      Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
      gameObject->Reset();
      AddComponent(*gameObject, Transform::kClassID);
      gameObject->Activate();
      std::string error;
      behaviours.push_back(static_cast<MonoBehaviour*>(
          AddComponent(*gameObject, MonoBehaviour::kClassID, EmptyUpdateScript(), &error)));
      objects.push_back(gameObject);
    }
    // Done here so that the first timed update doesn't carry this one-time work.
    GetBehaviourManager().Update();  // Start, and the pending list joins
  }
  // Clears the delayed calls after the objects are gone, so that none is left over for the next
  // benchmark in the same process.
  ~Scene() {
    for (Korva::GameObject* gameObject : objects) DestroyObjectImmediate(gameObject);
    GetDelayedCallManager().ClearAll();
  }
};

void BM_BehaviourUpdate_Ours(benchmark::State& state) {
  Start();
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) GetBehaviourManager().Update();
  // kIsRate divides the number of calls by the elapsed time, and kInvert turns that into seconds
  // per call. For example, 1,000 iterations over 100 behaviours are 100,000 calls; if they take 1
  // ms, the counter is 1e-8 s, shown as 10n.
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BehaviourUpdate_Invoke(benchmark::State& state) {
  Start();
  Scene scene(static_cast<int>(state.range(0)));
  // Read once before timing. All behaviours of the scene run the same script, so one method serves
  // every instance.
  MonoMethod* update = EmptyUpdateScript()->GetMethodCache()[kUpdate];
  for (auto _ : state) {
    for (MonoBehaviour* behaviour : scene.behaviours) {
      // With a slot given, Mono hands a managed exception back through it instead of letting it
      // pass out of the call. The slot starts as null for each call.
      MonoObject* exception = nullptr;
      mono_runtime_invoke(update, behaviour->GetInstance(), nullptr, &exception);
    }
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor of any native update list: the same direct entry called on each instance of the
// same scene from a packed array, with no list, no check and no engine object touched.
void BM_BehaviourUpdate_EntryFloor(benchmark::State& state) {
  Start();
  Scene scene(static_cast<int>(state.range(0)));
  // The shape of a direct entry for a method without parameters: the instance, then a slot for an
  // exception. The cast below is unchecked, so this type must match the method's signature.
  typedef void (*Entry)(MonoObject*, MonoException**);
  Entry update =
      reinterpret_cast<Entry>(GetFastCallEntry(EmptyUpdateScript()->GetMethodCache()[kUpdate]));
  // Filled before timing, so that the loop reads neither the behaviours nor their objects. The
  // vector itself keeps no instance alive; scene is declared earlier and so outlives it.
  std::vector<MonoObject*> instances;
  for (MonoBehaviour* behaviour : scene.behaviours) instances.push_back(behaviour->GetInstance());
  for (auto _ : state) {
    for (MonoObject* instance : instances) {
      MonoException* exception = nullptr;
      update(instance, &exception);
      benchmark::DoNotOptimize(exception);
    }
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class NativeBehaviour {
 public:
  virtual ~NativeBehaviour() = default;
  // noinline and the memory barrier keep the call real: without them the compiler could see an
  // empty body and remove the work being measured.
  __attribute__((noinline)) virtual void Update() { benchmark::ClobberMemory(); }
};

// Needs no Start, since nothing here touches the engine. Each object is allocated separately, so
// the loop follows one pointer per object before the virtual call.
void BM_BehaviourUpdate_Reference(benchmark::State& state) {
  std::vector<std::unique_ptr<NativeBehaviour>> behaviours;
  for (int i = 0; i < state.range(0); ++i)
    behaviours.push_back(std::make_unique<NativeBehaviour>());
  for (auto _ : state) {
    for (auto& behaviour : behaviours) behaviour->Update();
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The 2 is the parameter count: the loops take the target and the number of calls. Mono returns
// null when no method has this name and count, and RunLoop passes the result on unchecked, so the
// name must match the fixture class.
MonoMethod* LoopMethod(const char* name) {
  return mono_class_get_method_from_name(g_Manager->FindClass("Loops", "KorvaBehaviourFixtures"),
                                         name, 2);
}

// Runs a static managed loop, hence the null instance. One iteration is a single invoke that makes
// kIcallCount internal calls, so the cost of the invoke itself is spread over a million calls and
// hardly shows.
void RunLoop(benchmark::State& state, MonoMethod* method, MonoObject* target) {
  int count = kIcallCount;
  for (auto _ : state) {
    // Mono takes a reference argument as the object pointer itself and a value argument by
    // address, so target goes in directly and count as a pointer.
    void* arguments[] = {target, &count};
    benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, nullptr));
  }
  // An iteration of 20 ms, for example, gives 20 ms / 1,000,000 = 20 ns per call.
  state.counters["ns_per_icall"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kIcallCount,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TransformPosition_Ours(benchmark::State& state) {
  Start();
  Scene scene(1);
  MonoObject* transform = GetMonoWrapper(scene.objects[0]->QueryComponent(Transform::kClassID));
  RunLoop(state, LoopMethod("ReadPositions"), transform);
}

void BM_TransformPosition_IDPath(benchmark::State& state) {
  Start();
  Scene scene(1);
  // Kept so that the wrapper's pointer can be put back after the timed loop.
  Object* native = scene.objects[0]->QueryComponent(Transform::kClassID);
  MonoObject* transform = GetMonoWrapper(native);
  // Without the cached pointer every resolution looks the instance id up.
  SetWrapperNativeObject(transform, nullptr);
  RunLoop(state, LoopMethod("ReadPositions"), transform);
  // Restored before the destructor of scene destroys the transform, so that teardown finds the
  // wrapper as it was before the benchmark.
  SetWrapperNativeObject(transform, native);
}

// Uses the same target and call count as the other two runs but a different managed loop, so the
// difference in time is what resolving the wrapper and reading the position cost.
void BM_TransformPosition_Reference(benchmark::State& state) {
  Start();
  Scene scene(1);
  MonoObject* transform = GetMonoWrapper(scene.objects[0]->QueryComponent(Transform::kClassID));
  RunLoop(state, LoopMethod("PlainCalls"), transform);
}

// A tree of 1 + 10 + 100 + 900 = 1,011 scene objects, each with an EmptyUpdate behaviour.
struct Hierarchy {
  // Initialized before the constructor body runs, so all objects exist, and their behaviours have
  // had their Start, before they get parents.
  Scene scene{1011};
  Hierarchy() {
    auto transformOf = [](Korva::GameObject* gameObject) {
      return static_cast<Transform*>(gameObject->QueryComponentExact(Transform::kClassID));
    };
    for (int i = 1; i < 1011; ++i) {
      // Objects 1 to 10 go under the root. Objects 11 to 110 go ten each under 1 to 10: 11 and 20
      // give parent 1, 21 gives 2, 110 gives 10. Objects 111 to 1010 go nine each under 11 to 110:
      // 111 and 119 give parent 11, 120 gives 12, 1010 gives 110. A parent's index is lower than
      // its child's, and the numbers must add up to the 1011 used above and in the counters.
      const int parent = i <= 10 ? 0 : i <= 110 ? 1 + (i - 11) / 10 : 11 + (i - 111) / 9;
      transformOf(scene.objects[i])->SetParent(transformOf(scene.objects[parent]));
    }
  }
};

// Calls the method on the object itself and then recurses into its children in order. The
// behaviour is used without a null check, so every object of the tree needs one, as Scene
// provides.
void WalkWithCachedMethod(Korva::GameObject& gameObject, MonoMethod* method) {
  MonoBehaviour* behaviour =
      static_cast<MonoBehaviour*>(gameObject.QueryComponent(MonoBehaviour::kClassID));
  MonoObject* exception = nullptr;
  mono_runtime_invoke(method, behaviour->GetInstance(), nullptr, &exception);
  Transform* transform =
      static_cast<Transform*>(gameObject.QueryComponentExact(Transform::kClassID));
  for (int i = 0; i < transform->GetChildrenCount(); ++i)
    WalkWithCachedMethod(*transform->GetChild(i).GetGameObjectPtr(), method);
}

void BM_BroadcastMessage_Ours(benchmark::State& state) {
  Start();
  Hierarchy tree;
  // The method is given by name, so the time includes finding it on the objects, which the
  // reference run leaves out.
  for (auto _ : state) BroadcastMessage(*tree.scene.objects[0], "Update", nullptr);
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1011,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same walk and calls with the method known beforehand: no lookup by name.
void BM_BroadcastMessage_Reference(benchmark::State& state) {
  Start();
  Hierarchy tree;
  MonoMethod* update = EmptyUpdateScript()->GetMethodCache()[kUpdate];
  for (auto _ : state) WalkWithCachedMethod(*tree.scene.objects[0], update);
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1011,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000 calls per frame queued by 4 producer threads, then one delivery.
void BM_SendMessageQueue_Ours(benchmark::State& state) {
  Start();
  Scene scene(1);
  // Must be the same text that the producers pass, since they address the object by name and not
  // by pointer.
  scene.objects[0]->SetName("target");
  for (auto _ : state) {
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
      producers.emplace_back([] {
        for (int i = 0; i < 250; ++i) SendMessageFromNative("target", "Update", "");
      });
    }
    // All producers are joined before delivery, so the whole batch of 4 * 250 = 1,000 calls is
    // queued by the time this thread delivers it. Starting and joining the threads is part of the
    // measured time.
    for (std::thread& producer : producers) producer.join();
    DeliverQueuedSendMessages();
  }
  state.counters["ns_per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same 1,000 deliveries made directly on the main thread, with the same threads started.
void BM_SendMessageQueue_Reference(benchmark::State& state) {
  Start();
  Scene scene(1);
  scene.objects[0]->SetName("target");
  for (auto _ : state) {
    std::vector<std::thread> producers;
    // Empty threads, so that both runs pay for starting and joining four of them and the
    // difference comes from the queue and its delivery.
    for (int t = 0; t < 4; ++t) producers.emplace_back([] {});
    for (std::thread& producer : producers) producer.join();
    for (int i = 0; i < 1000; ++i) {
      // Looked up again for each message and not moved out of the loop, so that every delivery
      // pays for finding its target by name.
      Transform* transform = FindTransformByPath("target");
      // A managed string is an object too, so the cast only changes the pointer's type. A new
      // string is made for each message.
      SendMessageToScripts(*transform->GetGameObjectPtr(), "Update",
                           reinterpret_cast<MonoObject*>(MonoStringNew("")));
    }
  }
  state.counters["ns_per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 10,000 roots, each with a child "b" with a child "c"; the path names the last root.
struct Paths {
  // Holds the children as well as the roots: 30,000 entries in creation order, so root i is at 3 *
  // i, followed by its b and c.
  std::vector<Korva::GameObject*> objects;
  // Holds the roots only, and only the reference run reads it.
  std::unordered_map<std::string, Korva::GameObject*> index;
  Paths() {
    for (int i = 0; i < 10000; ++i) {
      Korva::GameObject* root = Add("root" + std::to_string(i), nullptr);
      // The inner call runs first and returns the new b, which becomes the parent of c.
      Add("c", Add("b", root));
      index.emplace("root" + std::to_string(i), root);
    }
  }
  ~Paths() {
    for (Korva::GameObject* gameObject : objects) DestroyObjectNow(gameObject);
  }
  // Creates one named object and records it for the destructor. A null parent makes it a root. The
  // parent is set before the object is activated.
  Korva::GameObject* Add(const std::string& name, Korva::GameObject* parent) {
    Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    Korva::Component* transform = AddComponent(*gameObject, Transform::kClassID);
    if (parent != nullptr)
      static_cast<Transform*>(transform)->SetParent(
          static_cast<Transform*>(parent->QueryComponentExact(Transform::kClassID)));
    gameObject->Activate();
    objects.push_back(gameObject);
    return gameObject;
  }
};

void BM_FindByPath_Ours(benchmark::State& state) {
  Start();
  Paths paths;
  for (auto _ : state) benchmark::DoNotOptimize(FindTransformByPath("root9999/b/c"));
}

// A name index of the roots, then the same two child steps.
void BM_FindByPath_Reference(benchmark::State& state) {
  Start();
  Paths paths;
  for (auto _ : state) {
    // Used without a check for a missing key: the constructor enters root0 to root9999, so this
    // name is present.
    Korva::GameObject* root = paths.index.find("root9999")->second;
    Transform* transform = static_cast<Transform*>(root->QueryComponentExact(Transform::kClassID));
    // The root is already known, so the path is resolved inside this one object and no other root
    // is searched.
    benchmark::DoNotOptimize(FindTransformInRootGameObject("root9999/b/c", *root, false));
    benchmark::DoNotOptimize(transform);
  }
}

// Works like EmptyUpdateScript: one registered script per process, returned again on later calls,
// and Start must have run.
MonoScript* SpinnerScript() {
  static MonoScript* script = nullptr;
  if (script != nullptr) return script;
  script = NewObject<MonoScript>();
  script->Reset();
  script->Init("Spinner", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  g_Manager->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  return script;
}

// 10,000 coroutines yielding null, on 100 behaviours; one frame's regular pass steps them all
// (MoveNext and Current through direct entries, a delayed-call insert and removal each).
void BM_CoroutineStep_Ours(benchmark::State& state) {
  Start();
  TimeManager* time = NewObject<TimeManager>();
  // Installed before any coroutine starts and taken out again at the end of the function.
  SetManagerInContext(kTimeManagerSlot, time);
  std::vector<Korva::GameObject*> objects;
  for (int b = 0; b < 100; ++b) {
    Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
    gameObject->Reset();
    AddComponent(*gameObject, Transform::kClassID);
    gameObject->Activate();
    std::string error;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        AddComponent(*gameObject, MonoBehaviour::kClassID, SpinnerScript(), &error));
    // Only the method is looked up here. Each invoke below returns an enumerator of its own, so
    // the 100 coroutines of a behaviour don't share state.
    MonoMethod* spin = SpinnerScript()->FindMethod("Spin");
    for (int c = 0; c < 100; ++c) {
      MonoObject* enumerator =
          mono_runtime_invoke(spin, behaviour->GetInstance(), nullptr, nullptr);
      behaviour->StartCoroutineManaged(enumerator, spin);
    }
    objects.push_back(gameObject);
  }
  // A simulated clock that moves 0.02 s per iteration, whatever the real time: the first frame is
  // at 0.02 and the fiftieth at 1.0. Frames therefore advance alike on fast and slow machines.
  double now = 0.0;
  for (auto _ : state) {
    now += 0.02;
    // The clock moves before the delayed calls run, so each pass belongs to a new frame.
    time->AdvanceTo(now);
    time->Update();
    GetDelayedCallManager().Update(DelayedCallManager::AfterUpdate);
  }
  // 100 behaviours with 100 coroutines each make 10,000 steps per iteration.
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The teardown order matters: the objects go first, then any delayed calls still pending, and
  // the slot is emptied before the time manager is destroyed, so that it never points to a
  // destroyed object.
  for (Korva::GameObject* gameObject : objects) DestroyObjectImmediate(gameObject);
  GetDelayedCallManager().ClearAll();
  SetManagerInContext(kTimeManagerSlot, nullptr);
  DestroyObjectNow(time);
}

// The enumerator steps alone: 10,000 MoveNext and Current calls through the same direct entries.
void BM_CoroutineStep_Reference(benchmark::State& state) {
  Start();
  MonoClass* spinner = g_Manager->FindClass("Spinner", "KorvaBehaviourFixtures");
  // Invoked below with a null instance, so it must be a static method; the 0 says that it takes no
  // parameters.
  MonoMethod* spinAlone = mono_class_get_method_from_name(spinner, "SpinAlone", 0);
  std::vector<uint32_t> handles;
  std::vector<MonoObject*> enumerators;
  for (int i = 0; i < 10000; ++i) {
    MonoObject* enumerator = mono_runtime_invoke(spinAlone, nullptr, nullptr, nullptr);
    // The 1 asks for a pinned handle. The collector doesn't look into the vector, so the handle is
    // what keeps the enumerator alive and at the address stored in enumerators.
    handles.push_back(mono_gchandle_new(enumerator, 1));
    enumerators.push_back(enumerator);
  }
  // Both shapes must match the managed signatures, because the casts below are unchecked: MoveNext
  // returns a boolean and Current an object.
  typedef MonoBoolean (*MoveNext)(MonoObject*, MonoException**);
  typedef MonoObject* (*Current)(MonoObject*, MonoException**);
  // Resolves the method to the implementation in the enumerator's own class. Asking the first one
  // is enough, since all 10,000 come from the same method and share a class.
  MonoMethod* moveNextMethod =
      mono_object_get_virtual_method(enumerators[0], FindEnumeratorMoveNext(enumerators[0]));
  MonoMethod* currentMethod =
      mono_object_get_virtual_method(enumerators[0], FindEnumeratorCurrent(enumerators[0]));
  MoveNext moveNext = reinterpret_cast<MoveNext>(GetFastCallEntry(moveNextMethod));
  Current current = reinterpret_cast<Current>(GetFastCallEntry(currentMethod));
  for (auto _ : state) {
    for (MonoObject* enumerator : enumerators) {
      MonoException* exception = nullptr;
      benchmark::DoNotOptimize(moveNext(enumerator, &exception));
      benchmark::DoNotOptimize(current(enumerator, &exception));
    }
  }
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Released only after the timed loop, which uses the bare pointers.
  for (uint32_t handle : handles) mono_gchandle_free(handle);
}

}  // namespace

BENCHMARK(BM_CoroutineStep_Ours)->Name("BM_CoroutineStep/ours");
BENCHMARK(BM_CoroutineStep_Reference)->Name("BM_CoroutineStep/reference");
BENCHMARK(BM_BroadcastMessage_Ours)->Name("BM_BroadcastMessage/ours");
BENCHMARK(BM_BroadcastMessage_Reference)->Name("BM_BroadcastMessage/reference");
// Much of the work happens on the producer threads. By default the library would go by the CPU
// time of the main thread, which leaves that work out, so both queue runs use wall time.
BENCHMARK(BM_SendMessageQueue_Ours)->Name("BM_SendMessageQueue/ours")->UseRealTime();
BENCHMARK(BM_SendMessageQueue_Reference)->Name("BM_SendMessageQueue/reference")->UseRealTime();
BENCHMARK(BM_FindByPath_Ours)->Name("BM_FindByPath/ours");
BENCHMARK(BM_FindByPath_Reference)->Name("BM_FindByPath/reference");
// The argument is the number of behaviours, read as state.range(0). The four variants use the same
// three sizes, so that their results can be compared row by row.
BENCHMARK(BM_BehaviourUpdate_Ours)
    ->Name("BM_BehaviourUpdate/ours")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK(BM_BehaviourUpdate_Invoke)
    ->Name("BM_BehaviourUpdate/invoke")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK(BM_BehaviourUpdate_EntryFloor)
    ->Name("BM_BehaviourUpdate/entryfloor")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK(BM_BehaviourUpdate_Reference)
    ->Name("BM_BehaviourUpdate/reference")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
// One iteration makes a million calls, so its time reads best in milliseconds. The ns_per_icall
// counter is not affected by this unit.
BENCHMARK(BM_TransformPosition_Ours)
    ->Name("BM_TransformPosition/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPosition_IDPath)
    ->Name("BM_TransformPosition/idpath")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPosition_Reference)
    ->Name("BM_TransformPosition/reference")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
