/*
 * Runs script coroutines on the main loop by advancing a managed enumerator one step at a time.
 * StartCoroutineManaged builds a record around the enumerator and calls Step at once; Step runs
 * MoveNext, reads Current and uses the yielded object's class to arrange the next Continue, by
 * delayed call, completion callback or link to another coroutine. Reference counts decide a
 * record's life: a queued call, a wait or a step in progress holds one, and the last Release
 * detaches the record. A managed handle can outlive that, so the record is then deleted later,
 * from a list the finalizer thread fills and the main thread empties.
 */
#include "script/Coroutine.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/Logging.h"
#include "gamecode/AsyncOperation.h"
#include "gamecode/CallDelayed.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "web/WWW.h"

namespace {

// Runs after the update and not before the next frame, so a coroutine that keeps yielding null
// advances one step per frame instead of looping within one.
constexpr int kNextFrameMode =
    DelayedCallManager::AfterUpdate | DelayedCallManager::NotBeforeNextFrame;

// The first field of a managed object, behind the runtime's header (type and sync words).
constexpr size_t kFirstFieldOffset = 2 * sizeof(void*);

// Call shape of the direct entries from GetFastCallEntry: the instance goes first and a thrown
// exception comes back through the last argument. Step casts to these types, so they must match
// the entry exactly.
typedef MonoBoolean (*MoveNextCode)(MonoObject* self, MonoException** exception);
typedef MonoObject* (*CurrentCode)(MonoObject* self, MonoException** exception);

// A stopped coroutine has no owner; its messages then carry the context 0.
int OwnerContextID(Coroutine* coroutine) {
  return coroutine->m_Owner != nullptr ? coroutine->m_Owner->GetInstanceID() : 0;
}

// The value must not be null. A null class matches nothing, so a yield class that was not found
// falls through to Step's last branch and resumes in the next frame. The final 1 makes mono check
// interfaces too.
bool IsOfClass(MonoObject* value, MonoClass* klass) {
  if (klass == nullptr) return false;
  MonoClass* valueClass = mono_object_get_class(value);
  return valueClass == klass || mono_class_is_subclass_of(valueClass, klass, 1);
}

// The queued call owns the reference taken here and gives it back through Release, its cleanup
// function. The record therefore stays valid while a call for it is pending.
void Schedule(Coroutine* coroutine, float delay, int mode) {
  ++coroutine->m_RefCount;
  CallDelayed(&Coroutine::Continue, coroutine->m_Owner, delay, coroutine, 0.0f, &Coroutine::Release,
              mode);
}

// Records whose managed handles the finalizer thread let go, for the main thread.
std::mutex g_FinalizedMutex;
std::vector<Coroutine*> g_Finalized;
// Lets the main thread skip the mutex on the usual pass, when nothing was finalized.
std::atomic<bool> g_HasFinalized{false};

// Explicit interface implementations carry the interface in their name:
// "System.Collections.IEnumerator.get_Current" has 42 characters and the suffix 11, so the
// comparison starts at 31. The length test keeps a shorter name from being read before its start.
bool EndsWith(const char* text, const char* suffix) {
  const size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
  return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

}  // namespace

namespace {
// Counts records, not running coroutines: a finished one still held by its managed handle is
// included until it is deleted.
std::atomic<int> g_LiveCoroutines{0};
}  // namespace

Coroutine::Coroutine() : m_Node(this) { ++g_LiveCoroutines; }
Coroutine::~Coroutine() { --g_LiveCoroutines; }
int Coroutine::CountLiveRecords() { return g_LiveCoroutines.load(); }

// Searches from the object's own class up through its parents, so the most derived match wins. A
// static MoveNext is passed over; null means the object cannot be stepped.
MonoMethod* FindEnumeratorMoveNext(MonoObject* enumerator) {
  for (MonoClass* klass = mono_object_get_class(enumerator); klass != nullptr;
       klass = mono_class_get_parent(klass)) {
    MonoMethod* method = mono_class_get_method_from_name(klass, "MoveNext", 0);
    if (method != nullptr && mono_signature_is_instance(mono_method_signature(method)))
      return method;
  }
  return nullptr;
}

// Step takes the result as an object pointer, so a getter returning another type, such as a bare
// float, would be misread. Hence the test for a return type of exactly System.Object.
MonoMethod* FindEnumeratorCurrent(MonoObject* enumerator) {
  for (MonoClass* klass = mono_object_get_class(enumerator); klass != nullptr;
       klass = mono_class_get_parent(klass)) {
    // Mono's iteration cookie; it must start as null for each class.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
      MonoMethodSignature* signature = mono_method_signature(method);
      if (!EndsWith(mono_method_get_name(method), "get_Current") ||
          !mono_signature_is_instance(signature) || mono_signature_get_param_count(signature) != 0)
        continue;
      // mcs lists IEnumerator<T>.get_Current first; the step needs the getter of an object.
      if (mono_class_from_mono_type(mono_signature_get_return_type(signature)) ==
          mono_get_object_class())
        return method;
    }
  }
  return nullptr;
}

