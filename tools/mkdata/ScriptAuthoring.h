// Script components for korva-mkdata: starts the script runtime on the assemblies a description
// lists and gives a behaviour's stored fields the values of "name=value" texts, each parsed as the
// kind the script host's field serializer stores for that field (ScriptFieldPlan.h). The values
// then reach the file through the real write pass, byte for byte what the player reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "script/MonoTypes.h"

class MonoBehaviour;
class MonoManager;
class Object;

// Starts the runtime when it is not running and loads the manager's assemblies from its base
// folder ("Managed/<name>"). False, with the reason, when the engine assembly or one of the
// listed assemblies does not load.
bool StartScriptAssemblies(MonoManager& manager, std::string* error);

// The class of "Namespace.Class" (or "Class") in the manager's script assemblies (index 2 on),
// and the assembly name it is found under; null when none holds it.
MonoClass* FindScriptClass(const MonoManager& manager, const std::string& fullName,
                           std::string* assemblyName);

// Finds the object a reference field of the managed class names ("" never reaches it); null,
// with the reason, when nothing of that name fits.
typedef std::function<Object*(const std::string& name, MonoClass* fieldClass, std::string* why)>
    ScriptReferenceResolver;

// One "name=value" text: a stored field of the behaviour's class (base classes included). Values:
//   int, byte     123, -4, or the name of an enum constant
//   float, double 1.5
//   bool          true, false
//   string        text or "quoted text"
//   Vector2/3/4, Quaternion, Rect, Color   comma-separated numbers (2, 3 or 4 of them)
//   Color32       four integers 0..255; LayerMask an integer; Bounds centre and extents (6)
//   reference     the name of a scene object, component or asset (see the resolver); "null"
//   array, List   [element;element;...] of the element kind; [] for none
// An element of an array of stored nested objects is named by index, "states[1].name=Walk"; the
// array grows to hold it, new elements made through their parameterless constructor.
// A field of a stored nested object is named by its path, "anchors.horizontal=RightEdge"; the
// nested object is made through its parameterless constructor when the field holds none.
bool SetScriptField(MonoBehaviour& behaviour, const std::string& assignment,
                    const ScriptReferenceResolver& resolve, std::string* error);
