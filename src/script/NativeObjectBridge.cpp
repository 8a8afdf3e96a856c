#include "script/NativeObjectBridge.h"

namespace {

class EmptyObjectBridge : public NativeObjectBridge {
 public:
  int GetInstanceID(Object*) override { return 0; }
  int GetClassID(Object*) override { return 0; }
  bool IsDerivedFromClassID(Object*, int) override { return false; }
  Object* DereferenceInstanceID(int) override { return nullptr; }
  ScriptingGCHandle GetScriptingHandle(Object*) override { return 0; }
  void SetScriptingHandle(Object*, ScriptingGCHandle) override {}
  void GetObjectsWithScriptingHandle(std::vector<Object*>*) override {}
  void LockObjectCreation() override {}
  void UnlockObjectCreation() override {}
  void GetAllClassIDs(std::vector<int>*) override {}
  std::string ClassIDToString(int) override { return ""; }
  int GetSuperClassID(int) override { return 0; }
};

EmptyObjectBridge g_EmptyBridge;
NativeObjectBridge* g_Bridge = &g_EmptyBridge;

}  // namespace

NativeObjectBridge& GetNativeObjectBridge() { return *g_Bridge; }

void SetNativeObjectBridge(NativeObjectBridge* bridge) {
  g_Bridge = bridge != nullptr ? bridge : &g_EmptyBridge;
}
