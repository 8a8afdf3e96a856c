// The web data file format: the header that names a downloadable archive of serialized files,
// its level table, the big-endian reading primitives shared with the archive directory, and
// the messages of the format.
#pragma once

#include <cstdint>
#include <string>

#include "containers/dynamic_array.h"

// Texts stored in a stream's error text when a web data file is broken.
extern const char* const
    kWebStreamCantParseHeaderMessage;  // "Invalid Korva Web File (Can't parse header)."
extern const char* const
    kWebStreamCantReadDirectoryMessage;  // "Invalid Korva Web File (Can't read Directory)."
extern const char* const kWebStreamBadFileLengthMessage;  // "Bad file length."

// Largest archive a web stream accepts (bytes). Archive sizes come from the downloaded file;
// above this size they are refused before anything is allocated from them.
constexpr int32_t kMaxWebArchiveSize = 0x40000000;

struct WebStreamLevel {
  uint32_t firstValue = 0;  // kept, not used
  uint32_t endOffset = 0;   // archive bytes that must exist for the level to be complete
};

struct WebStreamHeader {
  uint32_t streamVersion = 0;
  std::string playerVersion;
  std::string engineVersion;
  uint32_t ignoredValue = 0;
  uint32_t headerSize = 0;        // bytes from the start of the file to the payload
  uint32_t completeFileSize = 0;  // whole file, header included; 0 before stream version 2
  uint32_t levelsNeeded = 0;
  dynamic_array<WebStreamLevel> levels;
  bool complete = false;
  bool compressed = false;  // "KorvaWeb"; "KorvaRaw" is stored
};

enum WebStreamHeaderResult {
  kWebHeaderComplete = 0,
  kWebHeaderNeedsMoreData = 1,
  kWebHeaderNotWebFile = 2
};

// Parses a header from [begin, end); never reads at or past end. Call again with a fresh
// record once more bytes are available when the result is kWebHeaderNeedsMoreData.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// A cursor over available bytes. A failed read leaves the cursor where it was.
class WebStreamReader {
 public:
  WebStreamReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}
  bool ReadU32(uint32_t& value);        // big-endian
  bool ReadString(std::string& value);  // ended by a zero byte, which is consumed
  const uint8_t* GetCursor() const { return m_Cursor; }

 private:
  const uint8_t* m_Cursor;
  const uint8_t* m_End;
};
