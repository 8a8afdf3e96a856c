// AsyncOperation: the base of work that finishes after the call that started it (level
// loading, authorization requests) and that scripts wait for. It is shared between threads and
// with its script object, so it is reference-counted under a lock and deletes itself when the
// last reference goes; its one completion callback resumes whoever waits on it.
#pragma once

#include "baseclasses/BaseTypes.h"
#include "core/Mutex.h"

class Object;

class AsyncOperation {
 public:
  typedef void DelayedCall(Object* owner, void* userData);
  typedef void CleanupCall(void* userData);

  AsyncOperation() = default;  // one reference, the creator's
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  virtual bool IsDone() = 0;
  virtual float GetProgress() = 0;
  virtual int GetPriority() { return 0; }
  virtual void SetPriority(int) {}

  // Any thread.
  void Retain();
  void Release();  // deletes the operation when the count drops to 0 or below
  int GetReferenceCount();

  // Stores the callback, the owner (as its instance id; null for none), the user data and the
  // cleanup; all null clears them.
  void SetCompletionCallback(DelayedCall* callback, Object* owner, void* userData,
                             CleanupCall* cleanup);
  bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }
  // Main thread. With a callback set: the callback when the owner is still alive, then the
  // cleanup, then the callback is cleared. Nothing without one.
  void InvokeCompletion();
  // Runs only the cleanup, then clears the callback.
  void DropCompletion();

 protected:
  virtual ~AsyncOperation() = default;

 private:
  void ClearCompletion();

  int m_RefCount = 1;
  Mutex m_RefCountMutex;
  DelayedCall* m_CompletionCallback = nullptr;
  CleanupCall* m_CleanupCallback = nullptr;
  void* m_UserData = nullptr;
  SInt32 m_Owner = 0;  // instance id, 0 for none
};
