/*
 * Moves vectors, quaternions, view ids and byte strings between the caller's variables and the bit
 * stream, in the direction fixed at construction. In delta mode each value is taken from the
 * previous image at a running position, compared or filled in, and then appended to the new state.
 * The images hold no tags, so the calls must come in the same order on both ends and in the order
 * that built the previous image. Failures clear m_NoError, which nothing here sets again.
 */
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

// A null previousData forces the size to 0, so each lookup misses and values are compared with
// their defaults.
BitstreamPacker::BitstreamPacker(NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                                 const uint8_t* previousData, int previousSize, bool reading)
    : m_Stream(stream),
      m_PreviousData(previousData),
      m_PreviousSize(previousData ? previousSize : 0),
      m_NewState(newState),
      m_Reading(reading) {
  // The new state is built from position 0: whatever it held before is not part of it.
  if (m_NewState) {
    m_NewState->clear();
    if (m_NewState->capacity() < size_t(m_PreviousSize))
      m_NewState->reserve(size_t(m_PreviousSize));
  }
}

NetworkViewID BitstreamPacker::PreviousViewID() {
  NetworkViewID value;
  // With an image of 20 bytes, position 8 is the last that holds a whole id. The position advances
  // on a miss too, so that later lookups stay in step.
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
    // The stored length must fit in what follows it: at position 8 of 20 bytes, at most 8.
    if (length >= 0 && length <= m_PreviousSize - m_PreviousPosition - 4) {
      bytes.assign(reinterpret_cast<const char*>(m_PreviousData + m_PreviousPosition + 4),
                   size_t(length));
      present = true;
    }
  }
  m_PreviousPosition += 4 + (present ? length : 0);
}

void BitstreamPacker::AppendViewID(const NetworkViewID& value) {
  uint32_t fields[3] = {value.m_LevelPrefix, value.m_ID, value.m_Type};
  AppendRaw(fields, kViewIDImageSize);
}

// The image carries the length although the wire does not, because PreviousBytes has nothing else
// to tell it where the string ends.
void BitstreamPacker::AppendBytes(const std::string& bytes, int length) {
  int32_t n = length;
  AppendRaw(&n, 4);
  AppendRaw(bytes.data(), length);
}

// Each component has its own flag in delta mode, so a vector that moved only along y costs three
// flags and one float.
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
  NetworkViewID previous = PreviousViewID();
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
    AppendViewID(value);
  } else if (value != previous) {
    // Caught before the flag bit goes out. The previous id is kept in the new state, so a later
    // pass against that state still finds the id changed.
    if (value.EncodedBits() == 0) {
      value.Write(m_Stream);  // reports the id; nothing is written
      m_NoError = false;
      AppendViewID(previous);
      return;
    }
    m_Stream.Write1();
    value.Write(m_Stream);
    m_Changed = true;
    AppendViewID(value);
  } else {
    m_Stream.Write0();
    AppendViewID(previous);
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
    // The product is 64 bits wide; in 32 bits a length of 536870912 times 8 would wrap to 0 and
    // pass.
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
    // After a failed read, length may be negative or larger than the bytes held. With length 50
    // and 8 bytes held, 8 are appended.
    int n = std::min<int>(std::max(length, 0), int(bytes.size()));
    AppendBytes(bytes, n);
    return;
  }
  // An absent previous string counts as changed even when the new one is empty. Sizes are compared
  // before memcmp, which therefore stays inside both strings.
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
