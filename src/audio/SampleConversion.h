// Conversions between a clip's stored sample formats (the kit's formats 1-5) and the floats
// scripts read and write with GetData and SetData.
#pragma once

#include <cstddef>

// Reads count samples of the format as floats: 8-bit × 2^-7, 16-bit × 2^-15, 24-bit packed
// little-endian × 2^-23, 32-bit × 2^-31, float as is. Any other format is reported ("Conversion
// from this format NOT supported") and nothing is written; false then.
bool ConvertToFloat(const void* source, int format, float* destination, size_t count);

// Writes count floats in the format. Values are clamped to the format's range first (so 1.0
// stores the largest positive sample instead of wrapping to the most negative one), then
// truncated toward zero. 24-bit and unknown formats are left unchanged (false).
bool ConvertFromFloat(const float* source, int format, void* destination, size_t count);
