// The kit's string compressor: strings in a bit stream under a length limit that both ends
// apply. Its format (see docs/network-kit.md) is a 16-bit length in network order, then the
// bytes, 8 bits each, at the current bit position; only language table 0 exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netkit/BitStream.h"

namespace NetKit {

class StringCompressor {
 public:
  static constexpr uint32_t kMaxProcedureString = 4096;  // procedure strings
  static constexpr uint32_t kMaxTableName = 32;          // table names

  // False (nothing written) for a text longer than maxCharacters bytes, a limit above 65535, or
  // a language table other than 0.
  static bool EncodeString(std::string_view text, uint32_t maxCharacters, BitStream& output,
                           int languageId = 0);
  // False (read cursor unmoved, text untouched) for a truncated string or one longer than
  // maxCharacters.
  static bool DecodeString(std::string& text, uint32_t maxCharacters, BitStream& input,
                           int languageId = 0);
};

}  // namespace NetKit
