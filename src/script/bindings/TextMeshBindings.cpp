// Internal calls of KorvaEngine.TextMesh.
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "textmesh/TextMesh.h"

// Lets scripts replace a text mesh's text, converting the managed string first.
void TextMesh_CUSTOM_set_text(MonoObject* self, MonoString* text) {
  GetThisOrRaise<TextMesh>(self).SetText(MonoStringToCpp(text));
}
