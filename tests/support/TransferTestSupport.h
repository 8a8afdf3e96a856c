// Running one value through the binary write pass into bytes and the read pass back, for the
// tests of every area whose types have stored forms. Header only: the test kit library itself
// does not link the serialization area.
#pragma once

#include <memory>
#include <vector>

#include "serialize/TransferFunctions.h"

namespace transfer_test {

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

}  // namespace transfer_test
