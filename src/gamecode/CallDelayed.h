// DelayedCallManager (class 98, manager slot 9): callbacks run at a game time, once or
// repeatedly, by passes that the frame runs at fixed points with a mode mask. Every call
// belongs to an object and is dropped, with its cleanup, once that object is gone.
#pragma once

#include <functional>
#include <map>

#include "baseclasses/GameManager.h"
#include "containers/PoolNodeAllocator.h"

typedef void DelayedCallFunction(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
// Whether a call's user data matches the given one (CancelCallDelayed).
typedef bool ShouldCancelCall(void* callUserData, void* givenUserData);

// The calls' nodes and the nodes of their time index come from one process-wide pool
// ("mempoolalloc", 32768-byte bubbles).
struct DelayedCallNodes {
  static NodePool& Get();
};
template <class T>
using DelayedCallAllocator = PoolNodeAllocator<T, DelayedCallNodes>;

class DelayedCallManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager, 98)
 public:
  // Mode bits of a call; a pass runs the calls that share a bit with its mask.
  enum {
    FixedStep = 1,           // after each fixed step's physics step
    AfterUpdate = 2,         // after the update list and after the late-update list
    FrameStart = 4,          // before the fixed-step loop
    NotBeforeNextFrame = 8,  // not a pass: the call may run only from the next frame on
    AfterLevelLoad = 16,     // after a level has finished loading
    EndOfFrame = 32,         // after the cameras and the GUI have rendered
  };

  struct Callback {
    int frame;         // first frame count at which it may run; -1 for any
    float repeatRate;  // seconds added to the time after each run
    bool repeat;       // repeatRate != 0
    void* userData;
    DelayedCallFunction* call;
    CleanupUserData* cleanup;  // may be null
    SInt32 object;             // instance id of the object the call belongs to
    int mode;                  // mode bits
    int timeStamp;             // the pass counter when the call was added
  };
  struct Node;
  // The last node of each due time (game time in seconds) held by some call.
  typedef std::map<float, Node*, std::less<float>,
                   DelayedCallAllocator<std::pair<const float, Node*>>>
      TimeIndex;
  // A pending call: a link of the list of every call in due-time order, equal times in the
  // order of adding. Adding after the last node of its time (or of the closest earlier time)
  // and removing are a few link writes; the index changes only when a time comes or goes, and
  // most calls (coroutines resuming next frame) share their time with the call added before.
  struct Node {
    Node* prev;
    Node* next;
    TimeIndex::iterator time;  // the entry of this node's due time
    Callback call;
    float due;
  };

  DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
  ~DelayedCallManager() override;  // ClearAll

  // One pass over the due calls whose mode shares a bit with modeMask.
  virtual void Update(int modeMask);

  // Removes every call of the object with that callback whose user data match accepts (every
  // such call without match); then those of the object with callback a or b; then all of them.
  void CancelCallDelayed(Object* object, DelayedCallFunction* callback, ShouldCancelCall* match,
                         void* userData);
  // Whether a call of the object with that callback and matching user data is pending.
  bool HasDelayedCall(Object* object, DelayedCallFunction* callback, ShouldCancelCall* match,
                      void* userData) const;
  void CancelCallDelayedEither(Object* object, DelayedCallFunction* a, DelayedCallFunction* b);
  void CancelAllCallDelayed(Object* object);
  // Runs every cleanup (time order) and drops every call.
  void ClearAll();

  size_t GetCallCount() const { return m_Count; }

 private:
  friend void CallDelayed(DelayedCallFunction*, Object*, float, void*, float, CleanupUserData*,
                          int);
  // A node for a call due at that time, linked after every call due no later.
  Node* Insert(float due);
  // Takes the node out of the order and the index; the pass's next node and tail move past it.
  void Unlink(Node* node);
  // Unlinks the node, frees it, then runs its cleanup.
  void Remove(Node* node);
  template <class Predicate>
  void RemoveWhere(Predicate predicate);
  void FreeNode(Node* node);

  Node* m_First = nullptr;
  Node* m_Last = nullptr;
  size_t m_Count = 0;
  TimeIndex m_Times;
  Node* m_NextNode = nullptr;  // the pass's next node; null at the end
  // During a pass, the first of the calls at the end of the order that were all added by this
  // pass (null when there is no such run): the walk stops there, as it would skip them all.
  Node* m_PassTail = nullptr;
  // The node of the last call a pass ran, kept for the next call to be added (a coroutine
  // that resumes adds one at once), so that the pair costs no pool round trip.
  Node* m_SpareNode = nullptr;
  int m_TimeStamp = 0;
  bool m_InPass = false;
};

DelayedCallManager* GetDelayedCallManagerPtr();  // null before it exists
DelayedCallManager& GetDelayedCallManager();

// Schedules callback(object, userData) at the active game time + delay (seconds; exactly 0
// means due at once), repeating every repeatRate seconds when that is not 0 (a negative rate
// runs at most once per pass). cleanup(userData) runs when a non-repeating call has run and
// when a call is removed. A delay or rate that is not a number is refused with an error, its
// user data cleaned up.
void CallDelayed(DelayedCallFunction* callback, Object* object, float delay = 0.0f,
                 void* userData = nullptr, float repeatRate = 0.0f,
                 CleanupUserData* cleanup = nullptr,
                 int mode = DelayedCallManager::FixedStep | DelayedCallManager::AfterUpdate);
