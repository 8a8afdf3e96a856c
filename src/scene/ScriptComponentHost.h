// What adding, removing and finding components needs of the script runtime: the facts of
// script assets (MonoScript), of script behaviours (MonoBehaviour, class 114) and of managed
// classes. The script host installs itself; without one no script can be found, so script
// components can be neither added nor matched.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/GameObject.h"

// A managed class of the script runtime; null for none.
typedef const void* ScriptClassHandle;

// MonoScript script kinds the add-component rules tell apart.
enum ScriptKind {
  kScriptKindNotCompiled = -1,
  kScriptKindMonoBehaviour = 0,
  kScriptKindClassNameMismatch = 4,  // the class name differs from the file name
  kScriptKindAbstractOrInterface = 5,
};

// The type attribute flag of an interface.
constexpr unsigned kScriptClassInterfaceFlag = 0x20;

class ScriptComponentHost {
 public:
  virtual ~ScriptComponentHost() = default;

  // Script assets. The script's name is its Object::GetName.
  virtual int GetScriptKind(Object& script) = 0;
  virtual bool IsEditorScript(Object& script) = 0;
  virtual ScriptClassHandle GetScriptClass(Object& script) = 0;  // null when it has none
  virtual Object* FindScriptForClass(ScriptClassHandle scriptClass) = 0;
  virtual Object* FindScriptByClassName(const std::string& className) = 0;

  // Managed classes.
  virtual std::string GetClassNamespace(ScriptClassHandle scriptClass) = 0;  // "" for none
  virtual std::string GetClassName(ScriptClassHandle scriptClass) = 0;
  virtual unsigned GetClassTypeAttributes(ScriptClassHandle scriptClass) = 0;
  // A generic type definition or an instance of one.
  virtual bool IsGenericClass(ScriptClassHandle scriptClass) = 0;
  // True when scriptClass is baseClass or derives from it.
  virtual bool IsSubclassOf(ScriptClassHandle scriptClass, ScriptClassHandle baseClass) = 0;
  // The component types the class requires through its attributes, in order; entries may be
  // null.
  virtual std::vector<ScriptClassHandle> GetRequiredComponentTypes(
      ScriptClassHandle scriptClass) = 0;
  // The managed class registered for an engine class id; null when none is.
  virtual ScriptClassHandle GetManagedClassForClassID(int classID) = 0;

  // Script behaviours (components of class 114).
  virtual Object* GetBehaviourScript(Korva::Component& behaviour) = 0;
  virtual void SetBehaviourScript(Korva::Component& behaviour, Object* script) = 0;  // null: none
  // The class of the behaviour's managed instance; null without an instance.
  virtual ScriptClassHandle GetBehaviourInstanceClass(Korva::Component& behaviour) = 0;
  // Set while the behaviour's destroy-time callbacks run and after.
  virtual bool IsBehaviourBeingDestroyed(Korva::Component& behaviour) = 0;
};

void SetScriptComponentHost(ScriptComponentHost* host);  // null removes it
ScriptComponentHost* GetScriptComponentHost();

// "Namespace.Class", or the class name alone without a namespace; empty for null.
std::string GetScriptClassFullName(ScriptClassHandle scriptClass);
