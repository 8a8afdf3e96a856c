// The per-frame cost of script behaviours and internal calls on the real object model:
// - BM_BehaviourUpdate: one update-list run over N behaviours with an empty Update, through the
//   method cache's direct entries (ours), through mono_runtime_invoke on the same methods
//   (invoke), and a C++ virtual call per native object (reference). Counters give ns per call.
// - BM_TransformPosition: 1e6 reads of Transform.position from a managed loop, with the
//   wrapper's cached native pointer (ours) and through the instance-id lookup (idpath), against
//   an internal call that resolves nothing (reference).

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "assets/AssetClasses.h"
#include "core/Log.h"
#include "gamecode/BehaviourManager.h"
#include "gamecode/CallDelayed.h"
#include "gamecode/GameCodeClasses.h"
#include "graphics/Transform.h"
#include "input/InputManager.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

MonoManager* g_Manager = nullptr;
constexpr int kIcallCount = 1000000;

void Quiet(const char*, void*) {}

void ReplaceClasses() {
  RegisterGraphicsClasses();
  RegisterGameCodeClasses();
  RegisterInputClasses();
  RegisterAssetClasses();
  RegisterScriptClasses();
}

int PlainCallback(MonoObject* target) { return target != nullptr ? 1 : 0; }

void Start() {
  if (g_Manager != nullptr) return;
  SetConsoleObserver(&Quiet, nullptr);
  StartObjectModelForTests(&ReplaceClasses);
  InitializeGameObjectUtility();
  std::string folder = std::filesystem::temp_directory_path().string() + "/korva-bench-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  std::filesystem::create_directory_symlink(KORVA_BINARY_DIR "/managed", folder + "/Managed");
  const std::string managed = folder + "/Managed";
  if (!InitializeMono({managed}, managed)) std::abort();
  mono_add_internal_call("KorvaBehaviourFixtures.Loops::Plain",
                         reinterpret_cast<const void*>(&PlainCallback));
  g_Manager = NewObject<MonoManager>();
  g_Manager->SetBaseFolder(folder);
  SetMonoManager(g_Manager);
  g_Manager->SetAssemblyNames(
      {"KorvaEngine.dll", "Assembly-CSharp-firstpass.dll", "KorvaBehaviourFixtures.dll"});
  g_Manager->AwakeFromLoad();
  SetManagerInContext(kDelayedCallManagerSlot, NewObject<DelayedCallManager>());
}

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
    GetBehaviourManager().Update();  // Start, and the pending list joins
  }
  ~Scene() {
    for (Korva::GameObject* gameObject : objects) DestroyObjectImmediate(gameObject);
    GetDelayedCallManager().ClearAll();
  }
};

void BM_BehaviourUpdate_Ours(benchmark::State& state) {
  Start();
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) GetBehaviourManager().Update();
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BehaviourUpdate_Invoke(benchmark::State& state) {
  Start();
  Scene scene(static_cast<int>(state.range(0)));
  MonoMethod* update = EmptyUpdateScript()->GetMethodCache()[kUpdate];
  for (auto _ : state) {
    for (MonoBehaviour* behaviour : scene.behaviours) {
      MonoObject* exception = nullptr;
      mono_runtime_invoke(update, behaviour->GetInstance(), nullptr, &exception);
    }
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class NativeBehaviour {
 public:
  virtual ~NativeBehaviour() = default;
  __attribute__((noinline)) virtual void Update() { benchmark::ClobberMemory(); }
};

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

MonoMethod* LoopMethod(const char* name) {
  return mono_class_get_method_from_name(g_Manager->FindClass("Loops", "KorvaBehaviourFixtures"),
                                         name, 2);
}

void RunLoop(benchmark::State& state, MonoMethod* method, MonoObject* target) {
  int count = kIcallCount;
  for (auto _ : state) {
    void* arguments[] = {target, &count};
    benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, nullptr));
  }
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
  Object* native = scene.objects[0]->QueryComponent(Transform::kClassID);
  MonoObject* transform = GetMonoWrapper(native);
  // Without the cached pointer every resolution looks the instance id up.
  SetWrapperNativeObject(transform, nullptr);
  RunLoop(state, LoopMethod("ReadPositions"), transform);
  SetWrapperNativeObject(transform, native);
}

void BM_TransformPosition_Reference(benchmark::State& state) {
  Start();
  Scene scene(1);
  MonoObject* transform = GetMonoWrapper(scene.objects[0]->QueryComponent(Transform::kClassID));
  RunLoop(state, LoopMethod("PlainCalls"), transform);
}

}  // namespace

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
BENCHMARK(BM_BehaviourUpdate_Reference)
    ->Name("BM_BehaviourUpdate/reference")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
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
