// The engine's small seedable pseudo-random generator: 128-bit xorshift over four 32-bit words.
// Every user owns its own instance (copyable, no allocation, no lock), so sequences are
// reproducible per user.
#pragma once

#include <cstdint>

#include "math/Vector3f.h"

class Rand {
 public:
  explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

  // x = seed; y = seed·1812433253 + 1; z = seed·88293849 + 1812433254;
  // w = seed·1790253981 + 1900727103 (all modulo 2^32).
  void SetSeed(uint32_t seed) {
    x = seed;
    y = seed * 1812433253u + 1u;
    z = seed * 88293849u + 1812433254u;
    w = seed * 1790253981u + 1900727103u;
  }

  uint32_t Get() {
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }

  // The low 23 bits of v times the float one step above 2^-23: [0, 1], with 1 reachable.
  static float GetFloatFromInt(uint32_t v);

  // The unit float of the next value.
  float GetFloat() { return GetFloatFromInt(Get()); }

  uint32_t GetState(int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

 private:
  uint32_t x, y, z, w;
};

inline float RandomUnitFloat(Rand& r) { return r.GetFloat(); }
// a·r + b·(1 − r) with r the unit float: r = 0 gives b, r = 1 gives a.
inline float RangedRandom(Rand& r, float a, float b) {
  float u = r.GetFloat();
  return a * u + b * (1.0f - u);
}
// min < max: min + (Get() mod (max − min)), in [min, max); min > max: min − (Get() mod
// (min − max)); equal: min without a draw. Differences are taken as unsigned 32-bit values.
int RangedRandomInt(Rand& r, int min, int max);
// (RangedRandom(−e.x, e.x), RangedRandom(−e.y, e.y), RangedRandom(−e.z, e.z)), drawn x, y, z.
Vector3f RandomPointInsideCube(Rand& r, const Vector3f& extents);
// A point on the unit sphere from two draws: z = 1 − 2u, angle = RangedRandom(0, 2π).
Vector3f RandomUnitVector(Rand& r);

// The five process-wide generators shared by engine subsystems; generator i (0 to 4) is seeded
// with i + 1 at start-up and again on every single-mode level load. The legacy particles use
// generator 1 (the animator's random force), 2 (ellipsoid emitter set-up) and 4 (emission
// counts).
inline constexpr int kSharedRandCount = 5;
Rand& GetSharedRand(int index);
void ReseedSharedRandomGenerators();
// A recorded run's seed: the script generator is seeded with it, and shared generator i with
// seed + i + 1 from now on (also at level loads), so seed 0 keeps the start-up seeds.
void SeedRandomGenerators(uint32_t seed);

// The script API's generator (KorvaEngine.Random), seeded at start-up with the calendar time in
// whole seconds; the native side of its internal calls.
Rand& GetScriptingRand();
namespace ScriptingRandom {
void SetSeed(int seed);
float GetValue();
float Range(float min, float max);
int RangeInt(int min, int max);
Vector3f GetOnUnitSphere();
}  // namespace ScriptingRandom
