// What an answer of the social service costs on its way to a script, per answer, with the
// managed callback (an empty one) included in both:
// - BM_GameCenterAnswer/attach: the service's thread attaches itself to the runtime, calls the
//   managed method and detaches again, as answers made "at once" from the service's thread
//   would (reference);
// - BM_GameCenterAnswer/queued: the service's thread queues the answer and the main thread's
//   frame step delivers it, as the bridge does (ours).
#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <thread>

#include "ScriptEngineStartup.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "script/social/GameCenterBridge.h"

namespace {

constexpr int kAnswers = 256;

void BM_GameCenterAnswerAttach(benchmark::State& state) {
  MonoManager* manager = StartScriptEngineForTests();
  MonoClass* platform = manager->GetCommonClasses().gameCenterPlatform;
  MonoDomain* domain = mono_domain_get();
  for (auto _ : state) {
    std::thread service([&] {
      for (int i = 0; i < kAnswers; ++i) {
        if (AttachCurrentThreadToMono(domain) == nullptr) continue;
        int value = 1;
        void* arguments[] = {&value};
        CallStaticMethodInClass(platform, "ProgressCallbackWrapper", arguments, nullptr);
        DetachCurrentThreadFromMono();
      }
    });
    service.join();
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}

void BM_GameCenterAnswerQueued(benchmark::State& state) {
  StartScriptEngineForTests();
  for (auto _ : state) {
    std::thread service([] {
      for (int i = 0; i < kAnswers; ++i) QueueGameCenterCallback("ProgressCallbackWrapper", 1);
    });
    service.join();
    for (int i = 0; i < kAnswers; ++i) DeliverQueuedGameCenterCallback();
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}

}  // namespace

BENCHMARK(BM_GameCenterAnswerAttach)->Name("BM_GameCenterAnswer/reference")->UseRealTime();
BENCHMARK(BM_GameCenterAnswerQueued)->Name("BM_GameCenterAnswer/ours")->UseRealTime();
