/*
 * Implements borrowing and owning text through one routine: the copy constructor and assignment
 * both go through CopyFrom, which builds the new buffer and then calls Release. The three fields
 * change together, so an empty text is a null pointer, length 0 and not owned.
 */
#include "imgui/TextUtil.h"

#include <cstring>

#include "core/MemoryManager.h"

UTF16String::UTF16String(const uint16_t* characters, int count) {
  if (characters != nullptr && count > 0) {
    text = characters;
    length = count;
  }
}

UTF16String::UTF16String(const UTF16String& other) { CopyFrom(other.text, other.length); }

UTF16String& UTF16String::operator=(const UTF16String& other) {
  if (this != &other) CopyFrom(other.text, other.length);
  return *this;
}

UTF16String::~UTF16String() { Release(); }

void UTF16String::CopyFrom(const uint16_t* characters, int count) {
  uint16_t* copy = nullptr;
  if (characters != nullptr && count > 0) {
    // Copied before the old text goes: the source may be this string's own buffer.
    const size_t bytes = static_cast<size_t>(count) * sizeof(uint16_t);
    copy = static_cast<uint16_t*>(MallocAlignedWithLabel(bytes, 16, kMemUTF16String,
                                                         kAllocateOptionNone, __FILE__, __LINE__));
    std::memcpy(copy, characters, bytes);
  }
  Release();
  text = copy;
  length = copy != nullptr ? count : 0;
  owns = copy != nullptr;
}

void UTF16String::Release() {
  // Borrowed characters are left to their holder. The label must match the one CopyFrom allocated
  // with.
  if (owns) FreeWithLabel(const_cast<uint16_t*>(text), kMemUTF16String);
  text = nullptr;
  length = 0;
  owns = false;
}
