// Helpers of the settings tests: the object model started once with the real settings classes,
// one object through the binary write and read passes, and the golden images of
// make_settings_golden.py.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ObjectModelTestSetup.h"
#include "serialize/TransferFunctions.h"
#include "settings/SettingsClasses.h"

namespace settings_test {

typedef std::vector<UInt8> Bytes;

inline void StartObjectModel() { StartObjectModelForTests(&RegisterSettingsClasses); }

inline Bytes WriteObject(Object& object) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer(0);
  transfer.GetCachedWriter().InitWrite(writer);
  object.VirtualTransfer(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  Bytes bytes(writer.GetFileLength());
  MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  reader.DirectRead(bytes.data(), 0, bytes.size());
  return bytes;
}

// Reads the object from bytes; returns the number of bytes the read consumed.
inline size_t ReadObject(const Bytes& bytes, Object& object) {
  const int blockSize = BlockMemoryCacheWriter::kCacheSize;
  Bytes padded(bytes);
  padded.resize(((bytes.size() + blockSize - 1) / blockSize + 1) * blockSize);
  std::vector<UInt8*> blocks;
  for (size_t at = 0; at < padded.size(); at += blockSize) blocks.push_back(padded.data() + at);
  MemoryCacherReadBlocks source(blocks.data(), bytes.size(), blockSize);
  BinaryReadTransfer transfer(0);
  transfer.GetCachedReader().Init(source, 0, bytes.size());
  object.VirtualTransfer(transfer);
  return transfer.GetCachedReader().End();
}

inline const Bytes& Golden(const std::string& name) {
  static const std::map<std::string, Bytes> images = [] {
    std::map<std::string, Bytes> out;
    std::ifstream in(std::string(KORVA_SOURCE_DIR) + "/tests/settings/golden/settings_golden.txt");
    std::string caseName, hex;
    while (in >> caseName >> hex) {
      Bytes bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<UInt8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      out[caseName] = bytes;
    }
    return out;
  }();
  static const Bytes kMissing;
  auto found = images.find(name);
  return found == images.end() ? kMissing : found->second;
}

// A manager object made through the registry, destroyed with the holder.
template <class T>
class ScopedObject {
 public:
  explicit ScopedObject(SInt32 instanceID = 0)
      : m_Object(static_cast<T*>(Object::CreateObjectOfClass(
            T::GetClassIDStatic(), instanceID, kMemBaseObject, kCreateObjectLocked))) {}
  ~ScopedObject() { DestroyObjectNow(m_Object); }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
  T* operator->() const { return m_Object; }
  T& operator*() const { return *m_Object; }
  T* get() const { return m_Object; }

 private:
  T* m_Object;
};

}  // namespace settings_test
