/*
 * Decodes text as UTF-8 to decide whether a text asset keeps it whole. The setter stores the full
 * text first and filters it only when the check fails and the caller did not ask to keep the
 * bytes.
 */
#include "assets/TextAsset.h"

IMPLEMENT_OBJECT_CLASS(TextAsset, false)

bool IsScriptStringText(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
  while (*p != 0) {
    const unsigned lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length;
    unsigned codePoint;
    unsigned minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
      minimum = 0x10000;
    } else {
      return false;  // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
    }
    for (int i = 1; i < length; ++i) {
      // The zero terminator is not a continuation byte, so a cut sequence stops here.
      if ((p[i] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone does not rule out longer overlong forms: E0 80 80 decodes to 0, below
    // the minimum 0x800.
    if (codePoint < minimum || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    p += length;
  }
  return true;
}

bool TextAsset::SetScriptText(const std::string& text, bool keepBytes) {
  m_Script = text;
  if (keepBytes || IsScriptStringText(text)) return true;
  // Zero bytes survive the filter but byte 127 does not: 61 FF 00 7F 62 becomes 61 00 62.
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) < 127) kept.push_back(c);
  m_Script.swap(kept);
  return true;
}
