// Internal calls of KorvaEngine.AsyncOperation.
#include "gamecode/AsyncOperation.h"
#include "script/InternalCalls.h"
#include "script/ManagedAsyncOperation.h"

MonoBoolean AsyncOperation_CUSTOM_get_isDone(MonoObject* self) {
  AsyncOperation* operation = GetManagedAsyncOperation(self);
  return operation != nullptr && operation->IsDone() ? 1 : 0;
}

void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self) { ReleaseManagedAsyncOperation(self); }