void Coroutine::Continue(Object* object, void* userData) {
  // Continuations run every frame while any coroutine runs: the place to give up the records
  // of handles finalized meanwhile.
  ProcessFinalizedCoroutines();
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  // StopAllCoroutines clears the owner, so a continuation that still arrives for a stopped record
  // fails this test and does not run script code.
  if (object != coroutine->m_Owner) {
    LogError("Coroutine continue failure");
    return;
  }
  if (WWW* download = coroutine->m_AwaitedDownload) {
    // While the download runs, the coroutine only queues another check; the enumerator is not
    // touched until it is done.
    if (!download->IsDone()) {
      Schedule(coroutine, 0.0f, kNextFrameMode);
      return;
    }
    coroutine->m_AwaitedDownload = nullptr;
    download->Release();
  }
  Step(coroutine);
}

// Filter for StopCoroutineByName. A coroutine started from a bare enumerator has no method and so
// never matches a name.
bool Coroutine::MatchesMethodName(void* userData, void* name) {
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  return coroutine->m_Method != nullptr &&
         std::strcmp(mono_method_get_name(coroutine->m_Method), static_cast<char*>(name)) == 0;
}

void Coroutine::Step(Coroutine* coroutine) {
  // MoveNext runs script code that may stop this very coroutine. The extra reference keeps the
  // record from being deleted during the call.
  ++coroutine->m_RefCount;
  MonoException* exception = nullptr;
  bool more = false;
  if (coroutine->m_MoveNextCode != nullptr) {
    more = reinterpret_cast<MoveNextCode>(coroutine->m_MoveNextCode)(coroutine->m_Enumerator,
                                                                     &exception) != 0;
  } else {
    // Without a direct entry the runtime invokes the method: the result is a boxed bool, and it is
    // read only when nothing was thrown.
    MonoObject* thrown = nullptr;
    MonoObject* result =
        mono_runtime_invoke(coroutine->m_MoveNextMethod, coroutine->m_Enumerator, nullptr, &thrown);
    exception = reinterpret_cast<MonoException*>(thrown);
    more = exception == nullptr && GetBoxedBool(result);
  }
  // The count must be read before Release, which may delete the record. A value of 1 means that
  // only this step's reference was left, so the record must not be touched again.
  const int count = coroutine->m_RefCount;
  Release(coroutine);
  if (count == 1) return;  // stopped and dropped while it ran
  // Nothing is scheduled after an exception, so the coroutine ends. A coroutine waiting for it is
  // not resumed; the last Release drops it as well.
  if (exception != nullptr) {
    LogMonoException(exception, OwnerContextID(coroutine));
    return;
  }
  if (!more) {
    Coroutine* waiter = coroutine->m_Waiter;
    if (waiter == nullptr) return;
    // Both links are cleared before the waiter runs: its step may start a new wait, which a later
    // reset would erase, and this record's last Release must not release the waiter a second time.
    // The waiter continues at once, in the same frame, and then loses the reference its wait held.
    waiter->m_AwaitedCoroutine = nullptr;
    coroutine->m_Waiter = nullptr;
    if (waiter->m_Owner != nullptr) Step(waiter);
    Release(waiter);
    return;
  }
  // Stopped during MoveNext while others still hold references. For example, StopAllCoroutines
  // called from the first step clears the owner but leaves the starter's reference; scheduling
  // here would revive the coroutine.
  if (coroutine->m_Owner == nullptr) return;

  MonoObject* current = nullptr;
  if (coroutine->m_CurrentCode != nullptr) {
    current = reinterpret_cast<CurrentCode>(coroutine->m_CurrentCode)(coroutine->m_Enumerator,
                                                                      &exception);
  } else {
    MonoObject* thrown = nullptr;
    current =
        mono_runtime_invoke(coroutine->m_CurrentMethod, coroutine->m_Enumerator, nullptr, &thrown);
    exception = reinterpret_cast<MonoException*>(thrown);
  }
  if (exception != nullptr) {
    LogMonoException(exception, OwnerContextID(coroutine));
    return;
  }
  if (current == nullptr) {
    Schedule(coroutine, 0.0f, kNextFrameMode);
    return;
  }
  const CommonScriptingClasses& common = GetMonoManager()->GetCommonClasses();
  if (IsOfClass(current, common.waitForSeconds)) {
    // The delay is read straight from the managed object's first field, 16 bytes in on a 64-bit
    // build. Even a delay of 0 waits for the next frame because of the mode.
    const float delay =
        *reinterpret_cast<float*>(reinterpret_cast<char*>(current) + kFirstFieldOffset);
    Schedule(coroutine, delay, kNextFrameMode);
  } else if (IsOfClass(current, common.waitForFixedUpdate)) {
    Schedule(coroutine, 0.0f, DelayedCallManager::FixedStep);
  } else if (IsOfClass(current, common.waitForEndOfFrame)) {
    Schedule(coroutine, 0.0f, DelayedCallManager::EndOfFrame);
  } else if (IsOfClass(current, common.coroutine)) {
    Coroutine* awaited =
        *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(current) + kFirstFieldOffset);
    // A finished record can still be reached here because its managed handle keeps it allocated.
    // There is nothing to wait for, so the coroutine goes on in the same frame.
    if (awaited == nullptr || awaited->m_Finished) {
      Continue(coroutine->m_Owner, coroutine);
    } else if (awaited->m_Waiter != nullptr) {
      // The record has room for one waiter. The second coroutine is not scheduled at all, so it
      // ends here once its callers drop their references.
      LogInfo(
          "Another coroutine is already waiting for this coroutine!\nCurrently only one "
          "coroutine can wait for another coroutine!",
          OwnerContextID(coroutine));
    } else {
      awaited->m_Waiter = coroutine;
      coroutine->m_AwaitedCoroutine = awaited;
      // This reference belongs to the wait. It is given back when the awaited coroutine ends or is
      // dropped, or when StopAllCoroutines breaks the link.
      ++coroutine->m_RefCount;
    }
  } else if (IsOfClass(current, common.asyncOperation) &&
             *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(current) +
                                                 kFirstFieldOffset) != nullptr) {
    AsyncOperation* operation =
        *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(current) + kFirstFieldOffset);
    if (operation->IsDone()) {
      Schedule(coroutine, 0.0f, kNextFrameMode);
    } else if (operation->HasCompletionCallback()) {
      // An operation holds a single completion callback, so replacing it would strand the first
      // coroutine. This one goes on in the next frame without waiting.
      LogError(
          "This asynchronous operation is already being yielded from another coroutine. An "
          "asynchronous operation can only be yielded once.");
      Schedule(coroutine, 0.0f, kNextFrameMode);
    } else {
      // Two references are taken: the callback holds the coroutine and gives it back through
      // Release, and the coroutine holds the operation so that its last Release can still clear
      // the callback.
      ++coroutine->m_RefCount;
      operation->SetCompletionCallback(&Coroutine::Continue, coroutine->m_Owner, coroutine,
                                       &Coroutine::Release);
      coroutine->m_AwaitedOperation = operation;
      operation->Retain();
    }
  } else if (IsOfClass(current, common.www)) {
    WWW* download = *reinterpret_cast<WWW**>(reinterpret_cast<char*>(current) + kFirstFieldOffset);
    // A disposed or finished download resumes in the next frame; a running one is checked
    // once per frame from then on, through the coroutine's own reference.
    if (download != nullptr && !download->IsDone()) {
      // Keeps the download alive even if the script lets go of it meanwhile. Continue gives the
      // reference back when the download is done, or the last Release does if the coroutine ends
      // first.
      download->Retain();
      coroutine->m_AwaitedDownload = download;
    }
    Schedule(coroutine, 0.0f, kNextFrameMode);
  } else {
    Schedule(coroutine, 0.0f, kNextFrameMode);
  }
}

