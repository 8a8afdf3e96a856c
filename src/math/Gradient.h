// Fixed-size colour gradient of up to 8 colour keys and 8 alpha keys sharing one array of
// colours (the colour of key i is keyi's r, g, b; alpha key i is keyi's a byte). Key times are
// 16-bit, 0 to 65535 for 0 to 1, expected in ascending order. Evaluated by the particles.
#pragma once

#include <cstdint>

#include "math/ColorRGBA.h"

// t clamped to [0, 1], then (t · 65535 + 0.5) truncated.
uint16_t GradientQuantizeTime(float t);
// k / 65535.
inline float GradientDequantizeTime(uint16_t k) { return static_cast<float>(k) / 65535.0f; }
// (value − from) clamped to [0, 1], divided by (to − from), or by 1e-4 when that is below 1e-4.
float InverseLerpClamped(float from, float to, float value);

class Gradient {
 public:
  static constexpr int kMaxKeys = 8;

  // Opaque white over the whole range: two colour and two alpha keys at times 0 and 1.
  Gradient();
  ~Gradient() {}

  ColorRGBA32 Evaluate(float time) const;

  ColorRGBA32 m_Keys[kMaxKeys];
  uint16_t m_ColorTimes[kMaxKeys];
  uint16_t m_AlphaTimes[kMaxKeys];
  uint8_t m_NumColorKeys;
  uint8_t m_NumAlphaKeys;

  static const char* GetTypeString() { return "GradientNEW"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                    "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i) transfer.Transfer(m_Keys[i], kKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i) transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i) transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    transfer.Align();
  }
};
