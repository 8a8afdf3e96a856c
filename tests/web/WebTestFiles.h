// Builders for web data test files: archives and headers in the stored byte layout, LZMA
// payloads made by real encoders (lzma_alone, xz, Python's lzma) through lzma_encode.py.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

void AppendU32(Bytes& out, uint32_t value);              // big-endian
void AppendString(Bytes& out, const std::string& text);  // with its zero byte

// Directory (count, then name, offset, size per file) followed by the file bytes.
Bytes BuildArchive(const std::vector<std::pair<std::string, Bytes>>& files);

struct TestHeader {
  std::string signature = "KorvaWeb";
  uint32_t version = 3;
  uint32_t levelsNeeded = 1;
  std::vector<uint32_t> levelEnds;  // end offsets; first values are 0
  uint32_t completeFileSize = 0;    // 0: header size plus payload size
  uint32_t headerPadding = 0;       // extra bytes before the payload
};
// The header for a payload of payloadSize bytes.
Bytes BuildHeader(const TestHeader& header, size_t payloadSize);
// Header followed by payload.
Bytes BuildWebFile(const TestHeader& header, const Bytes& payload);

// Runs lzma_encode.py in the given mode; fails the calling test on error.
Bytes EncodeLzma(const std::string& mode, const Bytes& payload);

// Deterministic test data: text-like runs mixed with pseudo-random bytes.
Bytes MakePayload(size_t size, uint32_t seed);

// The memory stream's archive bytes [0, size) gathered from its blocks.
Bytes GatherBlocks(uint8_t** blocks, size_t size);

// Polls (1 ms) until the condition holds or 20 s pass; synchronises with a worker thread.
template <class Condition>
bool WaitFor(Condition condition);

#include "core/Thread.h"

template <class Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 20000; ++i) {
    if (condition()) return true;
    Thread::Sleep(0.001);
  }
  return condition();
}
