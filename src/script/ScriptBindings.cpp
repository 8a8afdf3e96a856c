#include "script/ScriptBindings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>

#include "core/Log.h"
#include "settings/TagManager.h"

namespace {
KeepAcrossLevelLoadFunction* g_KeepAcrossLevelLoad = nullptr;

// Scripts read tags in per-object filters, and a fresh string for every read was most of what a
// read cost, with the collections all those strings brought on. A script cannot change a
// string, so one string per name answers every read on the main thread: each slot keeps the
// name it was made from (a renamed tag gets a new string) and its domain, and holds the string
// pinned so that its address stays valid.
struct TagNameString {
  MonoDomain* domain = nullptr;
  int tag = 0;
  std::string text;
  ScriptingGCHandle handle = 0;
  MonoString* string = nullptr;
};

constexpr int kTagNameStringSlots = 64;
TagNameString g_TagNameStrings[kTagNameStringSlots];

void ReleaseTagNameString(TagNameString& slot) {
  if (slot.handle != 0) mono_gchandle_free(slot.handle);
  slot = TagNameString{};
}

MonoString* SharedTagNameString(int tag, const std::string& name) {
  MonoDomain* domain = mono_domain_get();
  TagNameString& slot =
      g_TagNameStrings[static_cast<unsigned>(tag) % static_cast<unsigned>(kTagNameStringSlots)];
  if (slot.string != nullptr && slot.tag == tag && slot.domain == domain && slot.text == name)
    return slot.string;
  MonoString* made = MonoStringNewFromCpp(name);
  // A slot of another domain is left alone: its handle is that domain's to free.
  if (made == nullptr || (slot.domain != nullptr && slot.domain != domain)) return made;
  ReleaseTagNameString(slot);
  slot.domain = domain;
  slot.tag = tag;
  slot.text = name;
  slot.handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(made), /*pinned=*/1);
  slot.string = made;
  return made;
}
}  // namespace

void ReleaseSharedTagNames() {
  for (TagNameString& slot : g_TagNameStrings) ReleaseTagNameString(slot);
}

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
    return IsMainThread() ? SharedTagNameString(tag, *found) : MonoStringNewFromCpp(*found);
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
