/*
 * Holds the process's colour space in one atomic value and converts colours by it; any state but
 * linear, the uninitialised one included, returns the colour unchanged.
 */
#include "math/ColorSpace.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<int> gActiveColorSpace{kUninitializedColorSpace};
}

void SetActiveColorSpace(int colorSpace) {
  gActiveColorSpace.store(colorSpace, std::memory_order_release);
}

int GetActiveColorSpace() { return gActiveColorSpace.load(std::memory_order_acquire); }

float GammaToLinearSpace(float v) {
  // Negative input takes this straight segment too, so pow gets no negative base.
  if (v <= 0.04045f) return v / 12.92f;
  if (v < 1.0f) return std::pow((v + 0.055f) / 1.055f, 2.4f);
  return std::pow(v, 2.4f);
}

ColorRGBAf ConvertToActiveColorSpace(const ColorRGBAf& color) {
  if (GetActiveColorSpace() != kLinearColorSpace) return color;
  return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g),
                    GammaToLinearSpace(color.b), color.a);
}
