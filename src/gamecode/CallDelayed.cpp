#include "gamecode/CallDelayed.h"

#include <cmath>
#include <iterator>

#include "baseclasses/InstanceIDMap.h"
#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "input/TimeManager.h"

IMPLEMENT_OBJECT_CLASS(DelayedCallManager, false)

namespace {

double ActiveGameTime() {
  const TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetCurTime() : 0.0;
}

int FrameCount() {
  const TimeManager* time = GetTimeManagerPtr();
  return time != nullptr ? time->GetFrameCount() : 0;
}

}  // namespace

NodePool& DelayedCallNodes::Get() {
  static constinit NodePool pool("mempoolalloc", 32768);
  return pool;
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_NextIterator(m_CallObjects.end()),
      m_PassTail(m_CallObjects.end()) {}

DelayedCallManager::~DelayedCallManager() { ClearAll(); }

void CallDelayed(DelayedCallFunction* callback, Object* object, float delay, void* userData,
                 float repeatRate, CleanupUserData* cleanup, int mode) {
  DelayedCallManager& manager = GetDelayedCallManager();
  // A due time that is not a number has no place in the time order (the container's ordering
  // would break): the call is refused, and its user data cleaned up.
  if (std::isnan(delay) || std::isnan(repeatRate)) {
    LogError("A delayed call with a delay or repeat rate that is not a number was refused");
    if (cleanup != nullptr) cleanup(userData);
    return;
  }
  // A delay of exactly 0 is due at once, even in a pass that runs at time 0.
  const TimeManager* time = GetTimeManagerPtr();
  const double now = time != nullptr ? time->GetCurTime() : 0.0;
  const double due = now + (delay == 0.0f ? -1.0 : static_cast<double>(delay));
  // Most calls are due after all others (a coroutine resuming next frame): the end, tried first,
  // is then where a search from the root would end too. Otherwise the search runs as usual.
  DelayedCallManager::Container& calls = manager.m_CallObjects;
  DelayedCallManager::Container::iterator added;
  if (!manager.m_SpareNode.empty()) {
    manager.m_SpareNode.key() = static_cast<float>(due);
    added = calls.insert(calls.end(), std::move(manager.m_SpareNode));
  } else {
    added =
        calls.emplace_hint(calls.end(), static_cast<float>(due), DelayedCallManager::Callback());
  }
  // The record is written in place: copying one just built on the stack reads it back in wider
  // words than it was written in, which stalls the copy.
  DelayedCallManager::Callback& call = added->second;
  const int frame = time != nullptr ? time->GetFrameCount() : 0;
  call.frame = (mode & DelayedCallManager::NotBeforeNextFrame) ? frame + 1 : -1;
  call.repeatRate = repeatRate;
  call.repeat = repeatRate != 0.0f;
  call.userData = userData;
  call.call = callback;
  call.cleanup = cleanup;
  call.object = object != nullptr ? object->GetInstanceID() : 0;
  call.mode = mode;
  call.timeStamp = manager.m_TimeStamp;
  // A call added by a running pass at the very end starts the run of calls the pass skips.
  if (manager.m_InPass && manager.m_PassTail == calls.end() && std::next(added) == calls.end())
    manager.m_PassTail = added;
}

void DelayedCallManager::Update(int modeMask) {
  const float now = static_cast<float>(ActiveGameTime());
  const int frame = FrameCount();
  ++m_TimeStamp;
  // A pass that starts inside another one (from a callback) walks every call again.
  m_InPass = true;
  m_PassTail = m_CallObjects.end();
  // Consecutive calls mostly belong to one object (a behaviour's coroutines): its lookup is
  // kept while no object has left the live map since, when the id still names that object.
  const InstanceIDMap& live = Object::GetLiveObjectMap();
  SInt32 foundID = 0;
  Object* found = nullptr;
  size_t foundMark = 0;
  Container::iterator it = m_CallObjects.begin();
  while (it != m_CallObjects.end() && it != m_PassTail && it->first <= now) {
    m_NextIterator = std::next(it);
    Callback& call = it->second;
    // Calls added during this pass wait for the next one.
    if ((call.mode & modeMask) == 0 || call.timeStamp == m_TimeStamp || frame < call.frame) {
      it = m_NextIterator;
      continue;
    }
    Object* object = found;
    if (call.object != foundID || found == nullptr || live.EraseCount() != foundMark) {
      object = Object::LookupInstanceID(call.object);
      foundID = call.object;
      found = object;
      foundMark = live.EraseCount();
    }
    if (object == nullptr) {
      Remove(it);
      it = m_NextIterator;
      continue;
    }
    if (call.repeat) {
      Callback copy = call;
      const float time = it->first;
      const float nextTime = time + copy.repeatRate;
      if (copy.mode & NotBeforeNextFrame) copy.frame = frame + 1;
      // A positive rate too small to move the stored time would be due again at once, for
      // ever; such a copy waits for the next pass.
      if (copy.repeatRate > 0.0f && !(nextTime > time)) copy.timeStamp = m_TimeStamp;
      // Insert before erasing: a copy still due lands right behind the old node and becomes
      // the next node, so a positive rate catches up within the pass; a negative rate puts it
      // in front of the walk, so it runs at most once per pass.
      // A copy that still runs in this pass may land among the calls it added: the walk then
      // goes through them as usual.
      if (m_PassTail != m_CallObjects.end() && !(nextTime < m_PassTail->first))
        m_PassTail = m_CallObjects.end();
      m_CallObjects.insert(std::make_pair(nextTime, copy));
      m_NextIterator = std::next(it);
      m_CallObjects.erase(it);
      copy.call(object, copy.userData);
    } else {
      const Callback done = call;
      m_SpareNode = m_CallObjects.extract(it);
      done.call(object, done.userData);
      if (done.cleanup != nullptr && done.userData != nullptr) done.cleanup(done.userData);
    }
    it = m_NextIterator;
  }
  m_NextIterator = m_CallObjects.end();
  m_PassTail = m_CallObjects.end();
  m_InPass = false;
}

void DelayedCallManager::Remove(Container::iterator it) {
  if (it == m_NextIterator) ++m_NextIterator;
  if (it == m_PassTail) ++m_PassTail;
  const Callback removed = it->second;
  m_CallObjects.erase(it);
  if (removed.cleanup != nullptr && removed.userData != nullptr) removed.cleanup(removed.userData);
}

template <class Predicate>
void DelayedCallManager::RemoveWhere(Predicate predicate) {
  for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();) {
    Container::iterator next = std::next(it);
    if (predicate(it->second)) Remove(it);
    it = next;
  }
}

