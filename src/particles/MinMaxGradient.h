// MinMaxGradient: a particle colour parameter that is a colour, a gradient over normalised time,
// or a random blend (by the particle's random value) between two colours or two gradients.
#pragma once

#include "math/ColorRGBA.h"
#include "math/Gradient.h"

enum MinMaxGradientState : int16_t {
  kGradientModeColor = 0,
  kGradientModeGradient = 1,
  kGradientModeRandomBetweenTwoColors = 2,
  kGradientModeRandomBetweenTwoGradients = 3,
};

// min + ((max − min) · f) / 256 per byte, the division rounding towards minus infinity.
ColorRGBA32 BlendColorBytes(const ColorRGBA32& min, const ColorRGBA32& max, int f);
// floor(a · b / 255) per byte.
ColorRGBA32 MultiplyColorBytes(const ColorRGBA32& a, const ColorRGBA32& b);

class MinMaxGradient {
 public:
  ColorRGBAf Evaluate(float t, float r) const;
  ColorRGBA32 Evaluate32(float t, float r) const { return ColorRGBA32(Evaluate(t, r)); }

  Gradient maxGradient;
  Gradient minGradient;
  ColorRGBA32 minColor{255, 255, 255, 255};
  ColorRGBA32 maxColor{255, 255, 255, 255};
  int16_t minMaxState = kGradientModeColor;

  static const char* GetTypeString() { return "MinMaxGradient"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
  }
};
