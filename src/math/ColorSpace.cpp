#include "math/ColorSpace.h"

#include <atomic>

namespace {
std::atomic<int> gActiveColorSpace{kUninitializedColorSpace};
}

void SetActiveColorSpace(int colorSpace) {
  gActiveColorSpace.store(colorSpace, std::memory_order_release);
}

int GetActiveColorSpace() { return gActiveColorSpace.load(std::memory_order_acquire); }
