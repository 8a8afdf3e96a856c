// Helpers of the serialization tests: running one value through the write pass into bytes, the
// read pass from bytes, the golden images of make_golden.py, and scratch files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TransferTestSupport.h"
#include "serialize/TransferFunctions.h"

namespace serialize_test {

using transfer_test::BlockedBytes;
using transfer_test::Bytes;
using transfer_test::CopyWritten;
using transfer_test::ReadBytes;
using transfer_test::WriteBytes;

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
      : m_Path(std::string(KORVA_BINARY_DIR) + "/serialize-test-" + std::to_string(getpid()) + "-" +
               name) {
    std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
