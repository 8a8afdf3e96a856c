// The uniform values one linked GL program was last given, by location. A program keeps its
// uniforms until it is linked again, so an upload of the value it already holds can be left out.
#pragma once

#include <cstdint>
#include <vector>

class ProgramUniformCacheGLES20 {
 public:
  // What a location holds: a vector of 1 to 4 floats, a 3x3 or a 4x4 matrix.
  enum Kind : uint8_t { kNone = 0, kVector1, kVector2, kVector3, kVector4, kMatrix3, kMatrix4 };

  // True when the value (floats of kind) differs from the one kept for location, or none is kept;
  // the value is then kept. Locations outside 0 … kMaxLocation - 1 are never kept (always true).
  bool Update(int location, Kind kind, const float* value);
  // Forgets every kept value (the program was linked again, or its state is unknown).
  void Clear() { m_Values.clear(); }

  static constexpr int kMaxLocation = 1024;
  static int FloatCount(Kind kind);

 private:
  struct Entry {
    Kind kind = kNone;
    float value[16];
  };
  std::vector<Entry> m_Values;
};
