// The engine's version number encoding: "major.minor.patch" + type letter + build number packed
// into one 32-bit number, so that versions compare as integers ("3.5.1f2" is 0x03518002).
#pragma once

#include <cstdint>
#include <string>

// Bits 28-31 and 24-27 the two digits of major, 20-23 minor, 16-19 patch, 12-15 the type
// (0x2 "d", 0x4 "a", 0x6 "b", 0x8 "f" and "r", 0 any other letter), 0-11 the three decimal
// digits of the build number. A text that ends before the type letter counts as "r", build 0.
uint32_t GetNumericVersion(const std::string& text);
