// MonoScript (class 115): the asset that names one managed script class by assembly, namespace
// and class name. Once loaded it finds the class, classifies it, collects its instance methods
// by name and builds the method cache that every behaviour of the script shares, so that no
// callback is looked up by name while a frame runs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/TextAsset.h"
#include "script/MonoTypes.h"

// Script types of a MonoScript.
enum MonoScriptType {
  kScriptTypeNotInitialized = -1,
  kScriptTypeMonoBehaviourDerived = 0,
  kScriptTypeScriptableObjectDerived = 1,
  kScriptTypeNothingDerived = 2,
  kScriptTypeEditorScriptableObjectDerived = 3,  // nothing sets it in the player
  kScriptTypeClassNotFound = 4,
  kScriptTypeClassIsAbstract = 5,
};

// The fixed entries of the method cache; engine message j follows at kMethodCacheFixedCount + j.
enum MonoScriptCacheIndex {
  kUpdate = 0,
  kLateUpdate,
  kFixedUpdate,
  kAwake,
  kStart,
  kMain,
  kRenderObject,
  kAddToManager,               // OnEnable
  kRemoveFromManager,          // OnDisable
  kRemoveFromManagerInternal,  // OnDisableINTERNAL
  kCoroutineStart,
  kCoroutineMain,
  kRenderImageFilter,
  kDrawGizmos,
  kGUI,
  kValidateProperties,
  kSerializeNetView,
  kNetworkInstantiate,
  kOnDestroy,
  kAudioFilterRead,
  kMethodCacheFixedCount
};

typedef std::vector<MonoMethod*> MonoMethodCache;
typedef std::vector<void*> MonoFastCallCache;
// Instance methods by name, byte-wise ordered; the most derived class's method wins.
typedef std::map<std::string, MonoMethod*, std::less<>> MonoMethodMap;

// Called with each "RPC"-attributed method name when the networking layer installs it.
typedef void RPCRegistrationHook(const char* methodName);
void SetRPCRegistrationHook(RPCRegistrationHook* hook);  // null removes it

class MonoScript : public TextAsset {
  DECLARE_OBJECT_CLASS(MonoScript, TextAsset, 115)
 public:
  MonoScript(MemoryLabel label, ObjectCreationMode mode);
  // Cancels the delayed calls of and releases every live behaviour that uses this script.
  ~MonoScript() override;

  // Unless the mode has bit 2, resolves the class.
  void AwakeFromLoad(int mode) override;
  std::string GetIdentifyingName() const override { return m_ClassName; }

  void ResolveScriptClass();
  // Sets the class, the type and both caches; true for types 0 and 1.
  bool Rebuild(MonoClass* klass);

  void Init(const std::string& className, const std::string& nameSpace,
            const std::string& assemblyName, bool isEditorScript = false);

  const std::string& GetScriptClassName() const { return m_ClassName; }
  const std::string& GetNameSpace() const { return m_Namespace; }
  const std::string& GetAssemblyName() const { return m_AssemblyName; }
  // "Namespace.Class", or the class name alone without a namespace.
  std::string GetScriptFullClassName() const;
  int GetScriptType() const { return m_ScriptType; }
  MonoClass* GetClass() const { return m_Class; }
  int GetExecutionOrder() const { return m_ExecutionOrder; }
  void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
  UInt32 GetPropertiesHash() const { return m_PropertiesHash; }
  bool IsEditorScript() const { return m_IsEditorScript; }

  const MonoMethodCache& GetMethodCache() const { return m_MethodCache; }
  const MonoFastCallCache& GetFastCallCache() const { return m_FastCallCache; }
  const MonoMethodMap& GetMethodMap() const { return m_Methods; }
  // The engine messages its instances take (kSupports... bits), read from the method cache
  // when it is built: a scene object asks every component again on each component added.
  const UInt32& GetSupportedMessages() const { return m_SupportedMessages; }
  MonoMethod* FindMethod(const char* name) const;  // null when absent

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(4);
    // The script text of a text asset is not part of a script's stored form.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    transfer.Align();
  }

 private:
  void BuildMethodCache();
  void BuildMethodMap();

  SInt32 m_ExecutionOrder = 0;
  UInt32 m_PropertiesHash = 0;
  MonoClass* m_Class = nullptr;
  MonoMethodCache m_MethodCache;
  MonoFastCallCache m_FastCallCache;
  MonoMethodMap m_Methods;
  UInt32 m_SupportedMessages = 0;
  std::string m_ClassName;
  std::string m_Namespace;
  std::string m_AssemblyName;
  int m_ScriptType = kScriptTypeNotInitialized;
  bool m_IsEditorScript = false;
};

// The parameter rule of callbacks with fixed parameters: the method has exactly as many
// parameters as expected classes, each declared as System.Object or as a base of (or interface
// of) the expected class. Logs the script error and fails otherwise.
bool CheckMethodParameters(MonoMethod* method, const std::vector<MonoClass*>& expected,
                           Object* script);

// A script object made at run time for a class without one: reset, named after the class, its
// assembly's display name as assembly, added to the manager's script list and loaded.
MonoScript* CreateMonoScriptForClass(MonoClass* klass);
// The first script of the manager's list whose class name equals the name (namespace not
// compared); entries of destroyed scripts are dropped on the way.
MonoScript* FindScriptByClassName(const std::string& className);
MonoScript* FindScriptByClass(MonoClass* klass);
// The assembly display name "Name, Version=a.b.c.d, Culture=..., PublicKeyToken=...".
std::string GetAssemblyDisplayName(MonoClass* klass);