// Also serves as the cleanup function of delayed calls and completion callbacks, hence the untyped
// argument. After it returns the record may be gone, so callers read what they need beforehand.
void Coroutine::Release(void* userData) {
  Coroutine* coroutine = static_cast<Coroutine*>(userData);
  if (--coroutine->m_RefCount > 0) return;
  coroutine->m_Finished = true;
  // A waiter is still linked here only when this coroutine ended without completing, since Step
  // unlinks it on a normal end. It loses its wait reference without being stepped.
  if (Coroutine* waiter = coroutine->m_Waiter) {
    coroutine->m_Waiter = nullptr;
    waiter->m_AwaitedCoroutine = nullptr;
    Release(waiter);
  }
  if (coroutine->m_AwaitedCoroutine != nullptr) {
    coroutine->m_AwaitedCoroutine->m_Waiter = nullptr;
    coroutine->m_AwaitedCoroutine = nullptr;
  }
  coroutine->m_Node.RemoveFromList();
  if (AsyncOperation* operation = coroutine->m_AwaitedOperation) {
    coroutine->m_AwaitedOperation = nullptr;
    // The operation may outlive the coroutine; with its callback cleared it cannot call into a
    // deleted record.
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
  }
  if (WWW* download = coroutine->m_AwaitedDownload) {
    coroutine->m_AwaitedDownload = nullptr;
    download->Release();
  }
  if (coroutine->m_EnumeratorHandle != 0) {
    mono_gchandle_free(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
  }
  // With a managed handle the record stays as a finished shell, so that a script yielding the
  // handle later can still read m_Finished. GiveUpManagedHandle deletes it.
  if (!coroutine->m_HasManagedWrapper) delete coroutine;
}

// Only queues the record, because detaching or deleting it here would race with the main thread's
// use of it.
void Coroutine::ReleaseFromManaged(Coroutine* coroutine) {
  if (coroutine == nullptr) return;
  std::lock_guard<std::mutex> lock(g_FinalizedMutex);
  g_Finalized.push_back(coroutine);
  g_HasFinalized.store(true, std::memory_order_release);
}

void Coroutine::ProcessFinalizedCoroutines() {
  if (!g_HasFinalized.load(std::memory_order_acquire)) return;
  std::vector<Coroutine*> finalized;
  {
    std::lock_guard<std::mutex> lock(g_FinalizedMutex);
    // Swapping keeps the lock short and lets the records be handled outside it. The flag is reset
    // under the same lock, so a record pushed afterwards sets it again and is not missed.
    finalized.swap(g_Finalized);
    g_HasFinalized.store(false, std::memory_order_relaxed);
  }
  for (Coroutine* coroutine : finalized) GiveUpManagedHandle(coroutine);
}

void Coroutine::GiveUpManagedHandle(Coroutine* coroutine) {
  if (!coroutine->m_HasManagedWrapper) return;
  // Still in use: clearing the flag is enough, as the last Release then deletes the record itself.
  // With a count of 0 that Release has already happened, and the deletion falls to this method.
  if (coroutine->m_RefCount != 0) {
    coroutine->m_HasManagedWrapper = false;
    return;
  }
  if (coroutine->m_Node.IsInList()) {
    LogError("coroutine->m_Node.is_attached()");
    coroutine->m_Node.RemoveFromList();
  }
  delete coroutine;
}

MonoObject* WrapCoroutine(Coroutine* coroutine) {
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().coroutine : nullptr;
  if (coroutine == nullptr || klass == nullptr) return nullptr;
  MonoObject* handle = mono_object_new(mono_domain_get(), klass);
  *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(handle) + kFirstFieldOffset) = coroutine;
  // From here on Release leaves the deletion to the handle's finalization. The mark is a flag, not
  // a count, so a record can have only one handle.
  coroutine->m_HasManagedWrapper = true;
  return handle;
}

