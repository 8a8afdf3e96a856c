// Puts every value of a network message body into the kit's bit stream or takes it out, with one
// Serialize per value type that writes or reads as the packer was built. In delta mode it keeps
// the byte image of the state being packed and sends a value that has not changed since the
// previous image as one bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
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
  void Serialize(uint8_t& value) { SerializeNumber(value); }
  void Serialize(int32_t& value) { SerializeNumber(value); }
  void Serialize(uint32_t& value) { SerializeNumber(value); }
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
  NetworkViewID PreviousViewID();
  void PreviousBytes(std::string& bytes, bool& present);
  // Appends to the new state, which is first sized to exactly the new position.
  void AppendRaw(const void* data, int size);
  template <typename T>
  void Append(const T& value) {
    // The new state always ends at the new position (it is emptied when the packer starts), so
    // appending at its end is the same as sizing it to the position first.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) m_NewState->push_back(p[i]);
    m_NewPosition += int(sizeof(T));
  }
  void AppendViewID(const NetworkViewID& value);
  void AppendBytes(const std::string& bytes, int length);
  template <typename T>
  void SerializeNumber(T& value);
  // Plain mode: the value itself, and every write counts as a change.
  template <typename T>
  void SerializePlain(T& value);
  // Delta reading: a set bit brings the value, a clear one keeps the previous.
  template <typename T>
  void ReadChanged(T& value, const T& previous);
  // Delta writing of a value that changed: a set bit, then the value.
  template <typename T>
  void WriteChanged(T value);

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

template <typename T>
inline T BitstreamPacker::PreviousValue() {
  T value{};
  int size = int(sizeof(T));
  if (m_PreviousPosition >= 0 && m_PreviousPosition <= m_PreviousSize - size)
    std::memcpy(&value, m_PreviousData + m_PreviousPosition, sizeof(T));
  m_PreviousPosition += size;
  return value;
}

inline void BitstreamPacker::AppendRaw(const void* data, int size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_NewState->insert(m_NewState->end(), p, p + size);
  m_NewPosition += size;
}

template <typename T>
[[gnu::always_inline]] inline void BitstreamPacker::SerializePlain(T& value) {
  if (m_Reading) {
    m_NoError &= m_Stream.Read(value);
  } else {
    m_Stream.Write(value);
    m_Changed = true;
  }
}

template <typename T>
[[gnu::always_inline]] inline void BitstreamPacker::ReadChanged(T& value, const T& previous) {
  bool sent = false;
  bool ok = m_Stream.Read(sent);
  if (ok && sent) {
    ok = m_Stream.Read(value);
  } else if (ok) {
    value = previous;
  }
  m_NoError &= ok;
}

template <typename T>
[[gnu::always_inline]] inline void BitstreamPacker::WriteChanged(T value) {
  m_Stream.Write1();
  m_Stream.Write(value);
  m_Changed = true;
}

[[gnu::always_inline]] inline void BitstreamPacker::Serialize(bool& value) {
  if (!IsDelta()) {
    SerializePlain(value);
    return;
  }
  uint8_t previous = PreviousValue<uint8_t>();
  if (m_Reading) {
    m_NoError &= m_Stream.Read(value);
  } else {
    m_Stream.Write(value);
    if (value != (previous != 0)) m_Changed = true;
  }
  Append<uint8_t>(value ? 1 : 0);
}

template <typename T>
[[gnu::always_inline]] inline void BitstreamPacker::SerializeNumber(T& value) {
  if (!IsDelta()) {
    SerializePlain(value);
    return;
  }
  T previous = PreviousValue<T>();
  if (m_Reading) {
    ReadChanged(value, previous);
  } else if (value != previous) {
    WriteChanged(value);
  } else {
    m_Stream.Write0();
  }
  Append<T>(m_Reading || value != previous ? value : previous);
}

[[gnu::always_inline]] inline void BitstreamPacker::Serialize(float& value, float threshold) {
  if (!IsDelta()) {
    SerializeNumber(value);
    return;
  }
  float previous = PreviousValue<float>();
  if (m_Reading) {
    ReadChanged(value, previous);
    Append(value);
    return;
  }
  // Not below the threshold, or not a number: changed. The reference stays fixed while the
  // value drifts in smaller steps.
  bool changed = !(std::fabs(value - previous) < threshold);
  if (changed) {
    WriteChanged(value);
    Append(value);
  } else {
    m_Stream.Write0();
    Append(previous);
  }
}
