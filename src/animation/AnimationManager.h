// AnimationManager (class 71, manager slot 8): drives the playing Animation components, the
// animate-physics ones once per fixed step and the others once per frame. Components join and
// leave its two lists themselves; the manager only walks them, safely against changes.
#pragma once

#include "baseclasses/GameManager.h"
#include "containers/LinkedList.h"

class Animation;

class AnimationManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(AnimationManager, GlobalGameManager, 71)
 public:
  typedef List<Animation> AnimationList;

  AnimationManager(MemoryLabel label, ObjectCreationMode mode);
  ~AnimationManager() override;

  // Advances the fixed-step list inside a fixed step, else the frame list, with the time
  // manager's current time. A component removed before its turn is skipped; one that joins
  // during the walk is updated from the next walk on.
  void Update();
  // Links the component at the end of the list its animate-physics flag chooses.
  void Join(Animation& animation);

  AnimationList& GetUpdateList() { return m_UpdateList; }
  AnimationList& GetFixedUpdateList() { return m_FixedUpdateList; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 private:
  AnimationList m_UpdateList;
  AnimationList m_FixedUpdateList;
};

AnimationManager* GetAnimationManagerPtr();
