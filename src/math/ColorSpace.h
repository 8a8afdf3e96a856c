// The process-wide active colour space: −1 until graphics start-up, then 0 (gamma) or 1 (linear).
// Written once on the main thread during graphics start-up, read from any thread.
#pragma once

enum ColorSpace { kUninitializedColorSpace = -1, kGammaColorSpace = 0, kLinearColorSpace = 1 };

void SetActiveColorSpace(int colorSpace);
int GetActiveColorSpace();
