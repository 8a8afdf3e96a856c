// The uniform values one linked GL program was last given, by location. A program keeps its
// uniforms until it is linked again, so an upload of the value it already holds can be left out.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class ProgramUniformCacheGLES20 {
 public:
  // What a location holds: a vector of 1 to 4 floats, a 3x3 or a 4x4 matrix.
  enum Kind : uint8_t { kNone = 0, kVector1, kVector2, kVector3, kVector4, kMatrix3, kMatrix4 };

  // True when the value (floats of kind) differs from the one kept for location, or none is kept;
  // the value is then kept. Locations outside 0 … kMaxLocation - 1 are never kept (always true).
  // Inline for the common case, a location already holding a value of the same kind: every
  // draw's uniforms pass through here.
  bool Update(int location, Kind kind, const float* value) {
    const size_t index = static_cast<size_t>(location);
    if (location >= 0 && index < m_Values.size() && m_Values[index].kind == kind) {
      // Bytes, not float equality: -0 against 0 and NaN payloads are uploads of their own.
      float* kept = m_Values[index].value;
      switch (kind) {
        case kVector4:
          return Replace<4>(kept, value);
        case kMatrix4:
          return Replace<16>(kept, value);
        default:
          break;
      }
    }
    return UpdateSlow(location, kind, value);
  }
  // Forgets every kept value (the program was linked again, or its state is unknown).
  void Clear() { m_Values.clear(); }

  static constexpr int kMaxLocation = 1024;
  static int FloatCount(Kind kind);

 private:
  // Compares and keeps a value of a fixed size, so that both stay a few inline moves.
  template <size_t Floats>
  static bool Replace(float* kept, const float* value) {
    if (std::memcmp(kept, value, Floats * sizeof(float)) == 0) return false;
    std::memcpy(kept, value, Floats * sizeof(float));
    return true;
  }
  bool UpdateSlow(int location, Kind kind, const float* value);

  struct Entry {
    Kind kind = kNone;
    float value[16];
  };
  std::vector<Entry> m_Values;
};
