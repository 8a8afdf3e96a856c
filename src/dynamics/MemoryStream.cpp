/*
 * Serializes raw bytes in native byte order through two choke points: the typed reads go through
 * ReadValue to readBuffer, the typed stores go to storeBuffer. Reading and writing keep separate
 * positions, so an owned stream can be filled and then read from its start without a rewind.
 */
#include "dynamics/MemoryStream.h"

#include <cstring>

#include "core/MemoryManager.h"

namespace {

NxU8* AllocateStreamBuffer(NxU32 size) {
  // At least one byte, so that an empty owned stream still has a buffer of its own.
  return static_cast<NxU8*>(MallocAlignedWithLabel(size > 0 ? size : 1, 16, kMemFile,
                                                   kAllocateOptionNone, __FILE__, __LINE__));
}

template <class T>
T ReadValue(const MemoryStream& stream) {
  // Zeroed first because readBuffer may copy nothing: with 3 readable bytes left, readDword
  // returns 0 and the position stays put.
  T value{};
  stream.readBuffer(&value, sizeof(T));
  return value;
}

}  // namespace

MemoryStream::MemoryStream(NxU8* buffer, NxU32 size)
    : m_OwnsBuffer(buffer == nullptr),
      m_Capacity(size),
      m_Buffer(buffer != nullptr ? buffer : AllocateStreamBuffer(size)) {}

MemoryStream::~MemoryStream() {
  if (m_OwnsBuffer) FreeWithLabel(m_Buffer, kMemFile);
}

void MemoryStream::readBuffer(void* destination, NxU32 size) const {
  if (static_cast<size_t>(m_ReadPosition) + size > ReadableEnd()) return;
  std::memcpy(destination, m_Buffer + m_ReadPosition, size);
  m_ReadPosition += size;
}

NxU8 MemoryStream::readByte() const { return ReadValue<NxU8>(*this); }
NxU16 MemoryStream::readWord() const { return ReadValue<NxU16>(*this); }
NxU32 MemoryStream::readDword() const { return ReadValue<NxU32>(*this); }
float MemoryStream::readFloat() const { return ReadValue<float>(*this); }
double MemoryStream::readDouble() const { return ReadValue<double>(*this); }

NxStream& MemoryStream::storeBuffer(const void* source, NxU32 size) {
  // Grows on an exact fit too. With capacity 4096 and position 4000, storing 5000 bytes adds 2 *
  // 5000 and gives 14096; small stores add 4096.
  if (static_cast<size_t>(m_WritePosition) + size >= m_Capacity) {
    const NxU32 extra = size <= 4096 ? 4096 : 2 * size;
    const NxU32 capacity = m_Capacity + extra;
    NxU8* buffer = AllocateStreamBuffer(capacity);
    if (m_WritePosition > 0) std::memcpy(buffer, m_Buffer, m_WritePosition);
    // A buffer passed in by the caller is left alone; from here on the stream owns its copy, and
    // reads end at the write position instead of the capacity.
    if (m_OwnsBuffer) FreeWithLabel(m_Buffer, kMemFile);
    m_Buffer = buffer;
    m_Capacity = capacity;
    m_OwnsBuffer = true;
  }
  if (size > 0) std::memcpy(m_Buffer + m_WritePosition, source, size);
  m_WritePosition += size;
  return *this;
}

NxStream& MemoryStream::storeByte(NxU8 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeWord(NxU16 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeDword(NxU32 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeFloat(NxReal value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeDouble(double value) { return storeBuffer(&value, sizeof(value)); }
