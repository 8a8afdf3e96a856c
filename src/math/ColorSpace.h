// The process-wide active colour space: −1 until graphics start-up, then 0 (gamma) or 1 (linear).
// Written once on the main thread during graphics start-up, read from any thread. Also the sRGB
// decoding that turns authored (gamma) colours into the active space.
#pragma once

#include "math/ColorRGBA.h"

enum ColorSpace { kUninitializedColorSpace = -1, kGammaColorSpace = 0, kLinearColorSpace = 1 };

void SetActiveColorSpace(int colorSpace);
int GetActiveColorSpace();

// The sRGB decoding of IEC 61966-2-1 on one channel; values of 1 or more take the power alone.
float GammaToLinearSpace(float value);
// In linear colour space the sRGB decoding of r, g and b (alpha unchanged); else the colour.
ColorRGBAf ConvertToActiveColorSpace(const ColorRGBAf& color);
