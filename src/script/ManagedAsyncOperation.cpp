#include "script/ManagedAsyncOperation.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "gamecode/AsyncOperation.h"
#include "script/MainThreadReleases.h"
#include "script/MonoManager.h"

namespace {

// The one field follows the runtime's object header (vtable and sync words).
constexpr size_t kAsyncFirstFieldOffset = 2 * sizeof(void*);

AsyncOperation** FieldOf(MonoObject* managed) {
  return reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(managed) +
                                            kAsyncFirstFieldOffset);
}

}  // namespace

MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation, MonoClass* klass) {
  if (klass == nullptr && GetMonoManager() != nullptr)
    klass = GetMonoManager()->GetCommonClasses().asyncOperation;
  if (operation == nullptr || klass == nullptr) return nullptr;
  MonoObject* managed = mono_object_new(mono_domain_get(), klass);
  if (managed == nullptr) return nullptr;
  operation->Retain();
  *FieldOf(managed) = operation;
  return managed;
}

AsyncOperation* GetManagedAsyncOperation(MonoObject* managed) {
  return managed != nullptr ? *FieldOf(managed) : nullptr;
}

void ReleaseManagedAsyncOperation(MonoObject* managed) {
  if (managed == nullptr) return;
  AsyncOperation* operation = *FieldOf(managed);
  *FieldOf(managed) = nullptr;
  // The finalizer calls this on its own thread; the operation's last release may touch the
  // loading queue and the scene, so it runs on the main thread.
  if (operation != nullptr)
    ReleaseOnMainThread([](void* object) { static_cast<AsyncOperation*>(object)->Release(); },
                        operation);
}