void DelayedCallManager::CancelCallDelayed(Object* object, DelayedCallFunction* callback,
                                           ShouldCancelCall* match, void* userData) {
  const SInt32 id = object != nullptr ? object->GetInstanceID() : 0;
  RemoveWhere([&](const Callback& call) {
    return call.object == id && call.call == callback &&
           (match == nullptr || match(call.userData, userData));
  });
}

bool DelayedCallManager::HasDelayedCall(Object* object, DelayedCallFunction* callback,
                                        ShouldCancelCall* match, void* userData) const {
  const SInt32 id = object != nullptr ? object->GetInstanceID() : 0;
  for (const auto& [time, call] : m_CallObjects) {
    if (call.object == id && call.call == callback &&
        (match == nullptr || match(call.userData, userData)))
      return true;
  }
  return false;
}

void DelayedCallManager::CancelCallDelayedEither(Object* object, DelayedCallFunction* a,
                                                 DelayedCallFunction* b) {
  const SInt32 id = object != nullptr ? object->GetInstanceID() : 0;
  RemoveWhere([&](const Callback& call) {
    return call.object == id && (call.call == a || call.call == b);
  });
}

void DelayedCallManager::CancelAllCallDelayed(Object* object) {
  const SInt32 id = object != nullptr ? object->GetInstanceID() : 0;
  RemoveWhere([&](const Callback& call) { return call.object == id; });
}

void DelayedCallManager::ClearAll() {
  for (auto& entry : m_CallObjects)
    if (entry.second.cleanup != nullptr && entry.second.userData != nullptr)
      entry.second.cleanup(entry.second.userData);
  m_CallObjects.clear();
  m_SpareNode = Container::node_type();
  m_NextIterator = m_CallObjects.end();
  m_PassTail = m_CallObjects.end();
}

DelayedCallManager* GetDelayedCallManagerPtr() {
  return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManagerSlot));
}

DelayedCallManager& GetDelayedCallManager() { return *GetDelayedCallManagerPtr(); }
