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

bool ProgramUniformCacheGLES20::Update(int location, Kind kind, const float* value) {
  if (location < 0 || location >= kMaxLocation) return true;
  const size_t index = static_cast<size_t>(location);
  if (index >= m_Values.size()) m_Values.resize(index + 1);
  Entry& entry = m_Values[index];
  // Bytes, not float equality: -0 against 0 and NaN payloads are uploads of their own.
  const size_t bytes = static_cast<size_t>(FloatCount(kind)) * sizeof(float);
  if (entry.kind == kind && std::memcmp(entry.value, value, bytes) == 0) return false;
  entry.kind = kind;
  std::memcpy(entry.value, value, bytes);
  return true;
}
