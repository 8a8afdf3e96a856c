// Internal calls of the managed math value types (Bounds, Mathf, Matrix4x4, Quaternion) and of
// KorvaEngine.Random, over the engine's math and its scripting generator.
#include <cmath>

#include "core/Logging.h"
#include "math/Rand.h"
#include "script/InternalCalls.h"

// Passes managed math calls on to the engine's math. Pointer arguments are read without a null
// check, so the managed side must pass valid ones, and results go back by value. The matrix and
// quaternion calls depend on their arguments alone, while the Random calls at the end work on
// state held by ScriptingRandom, so there the order of seeding and drawing matters.
MonoBoolean Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB* bounds,
                                                          const Vector3f* point) {
  return bounds->IsInside(*point) ? 1 : 0;
}

MonoBoolean Mathf_CUSTOM_IsPowerOfTwo(int value) {
  // Clearing the lowest set bit leaves zero when at most one bit was set: 8 & 7 is 0 and gives 1,
  // 6 & 5 is 4 and gives 0. Zero also gives 1, because the unsigned subtraction wraps to all ones.
  const uint32_t bits = static_cast<uint32_t>(value);
  return (bits & (bits - 1u)) == 0 ? 1 : 0;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m) {
  Matrix4x4f result = *m;
  InvertMatrix4x4(result, result);
  return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m) {
  Matrix4x4f result = *m;
  TransposeMatrix4x4(result);
  return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation,
                                              const Vector3f* scale) {
  Matrix4x4f result;
  result.SetTRS(*position, *rotation, *scale);
  return result;
}

// The axis need not be unit length: the sine is divided by its length.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis) {
  // The angle is in degrees. For 90 about (0, 2, 0), half is 0.7854 and s is 0.7071 / 2, so the
  // result is (0, 0.7071, 0, 0.7071).
  const float radians = angle / 360.0f * 2.0f * 3.14159274f;
  const float length = Magnitude(*axis);
  // Written as a negated test so that a NaN length is refused too, and the division below never
  // sees a zero length.
  if (!(length > 9.99999997e-07f)) return Quaternionf::Identity();
  const float half = radians * 0.5f;
  const float s = std::sin(half) / length;
  return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* from,
                                                           const Vector3f* to) {
  return FromToQuaternionSafe(*from, *to);
}

// A forward parallel to up still turns z onto forward; only a zero forward is refused.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward,
                                                         const Vector3f* up) {
  Quaternionf q = Quaternionf::Identity();
  if (LookRotationToQuaternion(*forward, *up, &q)) return q;
  const float length = Magnitude(*forward);
  // This fallback ignores up. Lengths up to kLengthTolerance count as zero and go on to the log
  // message.
  if (length > kLengthTolerance) return FromToQuaternion(Vector3f::kAxisZ, *forward / length);
  LogAt(kLogModeLog, "Look rotation viewing vector is zero",
        LogSite{"Runtime/ExportGenerated/iPhonePlayer-armv7/Math", 53});
  return q;
}

// t is clamped to 0..1; a NaN passes through unchanged.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* from, const Quaternionf* to,
                                                  float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return Slerp(*from, *to, t);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* q) { return Inverse(*q); }

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler) {
  return EulerToQuaternion(*euler);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* q) {
  // Normalized first because a script can pass a quaternion of any length.
  return QuaternionToEuler(NormalizeSafe(*q));
}

void Random_Set_Custom_PropSeed(int seed) { ScriptingRandom::SetSeed(seed); }

float Random_Get_Custom_PropValue() { return ScriptingRandom::GetValue(); }

float Random_CUSTOM_Range(float min, float max) { return ScriptingRandom::Range(min, max); }

int Random_CUSTOM_RandomRangeInt(int min, int max) { return ScriptingRandom::RangeInt(min, max); }

Vector3f Random_Get_Custom_PropOnUnitSphere() { return ScriptingRandom::GetOnUnitSphere(); }
