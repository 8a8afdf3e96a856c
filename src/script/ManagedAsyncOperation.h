// The script object of a native asynchronous operation: a KorvaEngine.AsyncOperation (or a
// class derived from it) whose one field is the operation's address, holding one reference on
// it from its creation until the collector finalizes it.
#pragma once

#include "script/MonoTypes.h"

class AsyncOperation;

// A new script object of the class (null: KorvaEngine.AsyncOperation) for the operation, made
// without running a constructor; it takes a reference of its own. Null when the class is
// missing or the operation is null.
MonoObject* CreateManagedAsyncOperation(AsyncOperation* operation, MonoClass* klass = nullptr);
// The operation a script object stands for; null for none.
AsyncOperation* GetManagedAsyncOperation(MonoObject* managed);
// Gives up the script object's reference and forgets the operation.
void ReleaseManagedAsyncOperation(MonoObject* managed);
