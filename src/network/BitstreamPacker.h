// Puts every value of a network message body into the kit's bit stream or takes it out, with one
// Serialize per value type that writes or reads as the packer was built. In delta mode it keeps
// the byte image of the state being packed and sends a value that has not changed since the
// previous image as one bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "netkit/BitStream.h"
#include "network/NetworkViewID.h"

class BitstreamPacker {
 public:
  // Plain mode.
  BitstreamPacker(NetKit::BitStream& stream, bool reading);
  // Delta mode when newState is given (plain otherwise). The previous image is not owned; a
  // value beyond previousSize reads as zero (a byte string as absent).
  BitstreamPacker(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                  const uint8_t* previousData, int previousSize, bool reading);

  void Serialize(bool& value);
  void Serialize(uint8_t& value);
  void Serialize(int32_t& value);
  void Serialize(uint32_t& value);
  void Serialize(float& value, float threshold = 0.0f);
  void Serialize(Vector3f& value, float threshold = 0.0f);
  void Serialize(Quaternionf& value, float threshold = 0.0f);
  void Serialize(NetworkViewID& value);
  // A byte string of `length` bytes; the length itself is not on the wire. Writing sends the
  // first `length` bytes of `bytes` (a length beyond its size is an error). Reading fills
  // `bytes` (and, for an unchanged delta value, `length`) and sizes nothing beyond what the
  // stream still holds.
  void Serialize(std::string& bytes, int& length);

  bool IsReading() const { return m_Reading; }
  bool IsWriting() const { return !m_Reading; }
  // Some written value differs from the previous state (every write in plain mode).
  bool HasChanged() const { return m_Changed; }
  // Every read succeeded and nothing refused to be written (an unencodable view id, a byte
  // string shorter than its length): the message may be used or sent.
  bool NoError() const { return m_NoError; }

 private:
  bool IsDelta() const { return m_NewState != nullptr; }
  template <typename T>
  T PreviousValue();
  void PreviousBytes(std::string& bytes, bool& present);
  template <typename T>
  void Append(const T& value);
  void AppendBytes(const std::string& bytes, int length);
  template <typename T>
  void SerializeNumber(T& value, unsigned bits);

  NetKit::BitStream& m_Stream;
  const uint8_t* m_PreviousData = nullptr;
  int m_PreviousSize = 0;
  int m_PreviousPosition = 0;
  std::vector<uint8_t>* m_NewState = nullptr;
  int m_NewPosition = 0;
  bool m_Changed = false;
  bool m_Reading;
  bool m_NoError = true;
};
