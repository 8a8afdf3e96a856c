/*
 * Carries an operation's shared lifetime and its single completion. The mutex guards the reference
 * count alone; the completion fields are read and written without it. Invoking or dropping a
 * completion consumes it, so its cleanup runs at most once.
 */
#include "gamecode/AsyncOperation.h"

#include "baseclasses/Object.h"

void AsyncOperation::Retain() {
  MutexLock lock(m_RefCountMutex);
  ++m_RefCount;
}

void AsyncOperation::Release() {
  bool last;
  {
    MutexLock lock(m_RefCountMutex);
    --m_RefCount;
    // Decided under the lock: once it is released, another thread may change the count.
    last = m_RefCount <= 0;
  }
  // The lock is a member: it must be released before the operation goes.
  if (last) delete this;
}

int AsyncOperation::GetReferenceCount() {
  MutexLock lock(m_RefCountMutex);
  return m_RefCount;
}

void AsyncOperation::SetCompletionCallback(DelayedCall* callback, Object* owner, void* userData,
                                           CleanupCall* cleanup) {
  m_CompletionCallback = callback;
  // An id rather than a pointer, so an owner destroyed in the meantime is simply not found later.
  m_Owner = owner != nullptr ? owner->GetInstanceID() : 0;
  m_UserData = userData;
  m_CleanupCallback = cleanup;
}

void AsyncOperation::ClearCompletion() {
  m_CompletionCallback = nullptr;
  m_CleanupCallback = nullptr;
  m_UserData = nullptr;
  m_Owner = 0;
}

void AsyncOperation::InvokeCompletion() {
  if (m_CompletionCallback == nullptr) return;
  // Cleared before calling out, so a callback that asks again finds nothing to run.
  DelayedCall* callback = m_CompletionCallback;
  CleanupCall* cleanup = m_CleanupCallback;
  void* userData = m_UserData;
  const SInt32 owner = m_Owner;
  ClearCompletion();
  if (Object* object = Object::LookupInstanceID(owner)) callback(object, userData);
  // Runs even when the owner is gone, so the user data is still cleaned up.
  if (cleanup != nullptr) cleanup(userData);
}

void AsyncOperation::DropCompletion() {
  if (m_CompletionCallback == nullptr) return;
  CleanupCall* cleanup = m_CleanupCallback;
  void* userData = m_UserData;
  ClearCompletion();
  if (cleanup != nullptr) cleanup(userData);
}
