// UTF16String: a text as the GUI passes it between its managed and native halves, in 16-bit
// code units. Made from a managed string it borrows the string's characters (valid for the
// call); a copy owns its characters in a 16-byte aligned buffer, freed with the string.
#pragma once

#include <cstdint>

class UTF16String {
 public:
  UTF16String() = default;
  // Borrows the characters (not owned); a null text or a length of 0 or less is the empty text.
  UTF16String(const uint16_t* text, int length);
  // Copies own their characters, whether the source borrows or owns; the empty text owns none.
  UTF16String(const UTF16String& other);
  UTF16String& operator=(const UTF16String& other);
  ~UTF16String();

  // Replaces the text by an owned copy of the characters.
  void CopyFrom(const uint16_t* text, int length);

  const uint16_t* text = nullptr;
  int length = 0;
  bool owns = false;

 private:
  void Release();
};
