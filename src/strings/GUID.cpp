/*
 * Makes random GUIDs with libuuid and writes them out as hex text.
 */
#include "strings/GUID.h"

#include <uuid/uuid.h>

GUID CreateGUID() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  GUID guid;
  for (int word = 0; word < 4; ++word) {
    const unsigned char* b = bytes + word * 4;
    // Bytes 78 56 34 12 give the word 0x12345678 whatever the host's byte order.
    guid.data[word] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                      static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  return guid;
}

std::string GUIDToString(const GUID& guid) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(32, '0');
  // Nibble 0 is the lowest four bits, so the word 0x1 becomes "10000000".
  for (int word = 0; word < 4; ++word)
    for (int nibble = 0; nibble < 8; ++nibble)
      text[word * 8 + nibble] = kHex[(guid.data[word] >> (4 * nibble)) & 0xF];
  return text;
}
