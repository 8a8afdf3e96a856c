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
    : GlobalGameManager(label, mode) {}

DelayedCallManager::~DelayedCallManager() {
  ClearAll();
  if (m_SpareNode != nullptr) DelayedCallNodes::Get().Free(m_SpareNode, sizeof(Node), 1);
}

DelayedCallManager::Node* DelayedCallManager::Insert(float due) {
  Node* node = m_SpareNode;
  m_SpareNode = nullptr;
  if (node == nullptr) node = static_cast<Node*>(DelayedCallNodes::Get().Allocate(sizeof(Node), 1));
  node->due = due;
  // The node goes behind the last call due no later: behind the last one of its own time when
  // there is one, else behind the last one of the closest earlier time. Most calls are due no
  // earlier than the last of all (a coroutine resuming next frame): no search then.
  Node* after;
  if (m_Last != nullptr && !(due < m_Last->due)) {
    after = m_Last;
    node->time = due == m_Last->due ? m_Last->time : m_Times.emplace_hint(m_Times.end(), due, node);
  } else {
    TimeIndex::iterator at = m_Times.lower_bound(due);
    if (at != m_Times.end() && !(due < at->first)) {
      after = at->second;
      node->time = at;
    } else {
      after = at == m_Times.begin() ? nullptr : std::prev(at)->second;
      node->time = m_Times.emplace_hint(at, due, node);
    }
  }
  node->time->second = node;
  node->prev = after;
  node->next = after != nullptr ? after->next : m_First;
  if (node->next != nullptr)
    node->next->prev = node;
  else
    m_Last = node;
  if (after != nullptr)
    after->next = node;
  else
    m_First = node;
  ++m_Count;
  return node;
}

void DelayedCallManager::Unlink(Node* node) {
  if (node == m_NextNode) m_NextNode = node->next;
  if (node == m_PassTail) m_PassTail = node->next;
  if (node->time->second == node) {
    // The last call of its time: the one before it takes its place, or the time goes.
    if (node->prev != nullptr && node->prev->time == node->time)
      node->time->second = node->prev;
    else
      m_Times.erase(node->time);
  }
  if (node->prev != nullptr)
    node->prev->next = node->next;
  else
    m_First = node->next;
  if (node->next != nullptr)
    node->next->prev = node->prev;
  else
    m_Last = node->prev;
  --m_Count;
}

void DelayedCallManager::FreeNode(Node* node) {
  if (m_SpareNode == nullptr)
    m_SpareNode = node;
  else
    DelayedCallNodes::Get().Free(node, sizeof(Node), 1);
}

void CallDelayed(DelayedCallFunction* callback, Object* object, float delay, void* userData,
                 float repeatRate, CleanupUserData* cleanup, int mode) {
  DelayedCallManager& manager = GetDelayedCallManager();
  // A due time that is not a number has no place in the time order (the index's ordering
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
  DelayedCallManager::Node* added = manager.Insert(static_cast<float>(due));
  // The record is written in place: copying one just built on the stack reads it back in wider
  // words than it was written in, which stalls the copy.
  DelayedCallManager::Callback& call = added->call;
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
  if (manager.m_InPass && manager.m_PassTail == nullptr && added->next == nullptr)
    manager.m_PassTail = added;
}

void DelayedCallManager::Update(int modeMask) {
  const float now = static_cast<float>(ActiveGameTime());
  const int frame = FrameCount();
  ++m_TimeStamp;
  // A pass that starts inside another one (from a callback) walks every call again.
  m_InPass = true;
  m_PassTail = nullptr;
  // Consecutive calls mostly belong to one object (a behaviour's coroutines): its lookup is
  // kept while no object has left the live map since, when the id still names that object.
  const InstanceIDMap& live = Object::GetLiveObjectMap();
  SInt32 foundID = 0;
  Object* found = nullptr;
  size_t foundMark = 0;
  Node* node = m_First;
  while (node != nullptr && node != m_PassTail && node->due <= now) {
    m_NextNode = node->next;
    Callback& call = node->call;
    // Calls added during this pass wait for the next one.
    if ((call.mode & modeMask) == 0 || call.timeStamp == m_TimeStamp || frame < call.frame) {
      node = m_NextNode;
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
      Remove(node);
      node = m_NextNode;
      continue;
    }
    if (call.repeat) {
      Callback copy = call;
      const float time = node->due;
      const float nextTime = time + copy.repeatRate;
      if (copy.mode & NotBeforeNextFrame) copy.frame = frame + 1;
      // A positive rate too small to move the stored time would be due again at once, for
      // ever; such a copy waits for the next pass.
      if (copy.repeatRate > 0.0f && !(nextTime > time)) copy.timeStamp = m_TimeStamp;
      // Insert before unlinking: a copy still due lands right behind the old node and becomes
      // the next node, so a positive rate catches up within the pass; a negative rate puts it
      // in front of the walk, so it runs at most once per pass.
      // A copy that still runs in this pass may land among the calls it added: the walk then
      // goes through them as usual.
      if (m_PassTail != nullptr && !(nextTime < m_PassTail->due)) m_PassTail = nullptr;
      Node* repeated = Insert(nextTime);
      repeated->call = copy;
      m_NextNode = node->next;
      Unlink(node);
      FreeNode(node);
      copy.call(object, copy.userData);
    } else {
      const Callback done = call;
      Unlink(node);
      FreeNode(node);
      done.call(object, done.userData);
      if (done.cleanup != nullptr && done.userData != nullptr) done.cleanup(done.userData);
    }
    node = m_NextNode;
  }
  m_NextNode = nullptr;
  m_PassTail = nullptr;
  m_InPass = false;
}

void DelayedCallManager::Remove(Node* node) {
  const Callback removed = node->call;
  Unlink(node);
  FreeNode(node);
  if (removed.cleanup != nullptr && removed.userData != nullptr) removed.cleanup(removed.userData);
}

template <class Predicate>
void DelayedCallManager::RemoveWhere(Predicate predicate) {
  for (Node* node = m_First; node != nullptr;) {
    Node* next = node->next;
    if (predicate(node->call)) Remove(node);
    node = next;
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
  for (const Node* node = m_First; node != nullptr; node = node->next) {
    const Callback& call = node->call;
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
  for (Node* node = m_First; node != nullptr; node = node->next)
    if (node->call.cleanup != nullptr && node->call.userData != nullptr)
      node->call.cleanup(node->call.userData);
  for (Node* node = m_First; node != nullptr;) {
    Node* next = node->next;
    DelayedCallNodes::Get().Free(node, sizeof(Node), 1);
    node = next;
  }
  m_First = m_Last = nullptr;
  m_Count = 0;
  m_Times.clear();
  m_NextNode = nullptr;
  m_PassTail = nullptr;
}

DelayedCallManager* GetDelayedCallManagerPtr() {
  return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManagerSlot));
}

DelayedCallManager& GetDelayedCallManager() { return *GetDelayedCallManagerPtr(); }