// --- The behaviour's entry points ----------------------------------------------------------------

Coroutine* MonoBehaviour::StartCoroutineManaged(MonoObject* enumerator, MonoMethod* method) {
  Coroutine::ProcessFinalizedCoroutines();
  MonoMethod* moveNext = enumerator != nullptr ? FindEnumeratorMoveNext(enumerator) : nullptr;
  MonoMethod* current = enumerator != nullptr ? FindEnumeratorCurrent(enumerator) : nullptr;
  if (moveNext == nullptr || current == nullptr) {
    const std::string message =
        method != nullptr
            ? std::string("Coroutine '") + mono_method_get_name(method) + "' couldn't be started!"
            : std::string("Coroutine couldn't be started!");
    LogAt(kLogModeLog, message, LogSite{"Runtime/Mono/MonoBehaviour", 0}, GetInstanceID());
    return nullptr;
  }
  // Direct entries do not dispatch: take the enumerator's own overrides.
  moveNext = mono_object_get_virtual_method(enumerator, moveNext);
  current = mono_object_get_virtual_method(enumerator, current);
  Coroutine* coroutine = new Coroutine;
  coroutine->m_Enumerator = enumerator;
  // The 1 pins the enumerator: it is neither collected nor moved, which keeps the raw pointer in
  // m_Enumerator valid until Release frees this handle.
  coroutine->m_EnumeratorHandle = mono_gchandle_new(enumerator, 1);
  coroutine->m_Method = method;
  coroutine->m_MoveNextMethod = moveNext;
  coroutine->m_CurrentMethod = current;
  coroutine->m_MoveNextCode = GetFastCallEntry(moveNext);
  coroutine->m_CurrentCode = GetFastCallEntry(current);
  coroutine->m_Owner = this;
  // Listed before the first step, so that a StopAllCoroutines called from within that step finds
  // it.
  m_Coroutines.push_back(coroutine->m_Node);
  Coroutine::Step(coroutine);
  // Counting the starter's reference as 1, a first step that schedules a continuation leaves 2 and
  // the record is returned. One that runs to its end leaves 1, the Release below deletes it, and
  // the caller gets null.
  const int count = coroutine->m_RefCount;
  Coroutine::Release(coroutine);
  return count > 1 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, MonoObject* argument) {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || !gameObject->IsActive()) {
    LogError(std::string("Coroutine '") + name +
                 "' couldn't be started because the the game object '" + GetName() +
                 "' is inactive!",
             GetInstanceID());
    return nullptr;
  }
  MonoMethod* method = FindMethod(name);
  if (method == nullptr) {
    LogError(std::string("Coroutine '") + name + "' couldn't be started!", GetInstanceID());
    return nullptr;
  }
  MonoObject* result = CallMethodWithArgument(m_Class, GetInstance(), method, argument, this);
  MonoManager* manager = GetMonoManager();
  // The method has run by now and may have destroyed the behaviour. One whose declared return type
  // is not exactly IEnumerator counts as a plain call: it took effect, but no coroutine starts.
  if (result == nullptr || !IsInstanceAlive() ||
      GetMethodReturnClass(method) != manager->GetCommonClasses().iEnumerator)
    return nullptr;
  return StartCoroutineManaged(result, method);
}

