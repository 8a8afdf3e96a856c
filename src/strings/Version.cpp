/*
 * Reads a version text from left to right and packs it into one integer, one decimal digit per
 * four bits. The fields run from most to least significant, so comparing two results compares
 * major first and build last.
 */
#include "strings/Version.h"

namespace {

uint32_t DigitValue(char c) { return static_cast<uint32_t>(static_cast<unsigned char>(c) - '0'); }

// The values rise from "d" through "a" and "b" to "f", which puts a final build above a beta of
// the same number.
uint32_t TypeNibble(char letter) {
  switch (letter) {
    case 'd':
    case 'D':
      return 0x2;
    case 'a':
    case 'A':
      return 0x4;
    case 'b':
    case 'B':
      return 0x6;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
      return 0x8;
    default:
      return 0;
  }
}

}  // namespace

uint32_t GetNumericVersion(const std::string& text) {
  if (text.empty()) return 0;
  const size_t length = text.size();
  size_t i = 0;
  uint32_t major = DigitValue(text[i++]);
  if (i < length && text[i] >= '0' && text[i] <= '8') major = major * 10 + DigitValue(text[i++]);
  uint32_t minor = 0, patch = 0;
  char type = 'r';
  uint32_t build = 0;
  bool ended = true;
  if (i < length && text[i] == '.' && i + 1 < length) {
    minor = DigitValue(text[i + 1]);
    i += 2;
    if (i < length && text[i] == '.' && i + 1 < length) {
      patch = DigitValue(text[i + 1]);
      i += 2;
    }
  }
  if (i < length) {
    ended = false;
    type = text[i++];
  }
  if (!ended) {
    // Three digits at most, since the build number has just twelve bits.
    for (int digits = 0; digits < 3 && i < length && text[i] >= '0' && text[i] <= '9'; ++digits)
      build = build * 10 + DigitValue(text[i++]);
  }
  major %= 100;
  // "12.4.0b15" becomes 0x12406015.
  return ((major / 10) % 10) << 28 | (major % 10) << 24 | (minor % 10) << 20 | (patch % 10) << 16 |
         TypeNibble(type) << 12 | ((build / 100) % 10) << 8 | ((build / 10) % 10) << 4 |
         (build % 10);
}
