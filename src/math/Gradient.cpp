/*
 * Evaluates a gradient by walking colour keys and alpha keys separately over their shared storage.
 * The segment is found with 16-bit times, while the blend fraction comes from the float time.
 */
#include "math/Gradient.h"

uint16_t GradientQuantizeTime(float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return static_cast<uint16_t>(static_cast<uint32_t>(t * 65535.0f + 0.5f));
}

float InverseLerpClamped(float from, float to, float value) {
  float d = value - from;
  // The difference is clamped, not the quotient: from 0 to 0.5, value 0.75 gives 1.5.
  if (d < 0.0f) d = 0.0f;
  if (d > 1.0f) d = 1.0f;
  float range = to - from;
  return d / (range < 1e-4f ? 1e-4f : range);
}

Gradient::Gradient() : m_NumColorKeys(2), m_NumAlphaKeys(2) {
  // Transfer handles all eight keys whatever the counts, so unused ones need defined values.
  for (int i = 0; i < kMaxKeys; ++i) {
    m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
    m_ColorTimes[i] = 0;
    m_AlphaTimes[i] = 0;
  }
  m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
  m_ColorTimes[0] = m_AlphaTimes[0] = GradientQuantizeTime(0.0f);
  m_ColorTimes[1] = m_AlphaTimes[1] = GradientQuantizeTime(1.0f);
}

ColorRGBA32 Gradient::Evaluate(float time) const {
  ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
  uint16_t q = GradientQuantizeTime(time);

  // Loaded data may carry counts above the eight stored keys; never read past them.
  int colorKeys = m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys;
  int alphaKeys = m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys;

  for (int i = 0; i < colorKeys; ++i) {
    // Before the first key p equals i, so both ends are the same colour and the fraction has no
    // effect. Past the last key the loop ends with that key's colour, and with no keys white
    // remains.
    if (q < m_ColorTimes[i]) {
      int p = i == 0 ? 0 : i - 1;
      ColorRGBAf c0(m_Keys[p]), c1(m_Keys[i]);
      float f = InverseLerpClamped(GradientDequantizeTime(m_ColorTimes[p]),
                                   GradientDequantizeTime(m_ColorTimes[i]), time);
      color = Lerp(c0, c1, f);
      break;
    }
    color = ColorRGBAf(m_Keys[i]);
  }

  float alpha = 1.0f;
  for (int i = 0; i < alphaKeys; ++i) {
    if (q < m_AlphaTimes[i]) {
      int p = i == 0 ? 0 : i - 1;
      float a0 = m_Keys[p].a / 255.0f, a1 = m_Keys[i].a / 255.0f;
      float f = InverseLerpClamped(GradientDequantizeTime(m_AlphaTimes[p]),
                                   GradientDequantizeTime(m_AlphaTimes[i]), time);
      // With alpha 0 at time 0 and 255 at time 1, time 0.25 gives 0.25, stored as byte 64.
      alpha = f * a1 + (1.0f - f) * a0;
      break;
    }
    alpha = m_Keys[i].a / 255.0f;
  }

  color.a = alpha;
  return ColorRGBA32(color);
}
