// The sampling settings every texture applies to its device texture (filter, anisotropy, mip
// bias, wrap), stored as "GLTextureSettings", and the process-wide anisotropy limits.
#pragma once

struct TextureSettings {
  int m_FilterMode = 1;  // 0 point, 1 bilinear, 2 trilinear
  int m_Aniso = 1;       // 0 turns anisotropic filtering off
  float m_MipBias = 0.0f;
  int m_WrapMode = 0;  // 0 repeat, 1 clamp

  void Reset() { *this = TextureSettings(); }
  // Clamps the filter mode to 0..2 and the wrap mode to 0..1.
  void CheckConsistency();
  // The anisotropy the device is given: 1 without anisotropy or with point filtering, else the
  // request held within the limits.
  int GetEffectiveAniso() const;
  // Sends the settings (without the mip bias, which reaches the texture environments) to the
  // device texture.
  void Apply(int textureID, int dimension, bool hasMipMap, int colorSpace) const;

  // Both values are stored; out-of-range ones are reported.
  static void SetAnisoLimits(int minimum, int maximum);
  static void GetAnisoLimits(int* minimum, int* maximum);

  static const char* GetTypeString() { return "GLTextureSettings"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
  }
};
