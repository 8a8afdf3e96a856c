// Behaviour: a component that can be enabled and disabled. This is the part scene objects and
// messages rely on (the enabled flag); the behaviour update lists build on it.
#pragma once

#include "baseclasses/GameObject.h"

class Behaviour : public Korva::Component {
  DECLARE_OBJECT_CLASS(Behaviour, Korva::Component, 8)
 public:
  Behaviour(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

  bool GetEnabled() const { return m_Enabled != 0; }
  void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
  }

 private:
  UInt8 m_Enabled = 1;
};
