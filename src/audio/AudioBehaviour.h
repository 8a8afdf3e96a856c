// AudioBehaviour (class 180, abstract): the common base of the audio listener and the audio
// source; it adds nothing to Behaviour.
#pragma once

#include "baseclasses/Behaviour.h"

class AudioBehaviour : public Behaviour {
  DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, 180)
 public:
  AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};
