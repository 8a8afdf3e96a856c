#include "script/ScriptBindings.h"

Korva::GameObject& GetGameObjectOrRaise(Korva::Component& component) {
  Korva::GameObject* gameObject = component.GetGameObjectPtr();
  if (gameObject == nullptr)
    RaiseKorvaException("The component is not attached to any game object!");
  return *gameObject;
}
