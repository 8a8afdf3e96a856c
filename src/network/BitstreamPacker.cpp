#include "network/BitstreamPacker.h"

#include <cmath>
#include <cstring>

#include "core/Logging.h"

namespace {
// The byte image of a view id: its three fields in declaration order, machine byte order.
constexpr int kViewIDImageSize = 12;
}  // namespace

BitstreamPacker::BitstreamPacker(NetKit::BitStream& stream, bool reading)
    : m_Stream(stream), m_Reading(reading) {}

BitstreamPacker::BitstreamPacker(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                                 const uint8_t* previousData, int previousSize, bool reading)
    : m_Stream(stream),
      m_PreviousData(previousData),
      m_PreviousSize(previousData ? previousSize : 0),
      m_NewState(newState),
      m_Reading(reading) {}

template <typename T>
T BitstreamPacker::PreviousValue() {
  T value{};
  int size = int(sizeof(T));
  if (m_PreviousPosition >= 0 && m_PreviousPosition <= m_PreviousSize - size)
    std::memcpy(&value, m_PreviousData + m_PreviousPosition, sizeof(T));
  m_PreviousPosition += size;
  return value;
}

template <>
NetworkViewID BitstreamPacker::PreviousValue<NetworkViewID>() {
  NetworkViewID value;
  if (m_PreviousPosition >= 0 && m_PreviousPosition <= m_PreviousSize - kViewIDImageSize) {
    uint32_t fields[3];
    std::memcpy(fields, m_PreviousData + m_PreviousPosition, kViewIDImageSize);
    value = {fields[0], fields[1], fields[2]};
  }
  m_PreviousPosition += kViewIDImageSize;
  return value;
}

void BitstreamPacker::PreviousBytes(std::string& bytes, bool& present) {
  present = false;
  bytes.clear();
  int32_t length = 0;
  if (m_PreviousPosition >= 0 && m_PreviousPosition <= m_PreviousSize - 4) {
    std::memcpy(&length, m_PreviousData + m_PreviousPosition, 4);
    if (length >= 0 && length <= m_PreviousSize - m_PreviousPosition - 4) {
      bytes.assign(reinterpret_cast<const char*>(m_PreviousData + m_PreviousPosition + 4),
                   size_t(length));
      present = true;
    }
  }
  m_PreviousPosition += 4 + (present ? length : 0);
}

template <typename T>
void BitstreamPacker::Append(const T& value) {
  m_NewState->resize(size_t(m_NewPosition));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
  m_NewState->insert(m_NewState->end(), p, p + sizeof(T));
  m_NewPosition += int(sizeof(T));
}

template <>
void BitstreamPacker::Append<NetworkViewID>(const NetworkViewID& value) {
  uint32_t fields[3] = {value.m_LevelPrefix, value.m_ID, value.m_Type};
  m_NewState->resize(size_t(m_NewPosition));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(fields);
  m_NewState->insert(m_NewState->end(), p, p + kViewIDImageSize);
  m_NewPosition += kViewIDImageSize;
}

void BitstreamPacker::AppendBytes(const std::string& bytes, int length) {
  m_NewState->resize(size_t(m_NewPosition));
  int32_t n = length;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&n);
  m_NewState->insert(m_NewState->end(), p, p + 4);
  m_NewState->insert(m_NewState->end(), bytes.begin(), bytes.begin() + length);
  m_NewPosition += 4 + length;
}

