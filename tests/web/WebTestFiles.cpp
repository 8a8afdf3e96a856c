#include "WebTestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "web/FileStream.h"

void AppendU32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void AppendString(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

Bytes BuildArchive(const std::vector<std::pair<std::string, Bytes>>& files) {
  size_t directorySize = 4;
  for (const auto& file : files) directorySize += file.first.size() + 1 + 8;
  Bytes out;
  AppendU32(out, uint32_t(files.size()));
  uint32_t offset = uint32_t(directorySize);
  for (const auto& file : files) {
    AppendString(out, file.first);
    AppendU32(out, offset);
    AppendU32(out, uint32_t(file.second.size()));
    offset += uint32_t(file.second.size());
  }
  for (const auto& file : files) out.insert(out.end(), file.second.begin(), file.second.end());
  return out;
}

Bytes BuildHeader(const TestHeader& header, size_t payloadSize) {
  Bytes fields;
  AppendU32(fields, header.levelsNeeded);
  AppendU32(fields, uint32_t(header.levelEnds.size()));
  for (uint32_t end : header.levelEnds) {
    AppendU32(fields, 0);
    AppendU32(fields, end);
  }
  Bytes out;
  AppendString(out, header.signature);
  AppendU32(out, header.version);
  AppendString(out, "3.5.1f2");
  AppendString(out, "3.5.1f2");
  AppendU32(out, 0);
  const size_t trailing = (header.version >= 2 ? 4 : 0) + (header.version >= 3 ? 4 : 0);
  const uint32_t headerSize =
      uint32_t(out.size() + 4 + fields.size() + trailing + header.headerPadding);
  AppendU32(out, headerSize);
  out.insert(out.end(), fields.begin(), fields.end());
  if (header.version >= 2)
    AppendU32(out, header.completeFileSize != 0 ? header.completeFileSize
                                                : uint32_t(headerSize + payloadSize));
  if (header.version >= 3) AppendU32(out, 0x12345678);
  out.resize(headerSize, 0xee);
  return out;
}

Bytes BuildWebFile(const TestHeader& header, const Bytes& payload) {
  Bytes out = BuildHeader(header, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes EncodeLzma(const std::string& mode, const Bytes& payload) {
  char folder[] = "/tmp/korva-lzma-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return {};
  }
  const std::string input = std::string(folder) + "/payload";
  const std::string output = std::string(folder) + "/payload.lzma";
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
  const std::string command = std::string("python3 ") + KORVA_SOURCE_DIR +
                              "/tests/web/lzma_encode.py " + mode + " " + input + " " + output;
  const int status = std::system(command.c_str());
  Bytes encoded;
  if (status != 0) {
    ADD_FAILURE() << "encoder failed: " << command;
  } else {
    std::ifstream in(output, std::ios::binary);
    encoded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  rmdir(folder);
  return encoded;
}

Bytes MakePayload(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"transform ", "mesh ",      "m_LocalPosition ",
                                       "material ",  "level0 ",    "sharedassets ",
                                       "\n",         "0123456789 "};
  Bytes out;
  out.reserve(size);
  uint32_t state = seed * 2654435761u + 1;
  while (out.size() < size) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) < 3) {  // a short run of noise
      for (int i = 0; i < 16 && out.size() < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out.push_back(uint8_t(state >> 24));
      }
    } else {
      const char* word = kWords[(state >> 20) % 8];
      for (const char* c = word; *c != 0 && out.size() < size; ++c) out.push_back(uint8_t(*c));
    }
  }
  return out;
}

Bytes GatherBlocks(uint8_t** blocks, size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i)
    out[i] = blocks[i / kWebStreamBlockSize][i % kWebStreamBlockSize];
  return out;
}
