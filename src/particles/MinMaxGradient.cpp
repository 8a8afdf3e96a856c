/*
 * Evaluates colour parameters, blending two colours in integer bytes but two gradients in floating
 * point, so the two random modes round differently.
 */
#include "particles/MinMaxGradient.h"

#include <cmath>

namespace {

uint8_t BlendByte(int min, int max, int f) {
  // Signed arithmetic allows a falling channel: 200 to 100 with f = 128 gives -12800 >> 8 = -50,
  // hence 150. Since f stops at 255 but the divisor is 256, 0 to 255 reaches just 254.
  int delta = (max - min) * f;
  // Arithmetic shift rounds towards minus infinity, as the packed blend does.
  return static_cast<uint8_t>(min + (delta >> 8));
}

}  // namespace

ColorRGBA32 BlendColorBytes(const ColorRGBA32& min, const ColorRGBA32& max, int f) {
  return ColorRGBA32(BlendByte(min.r, max.r, f), BlendByte(min.g, max.g, f),
                     BlendByte(min.b, max.b, f), BlendByte(min.a, max.a, f));
}

ColorRGBA32 MultiplyColorBytes(const ColorRGBA32& a, const ColorRGBA32& b) {
  return ColorRGBA32(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                     static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255));
}

ColorRGBAf MinMaxGradient::Evaluate(float t, float r) const {
  switch (minMaxState) {
    case kGradientModeColor:
      return ColorRGBAf(maxColor);
    case kGradientModeRandomBetweenTwoColors: {
      // Rounds to the nearest of 0 to 255; r = 0.5 gives 128.
      int f = static_cast<int>(r * 255.0f + 0.5f);
      return ColorRGBAf(BlendColorBytes(minColor, maxColor, f));
    }
    case kGradientModeRandomBetweenTwoGradients: {
      ColorRGBAf lo(minGradient.Evaluate(t)), hi(maxGradient.Evaluate(t));
      return Lerp(lo, hi, r);
    }
    // Gradient mode and any unknown stored state both land here.
    default:
      return ColorRGBAf(maxGradient.Evaluate(t));
  }
}