void BitstreamPacker::Serialize(bool& value) {
  if (!IsDelta()) {
    if (m_Reading) {
      m_NoError &= m_Stream.Read(value);
    } else {
      m_Stream.Write(value);
      m_Changed = true;
    }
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
void BitstreamPacker::SerializeNumber(T& value, unsigned bits) {
  if (!IsDelta()) {
    if (m_Reading) {
      m_NoError &= m_Stream.Read(value);
    } else {
      m_Stream.Write(value);
      m_Changed = true;
    }
    return;
  }
  T previous = PreviousValue<T>();
  if (m_Reading) {
    bool sent = false;
    bool ok = m_Stream.Read(sent);
    if (ok && sent) {
      ok = m_Stream.Read(value);
    } else if (ok) {
      value = previous;
    }
    m_NoError &= ok;
  } else if (value != previous) {
    m_Stream.Write1();
    m_Stream.Write(value);
    m_Changed = true;
  } else {
    m_Stream.Write0();
  }
  (void)bits;
  Append<T>(m_Reading || value != previous ? value : previous);
}

void BitstreamPacker::Serialize(uint8_t& value) { SerializeNumber(value, 8); }
void BitstreamPacker::Serialize(int32_t& value) { SerializeNumber(value, 32); }
void BitstreamPacker::Serialize(uint32_t& value) { SerializeNumber(value, 32); }

void BitstreamPacker::Serialize(float& value, float threshold) {
  if (!IsDelta()) {
    SerializeNumber(value, 32);
    return;
  }
  float previous = PreviousValue<float>();
  if (m_Reading) {
    bool sent = false;
    bool ok = m_Stream.Read(sent);
    if (ok && sent) {
      ok = m_Stream.Read(value);
    } else if (ok) {
      value = previous;
    }
    m_NoError &= ok;
    Append(value);
    return;
  }
  // Not below the threshold, or not a number: changed. The reference stays fixed while the
  // value drifts in smaller steps.
  bool changed = !(std::fabs(value - previous) < threshold);
  if (changed) {
    m_Stream.Write1();
    m_Stream.Write(value);
    m_Changed = true;
    Append(value);
  } else {
    m_Stream.Write0();
    Append(previous);
  }
}

void BitstreamPacker::Serialize(Vector3f& value, float threshold) {
  Serialize(value.x, threshold);
  Serialize(value.y, threshold);
  Serialize(value.z, threshold);
}

void BitstreamPacker::Serialize(Quaternionf& value, float threshold) {
  Serialize(value.x, threshold);
  Serialize(value.y, threshold);
  Serialize(value.z, threshold);
  Serialize(value.w, threshold);
}

void BitstreamPacker::Serialize(NetworkViewID& value) {
  if (!IsDelta()) {
    if (m_Reading) {
      NetworkViewID read;
      if (read.Read(m_Stream)) {
        value = read;
      } else {
        m_NoError = false;
      }
    } else {
      m_NoError &= value.Write(m_Stream);
      m_Changed = true;
    }
    return;
  }
  NetworkViewID previous = PreviousValue<NetworkViewID>();
  if (m_Reading) {
    bool sent = false;
    bool ok = m_Stream.Read(sent);
    if (ok && sent) {
      NetworkViewID read;
      ok = read.Read(m_Stream);
      if (ok) value = read;
    } else if (ok) {
      value = previous;
    }
    m_NoError &= ok;
    Append(value);
  } else if (value != previous) {
    if (value.EncodedBits() == 0) {
      value.Write(m_Stream);  // reports the id; nothing is written
      m_NoError = false;
      Append(previous);
      return;
    }
    m_Stream.Write1();
    value.Write(m_Stream);
    m_Changed = true;
    Append(value);
  } else {
    m_Stream.Write0();
    Append(previous);
  }
}

void BitstreamPacker::Serialize(std::string& bytes, int& length) {
  if (!m_Reading && (length < 0 || size_t(length) > bytes.size())) {
    LogError("Byte string of " + std::to_string(bytes.size()) +
             " bytes cannot be sent with length " + std::to_string(length));
    m_NoError = false;
    return;
  }
  auto readFull = [&]() {
    if (length < 0 || uint64_t(length) * 8 > m_Stream.GetNumberOfUnreadBits()) {
      // Read nothing rather than size a buffer by a length the stream cannot hold.
      m_NoError = false;
      return false;
    }
    std::string read(size_t(length), '\0');
    m_Stream.ReadBytes(read.data(), read.size());
    bytes = std::move(read);
    return true;
  };
  if (!IsDelta()) {
    if (m_Reading) {
      readFull();
    } else {
      m_Stream.WriteBytes(bytes.data(), size_t(length));
      m_Changed = true;
    }
    return;
  }
  std::string previous;
  bool present;
  PreviousBytes(previous, present);
  if (m_Reading) {
    bool sent = false;
    if (!m_Stream.Read(sent)) {
      m_NoError = false;
    } else if (sent) {
      readFull();
    } else {
      bytes = previous;
      length = int(previous.size());
    }
    int n = std::min<int>(std::max(length, 0), int(bytes.size()));
    AppendBytes(bytes, n);
    return;
  }
  bool changed = !present || size_t(length) != previous.size() ||
                 std::memcmp(bytes.data(), previous.data(), size_t(length)) != 0;
  if (changed) {
    m_Stream.Write1();
    m_Stream.WriteBytes(bytes.data(), size_t(length));
    m_Changed = true;
    AppendBytes(bytes, length);
  } else {
    m_Stream.Write0();
    AppendBytes(previous, int(previous.size()));
  }
}
