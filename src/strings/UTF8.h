// UTF-8 to UTF-16 conversion, for consumers that work in UTF-16 code units (text meshes). The
// conversion is the Unicode reference one; lenient mode replaces surrogate and out-of-range
// values with U+FFFD instead of stopping.
#pragma once

#include <cstdint>
#include <string>

#include "containers/dynamic_array.h"

enum ConversionResult {
  kConversionOK = 0,
  kSourceExhausted = 1,  // the input ends inside a multi-byte sequence
  kTargetExhausted = 2,  // no room left for the next code point
  kSourceIllegal = 3,
};

// Converts [*sourceStart, sourceEnd) into [*targetStart, targetEnd) and advances both to where
// it stopped (an incomplete or illegal sequence is not consumed).
ConversionResult ConvertUTF8toUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    uint16_t** targetStart, uint16_t* targetEnd, bool lenient);

// Lenient conversion of count bytes into target (room for count units). False, with unitCount
// 0, only for illegal input; a trailing incomplete sequence is dropped and still succeeds.
bool ConvertUTF8ToUTF16String(const char* utf8, int count, uint16_t* target, int* unitCount);
// The same into an array sized to the result; empty after illegal input.
bool ConvertUTF8ToUTF16Array(const std::string& utf8, dynamic_array<uint16_t>& utf16);
