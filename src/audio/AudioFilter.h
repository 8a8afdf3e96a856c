// AudioFilter (class 181, abstract): a built-in filter component owning one kit DSP of a fixed
// type, bypassed while the component is disabled; AudioReverbFilter (164) is the one kind.
// Neither class is registered at start-up: no scene or script makes them.
#pragma once

#include "audiokit/KitTypes.h"
#include "baseclasses/Behaviour.h"

class AudioFilter : public Behaviour {
  DECLARE_OBJECT_CLASS(AudioFilter, Behaviour, 181)
 public:
  static constexpr int kNoDSP = 0x10000;

  AudioFilter(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
  ~AudioFilter() override;

  // Pushes the parameters once loaded (the derived class's Update).
  void AwakeFromLoad(int mode) override;
  // Enabled and active: the DSP exists, has the parameters and is not bypassed.
  void AddToManager() override;
  void RemoveFromManager() override;

  // Makes the DSP of the filter's type (bypassed unless enabled); a failure leaves none.
  void CreateDSP();
  FMOD::DSP* GetDSP();
  FMOD::DSP* GetExistingDSP() const { return m_DSP; }
  void ReleaseDSP();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }

 protected:
  int m_DSPType = kNoDSP;
  FMOD::DSP* m_DSP = nullptr;
};
