#include "script/ScriptBindings.h"

#include <cstdio>
#include <string>

#include "settings/TagManager.h"

namespace {
KeepAcrossLevelLoadFunction* g_KeepAcrossLevelLoad = nullptr;
}  // namespace

Korva::GameObject& GetGameObjectOrRaise(Korva::Component& component) {
  Korva::GameObject* gameObject = component.GetGameObjectPtr();
  if (gameObject == nullptr)
    RaiseKorvaException("The component is not attached to any game object!");
  return *gameObject;
}

MonoString* GetTagNameOrRaise(int tag) {
  // The usual short name is made straight from the table's text; a name past the buffer below
  // keeps the form that cuts it there.
  const std::string* found = FindTagName(static_cast<UInt32>(tag));
  if (found != nullptr && !found->empty() && found->size() < 256)
    return MonoStringNewFromCpp(*found);
  char name[256];
  bool named = false;
  {
    const std::string text = TagToString(static_cast<UInt32>(tag));
    named = !text.empty();
    std::snprintf(name, sizeof name, "%s", text.c_str());
  }
  if (!named) RaiseKorvaException("GameObject has undefined tag!");
  return MonoStringNew(name);
}

void SetKeepAcrossLevelLoadFunction(KeepAcrossLevelLoadFunction* function) {
  g_KeepAcrossLevelLoad = function;
}

void KeepAcrossLevelLoad(Object* object) {
  if (object != nullptr && g_KeepAcrossLevelLoad != nullptr) g_KeepAcrossLevelLoad(object);
}
