// An engine peer with the script host: the object model, the runtime with the engine assembly
// and the behaviour fixtures, one active game object carrying the NetworkEvents behaviour and
// the network manager, which sends its script messages to every active game object as the
// engine does. Takes the commands of the network peer program; what the behaviour heard after
// a frame prints as "script <what it traced>".
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdio>

#include "NetworkPeerLoop.h"
#include "ScriptEngineStartup.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "network/NetworkClasses.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/MonoScript.h"
#include "script/ScriptingUtilities.h"

int main() {
  MonoManager* mono = StartScriptEngineForTests(&RegisterNetworkClasses);
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->SetName("NetworkEvents");
  script->Init("NetworkEvents", "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  mono->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  Korva::GameObject* listener = NewObject<Korva::GameObject>();
  listener->Reset();
  listener->SetName("NetworkEvents");
  AddComponent(*listener, Transform::kClassID);
  listener->Activate();
  std::string error;
  if (AddComponent(*listener, MonoBehaviour::kClassID, script, &error) == nullptr) {
    std::printf("no behaviour: %s\n", error.c_str());
    return 1;
  }
  MonoMethod* take = mono_class_get_method_from_name(
      mono->FindClass("Trace", "KorvaBehaviourFixtures"), "Take", 0);

  NetworkManager* manager = NewObject<NetworkManager>();
  SetManagerInContext(kNetworkManagerSlot, manager);
  manager->SetBindAddress("127.0.0.1");
  manager->SetDebugLevel(-1);
  RunNetworkPeerCommands(manager, [&] {
    MonoObject* traced = mono_runtime_invoke(take, nullptr, nullptr, nullptr);
    const std::string text = MonoStringToCpp(reinterpret_cast<MonoString*>(traced));
    if (!text.empty()) std::printf("script %s\n", text.c_str());
    std::fflush(stdout);
  });
  manager->Disconnect(0);
  SetManagerInContext(kNetworkManagerSlot, nullptr);
  DestroyObjectNow(manager);
  std::printf("bye\n");
  std::fflush(stdout);
  return 0;
}
