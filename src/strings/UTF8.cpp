/*
 * Decodes UTF-8 into UTF-16 units, checking each multi-byte sequence before decoding it.
 * ConvertUTF8toUTF16 does the work with cursors that move only past finished characters, so a
 * caller can see exactly where it stopped. The string version supplies a target bound and reduces
 * the result to success or failure, and the array version adds the sizing of the storage.
 */
#include "strings/UTF8.h"

#include <algorithm>
#include <cstddef>

namespace {

// Continuation bytes following each lead byte.
constexpr uint8_t kTrailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Removes the lead-byte and continuation marker bits left in the accumulated value.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaxBMP = 0xFFFF;
constexpr uint32_t kMaxUTF16 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

// Expects length readable bytes at source, which the caller makes sure of first. Lengths 5 and 6,
// which the trailing-byte table can produce, are refused at once.
bool IsLegalUTF8(const uint8_t* source, int length) {
  if (length < 1 || length > 4) return false;
  const uint8_t lead = source[0];
  for (int i = 1; i < length; ++i)
    if (source[i] < 0x80 || source[i] > 0xBF) return false;
  if (length >= 2) {
    const uint8_t second = source[1];
    // Four lead bytes narrow the range of the second byte. After 0xE0 and 0xF0 a low second byte
    // would spell a value that fits a shorter sequence, after 0xED a high one would spell a
    // surrogate, and after 0xF4 a high one would pass 0x10FFFF.
    switch (lead) {
      case 0xE0:
        if (second < 0xA0) return false;
        break;
      case 0xED:
        if (second > 0x9F) return false;
        break;
      case 0xF0:
        if (second < 0x90) return false;
        break;
      case 0xF4:
        if (second > 0x8F) return false;
        break;
      default:
        break;
    }
  }
  // The table gives 0x80 to 0xBF no trailing bytes, so a stray continuation byte arrives here with
  // length 1 and is refused. 0xC0 and 0xC1 could only encode ASCII values in two bytes.
  if (lead >= 0x80 && lead < 0xC2) return false;
  return lead <= 0xF4;
}

}  // namespace

ConversionResult ConvertUTF8toUTF16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    uint16_t** targetStart, uint16_t* targetEnd, bool lenient) {
  ConversionResult result = kConversionOK;
  const uint8_t* source = *sourceStart;
  uint16_t* target = *targetStart;
  while (source < sourceEnd) {
    // Runs of ASCII need no table look-ups or legality checks.
    if (*source < 0x80) {
      if (target >= targetEnd) {
        result = kTargetExhausted;
        break;
      }
      // The run is limited by both input and room, so the inner loop needs just one bound check.
      // Whatever ends it is sorted out by the next round of the outer loop.
      const ptrdiff_t run = std::min(sourceEnd - source, targetEnd - target);
      const uint8_t* runEnd = source + run;
      while (source < runEnd && *source < 0x80) *target++ = *source++;
      continue;
    }
    const int extra = kTrailingBytesForUTF8[*source];
    // The lead byte counts too: a sequence with extra 2 needs three bytes, so with two left the
    // loop stops before reading past the end.
    if (extra >= sourceEnd - source) {
      result = kSourceExhausted;
      break;
    }
    if (!IsLegalUTF8(source, extra + 1)) {
      result = kSourceIllegal;
      break;
    }
    // Marker bits are summed along with the payload and taken off in one subtraction. For C3 A9
    // the sum is 0x30C0 + 0xA9 = 0x3169, and less 0x3080 that is 0xE9.
    uint32_t ch = 0;
    for (int i = 0; i <= extra; ++i) ch = (ch << 6) + source[i];
    ch -= kOffsetsFromUTF8[extra];

    if (ch <= kMaxBMP || ch > kMaxUTF16) {
      if (target >= targetEnd) {
        result = kTargetExhausted;
        break;
      }
      const bool surrogate = ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd;
      if (surrogate || ch > kMaxUTF16) {
        if (!lenient) {
          result = kSourceIllegal;
          break;
        }
        *target++ = static_cast<uint16_t>(kReplacementCharacter);
      } else {
        *target++ = static_cast<uint16_t>(ch);
      }
    } else {
      // A pair is written whole or not at all, so the target never ends in half a character.
      if (targetEnd - target < 2) {
        result = kTargetExhausted;
        break;
      }
      // For 0x1F600 this leaves 0xF600; the upper ten bits give 0xD83D and the lower ten 0xDE00.
      ch -= 0x10000;
      *target++ = static_cast<uint16_t>((ch >> 10) + kSurrogateHighStart);
      *target++ = static_cast<uint16_t>((ch & 0x3FF) + kSurrogateLowStart);
    }
    source += extra + 1;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

bool ConvertUTF8ToUTF16String(const char* utf8, int count, uint16_t* target, int* unitCount) {
  const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8);
  uint16_t* out = target;
  // One unit per input byte is enough room, as a sequence never yields more units than it has
  // bytes (four bytes make two). A negative count is treated as 0.
  const ConversionResult result = ConvertUTF8toUTF16(&source, source + (count > 0 ? count : 0),
                                                     &out, target + (count > 0 ? count : 0), true);
  if (result == kSourceIllegal) {
    *unitCount = 0;
    return false;
  }
  *unitCount = static_cast<int>(out - target);
  return true;
}

bool ConvertUTF8ToUTF16Array(const std::string& utf8, dynamic_array<uint16_t>& utf16) {
  // Sized for the longest possible result first, then cut to the units really written.
  utf16.resize_uninitialized(utf8.size());
  int units = 0;
  const bool converted =
      ConvertUTF8ToUTF16String(utf8.data(), static_cast<int>(utf8.size()), utf16.data(), &units);
  utf16.resize_uninitialized(static_cast<size_t>(units));
  return converted;
}
