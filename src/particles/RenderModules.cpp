/*
 * Computes per-particle colours, sizes and texture-sheet frames into arrays owned by the caller,
 * reading the particles without changing them. Colours and sizes are multiplied into what the
 * arrays already hold, so the caller must fill them first and several modules can be chained;
 * frames are overwritten. The lifetime modules feed their curve or gradient with normalised age,
 * the by-speed ones with the speed mapped through SpeedRangeTime. The particle's stored random
 * value goes into each evaluation as well.
 */
#include "particles/RenderModules.h"

#include <algorithm>
#include <cmath>

#include "particles/ParticleSystemParticles.h"
#include "particles/ParticleSystemState.h"
#include "particles/RotationModule.h"

namespace {

float Speed(const ParticleSystemParticles& ps, size_t i) {
  return Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
}

template <bool Polynomial>
float EvaluatePath(const MinMaxCurve& c, float t, float r) {
  return Polynomial ? c.EvaluatePolynomials(t, r) : c.EvaluateCurves(t, r);
}

// Curve path and input are template arguments, so the choice is made once in Update and not again
// for each particle. The range is read only when BySpeed is true.
template <bool Polynomial, bool BySpeed>
void ScaleSizes(const MinMaxCurve& c, const Vector2f& range, const ParticleSystemParticles& ps,
                float* sizes) {
  const size_t count = ps.array_size();
  for (size_t i = 0; i < count; ++i) {
    const float t = BySpeed ? SpeedRangeTime(Speed(ps, i), range)
                            : NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    // A curve that dips below zero gives size zero rather than a negative size.
    sizes[i] *= std::max(EvaluatePath<Polynomial>(c, t, ps.randomValue[i]), 0.0f);
  }
}

}  // namespace

void ColorModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors) const {
  const size_t count = ps.array_size();
  for (size_t i = 0; i < count; ++i) {
    const float t = NormalizedAge(ps.startLifetime[i], ps.lifetime[i]);
    colors[i] = MultiplyColorBytes(colors[i], gradient.Evaluate32(t, ps.randomValue[i]));
  }
}

void ColorBySpeedModule::Update(const ParticleSystemParticles& ps, ColorRGBA32* colors) const {
  const size_t count = ps.array_size();
  for (size_t i = 0; i < count; ++i) {
    const float t = SpeedRangeTime(Speed(ps, i), range);
    colors[i] = MultiplyColorBytes(colors[i], gradient.Evaluate32(t, ps.randomValue[i]));
  }
}

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes) const {
  if (curve.IsOptimized())
    ScaleSizes<true, false>(curve, Vector2f(0, 1), ps, sizes);
  else
    ScaleSizes<false, false>(curve, Vector2f(0, 1), ps, sizes);
}

void SizeBySpeedModule::Update(const ParticleSystemParticles& ps, float* sizes) const {
  if (curve.IsOptimized())
    ScaleSizes<true, true>(curve, range, ps, sizes);
  else
    ScaleSizes<false, true>(curve, range, ps, sizes);
}

void UVModule::CheckConsistency() {
  animationType = ClampInt(animationType, kUVAnimationWholeSheet, kUVAnimationSingleRow);
  tilesX = std::max(tilesX, 1);
  tilesY = std::max(tilesY, 1);
  // Whole cycles only, at least one: 2.7 becomes 2 and 0.4 becomes 1.
  cycles = std::max(std::trunc(cycles), 1.0f);
  // Must follow the clamp of tilesY, which keeps the upper bound from falling below 0.
  rowIndex = ClampInt(rowIndex, 0, tilesY - 1);
  frameOverTime.SetScalar(ClampFloat(frameOverTime.GetScalar(), 0.0f, 1.0f));
}

void UVModule::CopyTiles(ParticleSystemState& state) const {
  state.uvTilesX = tilesX;
  state.uvTilesY = tilesY;
}

void UVModule::Update(const ParticleSystemParticles& ps, float* frames) const {
  const bool singleRow = animationType == kUVAnimationSingleRow;
  // The share of the sheet taken by one row: with 4 by 2 tiles, 4 * (1 / 8) = 0.5.
  const float a =
      singleRow ? static_cast<float>(tilesX) * (1.0f / static_cast<float>(tilesX * tilesY)) : 1.0f;
  const size_t count = ps.array_size();
  for (size_t i = 0; i < count; ++i) {
    const float r = ps.randomValue[i];
    const float f = frameOverTime.Evaluate(NormalizedAge(ps.startLifetime[i], ps.lifetime[i]), r);
    const float x = cycles * f;
    // Keeps the fraction, so the animation restarts with each cycle: 2 cycles at f = 0.75 give x =
    // 1.5 and d = 0.5.
    const float d = x - std::floor(x);
    if (!singleRow) {
      frames[i] = d;
      continue;
    }
    // Start of the row as a share of the sheet. With two rows and r = 0.7 the random row is
    // floor(1.4) = 1, so h = 0.5; the row stays the same as long as the particle's random value
    // does.
    const float h =
        randomRow ? a * std::floor(static_cast<float>(tilesY) * r)
                  : a * std::floor((a * static_cast<float>(rowIndex)) * static_cast<float>(tilesY));
    // Blends from the row's start h to its end a + h: for a = 0.5, h = 0.5 and d = 0.25 this is
    // 0.25 + 0.375 = 0.625.
    frames[i] = d * (a + h) + h * (1.0f - d);
  }
}
