// Behaviour: a component that can be switched on and off and that takes part in the per-frame
// updates. It counts as added while it is enabled and on an active scene object, and registers
// with the update lists it needs (AddToManager) on that transition and unregisters on the reverse.
#pragma once

#include "baseclasses/GameObject.h"

class Behaviour : public Korva::Component {
  DECLARE_OBJECT_CLASS(Behaviour, Korva::Component, 8)
 public:
  Behaviour(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

  // Called by the update lists; nothing in the base.
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  // Nothing when the value is unchanged; otherwise stores it and registers or unregisters
  // according to whether the scene object is active.
  virtual void SetEnabled(bool value);
  // Link and unlink the behaviour's list nodes; each class with update callbacks decides which
  // lists. The lists live in the game code, so the base has nothing to link.
  virtual void AddToManager() {}
  virtual void RemoveFromManager() {}

  bool GetEnabled() const { return m_Enabled != 0; }
  // Registered exactly while active and enabled.
  void UpdateEnabledState(bool active);
  bool IsAddedToManager() const { return m_IsAdded != 0; }

  void AwakeFromLoad(int mode) override;  // then UpdateEnabledState(IsActive())
  void Deactivate(int mode) override;     // UpdateEnabledState(false); the enabled flag stays

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
  }

 private:
  UInt8 m_Enabled = 1;
  UInt8 m_IsAdded = 0;  // not stored
};
