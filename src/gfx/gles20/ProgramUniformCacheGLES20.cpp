/*
 * Settles the uniform uploads that the inline check in Update passes on: a location's first value,
 * a change of kind, the smaller vectors and 3x3 matrices, and locations outside the kept range.
 */
#include "gfx/gles20/ProgramUniformCacheGLES20.h"

#include <cstring>

int ProgramUniformCacheGLES20::FloatCount(Kind kind) {
  switch (kind) {
    case kVector1:
      return 1;
    case kVector2:
      return 2;
    case kVector3:
      return 3;
    case kVector4:
      return 4;
    case kMatrix3:
      return 9;
    case kMatrix4:
      return 16;
    default:
      return 0;
  }
}

bool ProgramUniformCacheGLES20::UpdateSlow(int location, Kind kind, const float* value) {
  if (location < 0 || location >= kMaxLocation) return true;
  const size_t index = static_cast<size_t>(location);
  if (index >= m_Values.size()) m_Values.resize(index + 1);
  Entry& entry = m_Values[index];
  // A newly grown entry is kNone with its floats unset, so a change of kind copies without
  // comparing; only values stored under the same kind are ever compared.
  if (entry.kind != kind) {
    entry.kind = kind;
    std::memcpy(entry.value, value, static_cast<size_t>(FloatCount(kind)) * sizeof(float));
    return true;
  }
  switch (kind) {
    case kVector1:
      return Replace<1>(entry.value, value);
    case kVector2:
      return Replace<2>(entry.value, value);
    case kVector3:
      return Replace<3>(entry.value, value);
    case kVector4:
      return Replace<4>(entry.value, value);
    case kMatrix3:
      return Replace<9>(entry.value, value);
    case kMatrix4:
      return Replace<16>(entry.value, value);
    default:
      return true;
  }
}
