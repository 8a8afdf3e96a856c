// Texel-level reads and writes of pixel memory in float colours, behind the script pixel API of
// textures, and the linear-to-gamma conversion of one channel.
#pragma once

#include <cstdint>

struct ColorRGBAf;
class ImageView;

// Reads a block of texels (rows from y upwards, each left to right) as channels byte / 255.
// Formats ARGB32, RGBA32, BGRA32, RGB24, Alpha8 and DXT1/3/5. False, with an error, for a bad
// size, a rectangle outside the image or another format.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y,
                        int blockWidth, int blockHeight, ColorRGBAf* colors);
// Writes a block of colours (clamped to 0..1) into ARGB32, RGBA32, RGB24 or Alpha8 pixels.
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y,
                        int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors);
// Writes one texel; coordinates outside the view wrap (mode 0) or clamp (any other mode).
void SetImagePixel(const ImageView& view, int x, int y, int wrapMode, const ColorRGBAf& color);

float LinearToGammaSpace(float value);
