// The engine's small imaging kit: pixel descriptions (bits per pixel and channel masks of the
// little-endian pixel word), a format-converting copy and a bilinear scaler between the
// convertible formats (Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, BGRA32).
#pragma once

#include <cstdint>

// Channel masks of one pixel format; bits 0 means "no description".
struct PixelDescription {
  int bits = 0;
  uint32_t red = 0, green = 0, blue = 0, alpha = 0;
  bool isFloat = false;
};
PixelDescription GetPixelDescription(int format);

// A rectangle of pixels the kit reads or writes.
struct PixelSurface {
  int format;
  int width, height, rowBytes;
  uint8_t* data;
};

// Converts the overlapping area (the smaller width and height, from row 0 and column 0).
// Widening repeats a channel's top bits, narrowing keeps them; a missing alpha reads as 255 and
// the colour of an alpha-only source as white. False when a description is missing or float
// (the latter is reported).
bool ConvertPixels(const PixelSurface& destination, const PixelSurface& source);
// Scales the source to the destination's size with bilinear filtering (texel centres, edges
// clamped), converting the format; equal sizes convert only.
bool ScalePixelsBilinear(const PixelSurface& destination, const PixelSurface& source);
