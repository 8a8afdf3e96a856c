// ParticleAnimator (class 12): ages, moves, grows and colours the particles of its scene
// object's emitter once a frame, removes the dead ones, and can destroy the scene object once a
// burst has died out (autodestruct).
#pragma once

#include "baseclasses/GameObject.h"
#include "legacyparticles/Particle.h"

class ParticleAnimator : public Korva::Component {
  DECLARE_OBJECT_CLASS(ParticleAnimator, Korva::Component, 12)
 public:
  static constexpr int kColorKeys = 5;

  ParticleAnimator(MemoryLabel label, ObjectCreationMode mode);

  void UpdateAnimator(ParticleArray& particles, ParticleEmitterInfo& info, float deltaTime);
  bool IsAutodestructPending(const ParticleEmitterInfo& info) const;

  // Script-facing colour keys as floats (byte / 255).
  void GetColorAnimation(ColorRGBAf out[kColorKeys]) const;
  // Null with the script exception's text when the array is not exactly five colours: "(null)"
  // for a missing array (a null-reference exception), otherwise the engine exception's text.
  const char* SetColorAnimation(const ColorRGBAf* colors, int count);
  // 0 off, 1 armed, 2 armed after particles existed.
  int GetAutodestructState() const { return m_Autodestruct; }
  void SetAutodestruct(bool value) { m_Autodestruct = value ? 1 : 0; }

  bool m_DoesAnimateColor = true;
  ColorRGBA32 m_ColorAnimation[kColorKeys];
  Vector3f m_WorldRotationAxis;  // radians per second
  Vector3f m_LocalRotationAxis;
  float m_SizeGrow = 0.0f;
  Vector3f m_RndForce;
  Vector3f m_Force;
  float m_Damping = 1.0f;
  bool m_StopSimulation = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]",
                                                      "colorAnimation[2]", "colorAnimation[3]",
                                                      "colorAnimation[4]"};
    for (int i = 0; i < kColorKeys; ++i) transfer.Transfer(m_ColorAnimation[i], kKeyNames[i], 2048);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", 2048);
    transfer.Transfer(m_RndForce, "rndForce", 2048);
    transfer.Transfer(m_Force, "force", 2048);
    transfer.Transfer(m_Damping, "damping", 2048);
    transfer.Transfer(m_StopSimulation, "stopSimulation", 1);
    // Stored as a flag; reading true keeps a counter that is already armed.
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
      m_Autodestruct = autodestruct ? (m_Autodestruct != 0 ? m_Autodestruct : 1) : 0;
  }

 private:
  int m_Autodestruct = 0;
};
