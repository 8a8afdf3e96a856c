// Helpers of the serialization tests: running one value through the write pass into bytes, the
// read pass from bytes, the golden images of make_golden.py, and scratch files.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "serialize/TransferFunctions.h"

namespace serialize_test {

typedef std::vector<UInt8> Bytes;

inline Bytes CopyWritten(BlockMemoryCacheWriter& writer) {
  Bytes bytes(writer.GetFileLength());
  MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  reader.DirectRead(bytes.data(), 0, bytes.size());
  return bytes;
}

template <class T>
Bytes WriteBytes(T& value, TransferOptions options = 0) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer(options);
  transfer.GetCachedWriter().InitWrite(writer);
  transfer.Transfer(value, "value");
  transfer.GetCachedWriter().CompleteWriting();
  return CopyWritten(writer);
}

// Bytes cut into blocks of blockSize, as a memory source.
class BlockedBytes {
 public:
  BlockedBytes(const Bytes& bytes, int blockSize) : m_Length(bytes.size()) {
    for (size_t at = 0; at < bytes.size(); at += blockSize) {
      m_Storage.emplace_back(bytes.begin() + at,
                             bytes.begin() + std::min(bytes.size(), at + blockSize));
      m_Storage.back().resize(blockSize);
    }
    for (Bytes& block : m_Storage) m_Pointers.push_back(block.data());
    if (m_Pointers.empty()) {
      m_Storage.emplace_back(blockSize);
      m_Pointers.push_back(m_Storage.back().data());
    }
    m_Reader = std::make_unique<MemoryCacherReadBlocks>(m_Pointers.data(), m_Length, blockSize);
  }
  MemoryCacherReadBlocks& Reader() { return *m_Reader; }

 private:
  size_t m_Length;
  std::vector<Bytes> m_Storage;
  std::vector<UInt8*> m_Pointers;
  std::unique_ptr<MemoryCacherReadBlocks> m_Reader;
};

// Reads value from bytes; returns the number of bytes the read consumed.
template <class T>
size_t ReadBytes(const Bytes& bytes, T& value, TransferOptions options = 0, int blockSize = 256) {
  BlockedBytes blocks(bytes, blockSize);
  BinaryReadTransfer transfer(options);
  transfer.GetCachedReader().Init(blocks.Reader(), 0, bytes.size());
  transfer.Transfer(value, "value");
  return transfer.GetCachedReader().End();
}

inline std::string ToHex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (UInt8 b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

inline Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<UInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The images of a golden file of tests/serialize/golden by case name.
inline std::map<std::string, Bytes> LoadGoldenImages(const char* file) {
  std::map<std::string, Bytes> out;
  std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/tests/serialize/golden/" + file);
  std::string name, hex;
  while (in >> name >> hex) out[name] = FromHex(hex);
  return out;
}
inline const Bytes& FindImage(const std::map<std::string, Bytes>& images, const std::string& name) {
  static const Bytes kMissing;
  auto found = images.find(name);
  return found == images.end() ? kMissing : found->second;
}
// Byte images of single values (make_golden.py).
inline const Bytes& Golden(const std::string& name) {
  static const std::map<std::string, Bytes> images = LoadGoldenImages("transfer_golden.txt");
  return FindImage(images, name);
}
// Whole serialized files (make_serialized.py).
inline const Bytes& GoldenFile(const std::string& name) {
  static const std::map<std::string, Bytes> images = LoadGoldenImages("serialized_golden.txt");
  return FindImage(images, name);
}

// A scratch file under the build folder, removed with the object. The process id keeps tests
// that ctest runs in parallel apart.
class ScratchFile {
 public:
  ScratchFile(const std::string& name, const Bytes& bytes)
      : m_Path(std::string(KORVA_BINARY_DIR) + "/serialize-test-" + std::to_string(getpid()) +
               "-" + name) {
    std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~ScratchFile() { std::remove(m_Path.c_str()); }
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

inline Bytes Sequence(size_t n) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<UInt8>(i * 7 + 3);
  return bytes;
}

}  // namespace serialize_test
