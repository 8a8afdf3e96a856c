// The render-time modules, which change only what the renderer draws, never the stored
// particles: ColorModule and ColorBySpeedModule (multiply the colour), SizeModule and
// SizeBySpeedModule (multiply the size) and UVModule (the texture-sheet frame).
#pragma once

#include <algorithm>

#include "math/ColorRGBA.h"
#include "math/Vector2f.h"
#include "particles/MinMaxCurve.h"
#include "particles/MinMaxGradient.h"
#include "particles/ParticleSystemModule.h"

struct ParticleSystemParticles;
struct ParticleSystemState;

// Tints by age: Update evaluates the gradient at each particle's normalised age and multiplies the
// result into the colour given.
class ColorModule : public ParticleSystemModule {
 public:
  ColorModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "ColorModule"; }
  static const char* GetTypeString() { return "ColorModule"; }
  void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors) const;

  MinMaxGradient gradient;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
  }
};

// Tints by speed: the gradient is read at the place of the particle's speed within range, so
// speeds outside it take the colour at the nearer end.
class ColorBySpeedModule : public ParticleSystemModule {
 public:
  ColorBySpeedModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "ColorBySpeedModule"; }
  static const char* GetTypeString() { return "ColorBySpeedModule"; }
  // Lowers the low end when the two meet or cross, since SpeedRangeTime divides by their
  // difference: (5, 2) becomes (1.999, 2).
  void CheckConsistency() override { range.x = std::min(range.x, range.y - 0.001f); }
  void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors) const;

  MinMaxGradient gradient;
  // Speeds that map to the start (x) and the end (y) of the gradient.
  Vector2f range{0.0f, 1.0f};

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range");
  }
};

// Scales size by age. The curve is a factor on the size passed in, not a size of its own, so 1
// leaves the size as it was.
class SizeModule : public ParticleSystemModule {
 public:
  SizeModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "SizeModule"; }
  static const char* GetTypeString() { return "SizeModule"; }
  void Update(const ParticleSystemParticles& ps, float* sizes) const;

  MinMaxCurve curve;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
  }
};

class SizeBySpeedModule : public ParticleSystemModule {
 public:
  SizeBySpeedModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "SizeBySpeedModule"; }
  static const char* GetTypeString() { return "SizeBySpeedModule"; }
  // The same rule as for colour by speed: the high end stays and the low end gives way, which
  // keeps the divisor in SpeedRangeTime from being zero.
  void CheckConsistency() override { range.x = std::min(range.x, range.y - 0.001f); }
  void Update(const ParticleSystemParticles& ps, float* sizes) const;

  MinMaxCurve curve;
  // Speeds that map to the start (x) and the end (y) of the curve.
  Vector2f range{0.0f, 1.0f};

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
  }
};

// The values are stored as plain ints in animationType and serve as its clamp limits, so a new
// mode must also widen the clamp in UVModule::CheckConsistency.
enum UVAnimationType { kUVAnimationWholeSheet = 0, kUVAnimationSingleRow = 1 };

// Plays the sheet's tiles over a particle's life, either through the whole sheet or along one row.
// Update divides by the tile counts, so CheckConsistency must have raised them to at least 1
// beforehand.
class UVModule : public ParticleSystemModule {
 public:
  UVModule() : ParticleSystemModule(false) {}
  const char* GetName() const override { return "UVModule"; }
  static const char* GetTypeString() { return "UVModule"; }
  void CheckConsistency() override;
  // One frame value in [0, 1) per particle: the share of the sheet reached.
  void Update(const ParticleSystemParticles& ps, float* frames) const;
  // Update yields only a fraction of the sheet; the tile counts put in the state are what is
  // needed to turn that fraction into a tile.
  void CopyTiles(ParticleSystemState& state) const;

  // Position within the animation by age, before cycles is applied; CheckConsistency holds its
  // scalar to 0..1.
  MinMaxCurve frameOverTime;
  int tilesX = 1;
  int tilesY = 1;
  int animationType = kUVAnimationWholeSheet;
  // Counts from 0, and is used only in single-row mode with randomRow off.
  int rowIndex = 0;
  // A float, but cut to a whole number of at least 1 by CheckConsistency.
  float cycles = 1.0f;
  // Has no effect in whole-sheet mode.
  bool randomRow = true;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TransferEnabled(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    // Pads the stream after the bool, so that whatever follows starts aligned.
    transfer.Align();
  }
};
