/*
 * Supplies golden byte images and moves single objects through the binary write and read transfers
 * in memory. A file-scope initializer hands the class registration to the shared object model
 * start, so test files need no setup call of their own. WriteObject joins the writer's cache
 * blocks into one byte vector, and ReadObject cuts such a vector into blocks again, so the output
 * of one can be fed to the other.
 */
#include "AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "assets/AssetClasses.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"
#include "serialize/TransferFunctions.h"

namespace {

void ReplaceClasses() {
  RegisterGraphicsClasses();
  RegisterAssetClasses();
}

// The variable exists for the side effect of its initializer; nothing reads it.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&ReplaceClasses);

constexpr int kBlockSize = 256;

}  // namespace

const Bytes& Golden(const std::string& name) {
  // Parsed once, on the first call. The map is static and not changed afterwards, so returned
  // references stay valid between calls.
  static const std::map<std::string, Bytes> images = [] {
    std::map<std::string, Bytes> out;
    std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/tests/assets/golden/assets_golden.txt");
    std::string key, hex;
    while (in >> key >> hex) {
      Bytes bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<UInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out[key] = bytes;
    }
    return out;
  }();
  static const Bytes kMissing;
  auto found = images.find(name);
  return found == images.end() ? kMissing : found->second;
}

Bytes WriteObject(Object& object, TransferOptions options) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer(options);
  transfer.GetCachedWriter().InitWrite(writer);
  object.VirtualTransfer(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  Bytes bytes(writer.GetFileLength());
  // The last block may be partly used: 600 bytes are copied as 256, 256 and 88.
  for (size_t at = 0; at < bytes.size(); at += kBlockSize)
    std::copy_n(writer.GetCacheBlocks()[at / kBlockSize],
                std::min<size_t>(kBlockSize, bytes.size() - at), bytes.begin() + at);
  return bytes;
}

size_t ReadObject(const Bytes& bytes, Object& object, TransferOptions options) {
  std::vector<Bytes> storage;
  std::vector<UInt8*> blocks;
  // The storage.empty() test gives empty input one zeroed block too. 300 bytes become two blocks,
  // the second with 44 bytes of data and 212 zeros.
  for (size_t at = 0; at < bytes.size() || storage.empty(); at += kBlockSize) {
    Bytes block(kBlockSize);
    std::copy(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + kBlockSize),
              block.begin());
    storage.push_back(block);
  }
  for (Bytes& block : storage) blocks.push_back(block.data());
  MemoryCacherReadBlocks reader(blocks.data(), bytes.size(), kBlockSize);
  BinaryReadTransfer transfer(options);
  transfer.GetCachedReader().Init(reader, 0, bytes.size());
  object.VirtualTransfer(transfer);
  return transfer.GetCachedReader().End();
}
