// Random GUIDs and their 32-digit text form.
#pragma once

#include <cstdint>
#include <string>

struct GUID {
  uint32_t data[4] = {0, 0, 0, 0};

  bool operator==(const GUID& other) const {
    return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
           data[3] == other.data[3];
  }
  bool operator!=(const GUID& other) const { return !(*this == other); }
};

// The 16 bytes of a new random UUID, read as four little-endian words.
GUID CreateGUID();
// 32 lower-case hex digits, 8 per word in word order, each word's least significant nibble
// first (0x12345678 is written "87654321").
std::string GUIDToString(const GUID& guid);
