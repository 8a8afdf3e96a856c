// The script runtime manager: starts and stops the embedded Mono runtime (SGen collector), loads
// the script assemblies, resolves once the engine's well-known managed classes and methods, and
// maps every native class id to the managed class that wraps it. Main thread only.
//
// One runtime per process: after CleanupMono it cannot be started again.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"
#include "script/MonoTypes.h"

// The engine's well-known managed classes and methods, refreshed at every assembly load. Null
// entries are missing classes; their users skip their work.
struct CommonScriptingClasses {
  MonoClass* monoBehaviour;
  MonoClass* component;
  MonoClass* scriptableObject;
  MonoClass* vector2;
  MonoClass* vector3;
  MonoClass* vector4;
  MonoClass* rect;
  MonoClass* quaternion;
  MonoClass* matrix4x4;
  MonoClass* bounds;
  MonoClass* resolution;
  MonoClass* particle;
  MonoClass* color;
  MonoClass* color32;
  MonoClass* raycastHit;
  MonoClass* animationState;
  MonoClass* collider;
  MonoClass* camera;
  MonoClass* renderTexture;
  MonoClass* layerMask;
  MonoClass* serializeField;
  MonoClass* enumClass;
  MonoClass* iEnumerator;
  MonoClass* uInt16;
  MonoClass* uInt32;
  MonoClass* int16;
  MonoClass* int32;
  MonoClass* byteClass;
  MonoClass* stringClass;
  MonoClass* floatClass;
  MonoClass* doubleClass;
  MonoClass* waitForSeconds;
  MonoClass* waitForFixedUpdate;
  MonoClass* waitForEndOfFrame;
  MonoClass* assetBundleCreateRequest;
  MonoClass* www;
  MonoClass* unused;  // never set
  MonoClass* mesh;
  MonoClass* coroutine;
  MonoClass* collision;
  MonoClass* contactPoint;
  MonoClass* controllerColliderHit;
  MonoClass* event;
  MonoClass* object;
  MonoClass* hideInInspector;
  MonoClass* serializePrivateVariables;
  MonoClass* rpc;
  MonoClass* hostData;
  MonoClass* bitStream;
  MonoClass* networkPlayer;
  MonoClass* networkViewID;
  MonoClass* networkMessageInfo;
  MonoClass* guiStyle;
  MonoClass* animationCurve;
  MonoClass* keyframe;
  MonoClass* boneWeight;
  MonoMethod* invokeMember;
  MonoMethod* invokeStatic;
  MonoMethod* getRequiredComponents;
  MonoMethod* checkIsEditorScript;
  MonoMethod* extractStackTrace;
  MonoMethod* extractStringFromException;
  MonoMethod* postprocessStacktrace;
  MonoMethod* callLogCallback;
  MonoMethod* cullAllTerrains;
  MonoMethod* cullAllTerrainsShadowCaster;
  MonoClass* detailPrototype;
  MonoClass* treePrototype;
  MonoClass* treeInstance;
  MonoClass* splatPrototype;
  MonoClass* animationEvent;
  MonoClass* assetBundleRequest;
  MonoClass* asyncOperation;
  MonoClass* cacheIndex;
  MonoClass* cachedFile;
  MonoClass* idList;
  MonoClass* eventClass;
  MonoClass* imageEffectOpaque;
  MonoClass* imageEffectTransformsToLDR;
  MonoMethod* setBeginGUIArguments;
  MonoMethod* beginGUI;
  MonoMethod* endGUI;
  MonoMethod* endGUIFromException;
  MonoMethod* beginTabControlSearch;
  MonoMethod* endTabControlSearch;
  MonoMethod* getKeyboardControl;
  MonoMethod* setKeyboardControl;
  MonoMethod* beginWindows;
  MonoMethod* endWindows;
  MonoClass* floatArray;
  MonoClass* gameCenterPlatform;
  MonoClass* gcScoreData;
  MonoClass* gcAchievementData;
  MonoClass* gcAchievementDescriptionData;
  MonoClass* gcUserProfileData;
};

class MonoScript;

