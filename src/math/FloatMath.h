// Single-precision constants and scalar helpers shared by the math types.
#pragma once

#include <cmath>

// π, 2π and π/2 rounded to float, as every angle formula of the engine uses them.
inline constexpr float kPI = 3.14159265358979323846f;      // 3.1415927
inline constexpr float k2PI = 6.28318530717958647692f;     // 6.2831855
inline constexpr float kHalfPI = 1.57079632679489661923f;  // 1.5707964

// Shared tolerance of every too-short-to-normalise test.
inline constexpr float kLengthTolerance = 1e-5f;

// 1 / sqrt(x) with a true square root and division.
inline float InvSqrt(float x) { return 1.0f / std::sqrt(x); }

// Degrees to radians, evaluated as (d / 360 + d / 360) · π.
inline float Deg2Rad(float degrees) {
  float half = degrees / 360.0f;
  return (half + half) * kPI;
}

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