Coroutine* MonoBehaviour::StartCoroutineAuto(MonoObject* enumerator) {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || !gameObject->IsActive()) {
    LogError(std::string("Coroutine couldn't be started because the the game object '") +
                 GetName() + "' is inactive!",
             GetInstanceID());
    return nullptr;
  }
  // No method is known here, so StopCoroutineByName cannot find this coroutine; StopAllCoroutines
  // can.
  return StartCoroutineManaged(enumerator, nullptr);
}

// Works on this behaviour's queued Continue calls, with MatchesMethodName choosing those whose
// coroutine was started from the named method.
void MonoBehaviour::StopCoroutineByName(const char* name) {
  if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    manager->CancelCallDelayed(this, &Coroutine::Continue, &Coroutine::MatchesMethodName,
                               const_cast<char*>(name));
}

// Queued calls are cancelled first; the loop then handles what is still listed, such as coroutines
// waiting on another coroutine or on an operation, which have no queued call.
void MonoBehaviour::StopAllCoroutines() {
  if (m_Coroutines.empty()) return;
  if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    manager->CancelCallDelayed(this, &Coroutine::Continue, nullptr, nullptr);
  while (!m_Coroutines.empty()) {
    Coroutine* coroutine = m_Coroutines.front().GetData();
    // Unlinking first makes the loop advance, and it must come before the Release calls below,
    // which may delete the record.
    coroutine->m_Node.RemoveFromList();
    coroutine->m_Owner = nullptr;
    if (Coroutine* awaited = coroutine->m_AwaitedCoroutine) {
      // Cleared so that the awaited coroutine, which may belong to another behaviour and run on,
      // neither steps nor releases this one when it ends.
      awaited->m_Waiter = nullptr;
      coroutine->m_AwaitedCoroutine = nullptr;
      Coroutine::Release(coroutine);
    } else if (coroutine->m_AwaitedOperation != nullptr) {
      // Drops the reference taken for the completion callback. If it was the last, Release also
      // clears that callback and lets go of the operation.
      Coroutine::Release(coroutine);
    }
  }
}
