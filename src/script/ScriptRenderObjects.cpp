/*
 * Connects script behaviours to the render manager: one service adds a behaviour's node to its
 * list, and one callback runs the script method during the walk.
 */
#include "script/ScriptRenderObjects.h"

#include "camera/RenderManager.h"
#include "script/MonoBehaviour.h"

void InstallScriptRenderObjects() {
  // Starts from the installed services, so the other entries survive.
  ScriptBehaviourServices services = GetScriptBehaviourServices();
  services.addRenderObject = [](ListNode<Behaviour>& node) {
    GetRenderManager().AddOnRenderObject(node);
  };
  SetScriptBehaviourServices(services);
  // Only script behaviours link themselves into the list.
  RenderManager::SetOnRenderObjectFunc([](Behaviour& behaviour) {
    if (behaviour.GetClassIDVirtual() == MonoBehaviour::kClassID)
      static_cast<MonoBehaviour&>(behaviour).RenderObject();
  });
}