// The engine class "MonoManager" (116), a global manager in manager-context slot 5. Its stored
// form holds the project's script objects and the assembly file names.
class MonoManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(MonoManager, GlobalGameManager, 116)
 public:
  MonoManager(MemoryLabel label, ObjectCreationMode mode);
  // baseFolder: the engine's current base folder (the data folder); assembly paths are
  // relative to it.
  explicit MonoManager(const std::string& baseFolder);
  ~MonoManager() override;

  void SetBaseFolder(const std::string& folder) { m_BaseFolder = folder; }

  // The serialized list of assembly file names; index 0 is the engine API assembly.
  void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }
  const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
  const std::string& GetBaseFolder() const { return m_BaseFolder; }

  // After the manager is read: bit 0 always, bit 1 never, every later bit when its file
  // exists; then ReloadAssembly.
  void AwakeFromLoad(int mode = kAwakeFromLoad) override;
  // Loads the assemblies whose bit is set and rebuilds the tables. Once per process.
  void ReloadAssembly(const std::vector<bool>& mask);

  int GetAssemblyCount() const { return static_cast<int>(m_Assemblies.size()); }
  MonoImage* GetAssemblyImage(int index) const;
  int GetAssemblyIndexOfImage(MonoImage* image) const;  // -1 when absent
  std::string GetAssemblyPath(int index) const;         // "Managed/<name>"

  MonoClass* FindClass(const char* name, const char* nameSpace) const;
  MonoClass* FindClassInAssembly(const char* assemblyName, const char* nameSpace,
                                 const char* className) const;
  MonoClass* GetEngineClass(const char* name, bool optional = false) const;
  MonoMethod* GetEngineMethod(const char* className, const char* methodName) const;
  MonoMethod* GetEngineMethodSilent(const char* className, const char* methodName) const;
  MonoMethod* FindMethodInEngineNamespaces(const char* className, const char* methodName) const;

  void RebuildClassIDToScriptingClass();
  MonoClass* GetManagedClassForClassID(int classID) const;  // null outside the table
  // The native class id a managed class stands for (GetClassIDForManagedClass); -1 when none.
  int GetClassIDForManagedClass(MonoClass* klass) const;
  MonoVTable* GetVTableForClassID(int classID) const;
  // A new object of the class in the current domain without running its constructor.
  MonoObject* InstantiateScriptingClass(MonoClass* klass) const;

  void RefreshCommonScriptingClasses();
  const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

  // The script objects of the project, ordered by instance id; scripts made at run time for a
  // class without one join too.
  void AddScript(MonoScript* script);
  // The first script (instance-id order) the predicate accepts; references to destroyed
  // scripts are dropped as they are met.
  MonoScript* FindScript(const std::function<bool(MonoScript&)>& accept);
  size_t GetScriptCount() const { return m_Scripts.size(); }

  // Stored form (version 2): the script list, then the assembly names.
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
  }

 private:
  void LoadAssemblies(const std::vector<bool>& mask);
  void ResetTables();
  MonoMethod* FindEngineMethod(const char* className, const char* methodName, bool silent) const;

  std::string m_BaseFolder;
  std::vector<std::string> m_AssemblyNames;
  std::set<PPtr<MonoScript>> m_Scripts;
  std::vector<MonoImage*> m_Assemblies;
  std::vector<MonoClass*> m_ClassIDToClass;
  std::vector<MonoVTable*> m_ClassIDToVTable;
  CommonScriptingClasses m_CommonClasses;
};

// Starts the runtime: the assembly search folders (the first is where the engine's assemblies
// live) and the runtime configuration folder. Registers every internal call as its last step.
// False when the runtime cannot start (also after CleanupMono).
bool InitializeMono(const std::vector<std::string>& searchPaths, const std::string& configFolder);
// Shuts the runtime down, once, from the quit path.
void CleanupMono();
bool IsMonoRunning();
MonoDomain* GetRootDomain();
std::string GetMonoVersion();  // the runtime's build description

// The manager of manager-context slot 5; null before the global managers are loaded (or while
// the slot holds the class kit's stand-in).
MonoManager* GetMonoManager();
// Puts a manager into slot 5 (null clears it).
void SetMonoManager(MonoManager* manager);

// The runtime's security callback: whether the assembly's folder is one of the search folders.
bool IsPlatformAssembly(const char* path);
