// Coroutine: the native record of one running script coroutine. Each step calls the
// enumerator's MoveNext, reads what it yielded and schedules the next step through the
// delayed-call manager (or waits for another coroutine). Reference counted: the starter, a
// running step, every pending continuation and a waiter link each hold one. Main thread only.
#pragma once

#include "containers/LinkedList.h"
#include "script/MonoTypes.h"

class AsyncOperation;
class MonoBehaviour;
class WWW;
class Object;

class Coroutine {
 public:
  Coroutine();
  ~Coroutine();
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  // One step (see the class comment); the coroutine may be freed when it returns.
  static void Step(Coroutine* coroutine);
  // The continuation callback of the delayed calls: steps when object is still the owner.
  static void Continue(Object* object, void* coroutine);
  // Drops one reference; the cleanup of every continuation.
  static void Release(void* coroutine);
  // The managed handle was finalized. Runs on the runtime's finalizer thread: the record is only
  // handed over here and given up on the main thread (ProcessFinalizedCoroutines).
  static void ReleaseFromManaged(Coroutine* coroutine);
  // Main thread: gives up the records whose managed handles were finalized since the last call.
  static void ProcessFinalizedCoroutines();
  // The handle's release on the main thread: the record goes now unless references remain.
  static void GiveUpManagedHandle(Coroutine* coroutine);
  // Records not yet freed (for checks of the release paths).
  static int CountLiveRecords();
  // Whether the coroutine was started from a method of exactly that name.
  static bool MatchesMethodName(void* coroutine, void* name);

  MonoObject* m_Enumerator = nullptr;
  ScriptingGCHandle m_EnumeratorHandle = 0;
  MonoMethod* m_Method = nullptr;  // the script method that made the enumerator, or null
  MonoMethod* m_MoveNextMethod = nullptr;
  MonoMethod* m_CurrentMethod = nullptr;
  void* m_MoveNextCode = nullptr;
  void* m_CurrentCode = nullptr;
  MonoBehaviour* m_Owner = nullptr;
  int m_RefCount = 1;
  bool m_HasManagedWrapper = false;
  bool m_Finished = false;
  Coroutine* m_Waiter = nullptr;
  Coroutine* m_AwaitedCoroutine = nullptr;
  AsyncOperation* m_AwaitedOperation = nullptr;  // holds one reference
  // A download the coroutine waits for (one reference): each continuation checks it and
  // schedules itself again for the next frame until the download is done.
  WWW* m_AwaitedDownload = nullptr;
  ListNode<Coroutine> m_Node;
};

// The enumerator's parameterless "MoveNext" and its object-valued "Current" getter (the
// non-generic one: a generic IEnumerator<T> getter of a value type returns no object), found on
// its class or its bases; null when absent.
MonoMethod* FindEnumeratorMoveNext(MonoObject* enumerator);
MonoMethod* FindEnumeratorCurrent(MonoObject* enumerator);

// A managed Coroutine handle for the record (null for null); the record's memory then stays
// until the handle is finalized.
MonoObject* WrapCoroutine(Coroutine* coroutine);
