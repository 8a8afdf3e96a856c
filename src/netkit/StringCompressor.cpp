/*
 * Packs strings behind a length prefix and unpacks them, checking limits before any text is
 * written or handed back.
 */
#include "netkit/StringCompressor.h"

namespace NetKit {

bool StringCompressor::EncodeString(std::string_view text, uint32_t maxCharacters,
                                    BitStream& output, int languageId) {
  // The 65535 cap keeps the 16-bit cast of the size lossless.
  if (languageId != 0 || maxCharacters > 0xFFFF || text.size() > maxCharacters) return false;
  output.Write(static_cast<uint16_t>(text.size()));
  output.WriteBytes(text.data(), text.size());
  return true;
}

bool StringCompressor::DecodeString(std::string& text, uint32_t maxCharacters, BitStream& input,
                                    int languageId) {
  if (languageId != 0) return false;
  uint32_t start = input.GetReadOffset();
  uint16_t length;
  if (!input.Read(length)) return false;
  // Guards the unchecked ReadBytes below: length 5 needs 40 unread bits, otherwise the cursor
  // returns to before the length.
  if (length > maxCharacters || uint64_t(length) * 8 > input.GetNumberOfUnreadBits()) {
    input.SetReadOffset(start);
    return false;
  }
  std::string result(length, '\0');
  input.ReadBytes(result.data(), length);
  text = std::move(result);
  return true;
}

}  // namespace NetKit
