/*
 * Turns the first bytes of a download into a WebStreamHeader, or tells the caller to wait or give
 * up. ParseWebStreamHeader takes the fields in file order through a WebStreamReader, whose reads
 * fail when the bytes run out. No position survives between calls, so a retry starts again at the
 * first byte.
 */
#include "web/WebStreamFormat.h"

#include <cstring>

const char* const kWebStreamCantParseHeaderMessage = "Invalid Korva Web File (Can't parse header).";
const char* const kWebStreamCantReadDirectoryMessage =
    "Invalid Korva Web File (Can't read Directory).";
const char* const kWebStreamBadFileLengthMessage = "Bad file length.";

bool WebStreamReader::ReadU32(uint32_t& value) {
  if (m_End - m_Cursor < 4) return false;
  // The first byte is the highest: 00 00 01 02 reads as 258.
  value = (uint32_t(m_Cursor[0]) << 24) | (uint32_t(m_Cursor[1]) << 16) |
          (uint32_t(m_Cursor[2]) << 8) | uint32_t(m_Cursor[3]);
  m_Cursor += 4;
  return true;
}

bool WebStreamReader::ReadString(std::string& value) {
  if (m_Cursor >= m_End) return false;
  // The search stops at m_End, so an unterminated string fails; a zero byte right at the cursor
  // gives an empty string.
  const void* zero = std::memchr(m_Cursor, 0, static_cast<size_t>(m_End - m_Cursor));
  if (zero == nullptr) return false;
  const uint8_t* terminator = static_cast<const uint8_t*>(zero);
  value.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(terminator - m_Cursor));
  m_Cursor = terminator + 1;
  return true;
}

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end) {
  WebStreamReader reader(begin, end);
  std::string signature;
  if (!reader.ReadString(signature)) return kWebHeaderNeedsMoreData;
  if (signature != "KorvaWeb" && signature != "KorvaRaw") return kWebHeaderNotWebFile;
  header.compressed = signature == "KorvaWeb";

  if (!reader.ReadU32(header.streamVersion) || !reader.ReadString(header.playerVersion) ||
      !reader.ReadString(header.engineVersion) || !reader.ReadU32(header.ignoredValue) ||
      !reader.ReadU32(header.headerSize))
    return kWebHeaderNeedsMoreData;
  if (static_cast<uint64_t>(end - begin) < header.headerSize) return kWebHeaderNeedsMoreData;

  uint32_t levelCount = 0;
  if (!reader.ReadU32(header.levelsNeeded) || !reader.ReadU32(levelCount))
    return kWebHeaderNeedsMoreData;
  // More bytes cannot mend this contradiction, so the answer is final rather than a request to
  // wait.
  if (header.levelsNeeded > levelCount) return kWebHeaderNotWebFile;
  // The table must lie within the available bytes; checking first keeps a huge count from
  // sizing the table before a single entry is known to be there.
  if (static_cast<uint64_t>(end - reader.GetCursor()) < uint64_t(levelCount) * 8)
    return kWebHeaderNeedsMoreData;
  // The product above is 64-bit because 0x20000000 entries times 8 would wrap to 0 in 32 bits and
  // pass the check.
  header.levels.resize_initialized(levelCount);
  for (WebStreamLevel& level : header.levels)
    if (!reader.ReadU32(level.firstValue) || !reader.ReadU32(level.endOffset))
      return kWebHeaderNeedsMoreData;

  // Version 2 adds the file size; later versions add one more value, which must have arrived but
  // is dropped.
  if (header.streamVersion < 2) {
    header.completeFileSize = 0;
  } else {
    if (!reader.ReadU32(header.completeFileSize)) return kWebHeaderNeedsMoreData;
    uint32_t trailing = 0;
    if (header.streamVersion > 2 && !reader.ReadU32(trailing)) return kWebHeaderNeedsMoreData;
  }
  // Set last, so a fresh record left half filled by an early return stays incomplete.
  header.complete = true;
  return kWebHeaderComplete;
}
