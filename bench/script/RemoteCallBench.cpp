// Remote procedure arrival on the real script host: a call's arguments unpacked by the method's
// parameter list and the method invoked (InvokeRPC: the method looked up on the object's
// scripts, arguments boxed, mono_runtime_invoke), for (int), (int, string, NetworkMessageInfo)
// and (Vector3, Quaternion), against a bare mono_runtime_invoke of the same method with
// arguments prepared once.
#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <functional>
#include <string>

#include "ScriptEngineStartup.h"
#include "core/Log.h"
#include "graphics/Transform.h"
#include "netkit/BitStream.h"
#include "netkit/StringCompressor.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptNetworkViews.h"
#include "script/ScriptingUtilities.h"

namespace {

void Quiet(const char*, void*) {}

struct Target {
  Target() {
    // Static, so the engine starts only for the first Target of the process, while the script and
    // the object are made anew for each.
    static MonoManager* mono = nullptr;
    if (mono == nullptr) {
      SetConsoleObserver(&Quiet, nullptr);
      mono = StartScriptEngineForTests();
    }
    MonoScript* script = NewObject<MonoScript>();
    script->Reset();
    script->Init("NetworkCallTargets", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
    mono->AddScript(script);
    script->AwakeFromLoad(kAwakeFromLoad);
    object = NewObject<Korva::GameObject>();
    object->Reset();
    AddComponent(*object, Transform::kClassID);
    object->Activate();
    behaviour = static_cast<MonoBehaviour*>(AddComponent(*object, MonoBehaviour::kClassID, script));
    view = static_cast<NetworkView*>(AddComponent(*object, NetworkView::kClassID));
    // Fixed values. The same structure goes to InvokeRPC in one benchmark and straight into the
    // prepared arguments in the other.
    info.timestamp = 1.0;
    info.sender = 2;
  }
  // Destroys only the object. behaviour and view point to its components and must not be used
  // afterwards.
  ~Target() { DestroyObjectImmediate(object); }
  Korva::GameObject* object;
  MonoBehaviour* behaviour;
  NetworkView* view;
  NetworkMessageInfo info;
};

// name is both the method to call and the label of the result; write puts the arguments into the
// stream in the order of the method's parameters.
struct Call {
  const char* name;
  std::function<void(NetKit::BitStream&)> write;
};

// The order matters: state.range(0) indexes this table, and BM_RemoteCall_Invoke picks its
// arguments by the same numbers.
const Call kCalls[] = {
    {"One", [](NetKit::BitStream& s) { s.Write(int32_t(3)); }},
    {"Three",
     [](NetKit::BitStream& s) {
       s.Write(int32_t(3));
       // The third parameter, the message info, is not written to the stream; InvokeRPC gets it
       // separately.
       NetKit::StringCompressor::EncodeString("a short text", 4096, s);
     }},
    {"Pose",
     [](NetKit::BitStream& s) {
       // Seven floats: the position 1, 2, 3 and then the rotation 0, 0, 0, 1, the same values that
       // the invoke run prepares.
       for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) s.Write(f);
     }},
};

void BM_RemoteCall_Ours(benchmark::State& state) {
  Target target;
  const Call& call = kCalls[state.range(0)];
  NetKit::BitStream parameters;
  call.write(parameters);
  for (auto _ : state) {
    // Reading moves the offset forward, so without this rewind the second iteration would find no
    // arguments left.
    parameters.SetReadOffset(0);
    InvokeRPC(*target.object, call.name, parameters, target.info, *target.view);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(call.name);
}

void BM_RemoteCall_Invoke(benchmark::State& state) {
  Target target;
  const Call& call = kCalls[state.range(0)];
  MonoMethod* method = target.behaviour->FindMethod(call.name);
  MonoObject* instance = target.behaviour->GetInstance();
  int32_t n = 3;
  MonoString* text = MonoStringNew("a short text");
  Vector3f position(1, 2, 3);
  Quaternionf rotation(0, 0, 0, 1);
  // Mono takes values and structures by address, but a string as the object pointer itself, so
  // text stands without an ampersand.
  void* one[] = {&n};
  void* three[] = {&n, text, &target.info};
  void* pose[] = {&position, &rotation};
  // 0 selects One, 1 selects Three and any other index Pose, so a new entry in kCalls needs its
  // own case here.
  void** arguments = state.range(0) == 0 ? one : state.range(0) == 1 ? three : pose;
  for (auto _ : state) {
    MonoObject* thrown = nullptr;
    benchmark::DoNotOptimize(mono_runtime_invoke(method, instance, arguments, &thrown));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(call.name);
}

}  // namespace

// Both ends are included, so the indices 0, 1 and 2 cover the three entries of kCalls.
BENCHMARK(BM_RemoteCall_Ours)->Name("BM_RemoteCall/ours")->DenseRange(0, 2);
BENCHMARK(BM_RemoteCall_Invoke)->Name("BM_RemoteCall/invoke")->DenseRange(0, 2);

BENCHMARK_MAIN();
