// Internal calls of KorvaEngine.AsyncOperation.
#include "assets/AssetBundle.h"
#include "baseclasses/PPtr.h"
#include "gamecode/AssetBundleCreateOperation.h"
#include "gamecode/AsyncOperation.h"
#include "script/InternalCalls.h"
#include "script/ManagedAsyncOperation.h"
#include "script/ScriptingUtilities.h"

MonoBoolean AsyncOperation_CUSTOM_get_isDone(MonoObject* self) {
  AsyncOperation* operation = GetManagedAsyncOperation(self);
  return operation != nullptr && operation->IsDone() ? 1 : 0;
}

void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self) { ReleaseManagedAsyncOperation(self); }

// The bundle the request's operation made: the live object of its instance id, else the one
// loaded for it; null while there is none, or when the operation loads no bundle.
MonoObject* AssetBundleCreateRequest_CUSTOM_get_assetBundle(MonoObject* self) {
  auto* operation = dynamic_cast<AssetBundleCreateOperation*>(GetManagedAsyncOperation(self));
  if (operation == nullptr) return nullptr;
  return GetMonoWrapper(
      DereferencePPtrOfClass(operation->GetAssetBundleInstanceID(), AssetBundle::kClassID));
}
