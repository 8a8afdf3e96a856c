// MemoryStream: the byte stream cooked meshes travel through from cooking to the kit. It reads
// a given buffer (not owned) or owns a growing one; writes never fail, reads past the data
// leave the destination untouched.
#pragma once

#include <cstddef>

#include "physics/NxTypes.h"

class MemoryStream : public NxStream {
 public:
  // With a buffer: reads those size bytes. Without: owns a new buffer of size bytes (0 allowed).
  MemoryStream(NxU8* buffer, NxU32 size);
  ~MemoryStream() override;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  NxU8 readByte() const override;
  NxU16 readWord() const override;
  NxU32 readDword() const override;
  float readFloat() const override;
  double readDouble() const override;
  void readBuffer(void* destination, NxU32 size) const override;
  NxStream& storeByte(NxU8 value) override;
  NxStream& storeWord(NxU16 value) override;
  NxStream& storeDword(NxU32 value) override;
  NxStream& storeFloat(NxReal value) override;
  NxStream& storeDouble(double value) override;
  NxStream& storeBuffer(const void* source, NxU32 size) override;

  const NxU8* GetBuffer() const { return m_Buffer; }
  NxU32 GetCapacity() const { return m_Capacity; }
  NxU32 GetWritePosition() const { return m_WritePosition; }
  NxU32 GetReadPosition() const { return m_ReadPosition; }

 private:
  // The bytes a read may reach: all of a given buffer, only what was written of an owned one.
  NxU32 ReadableEnd() const { return m_OwnsBuffer ? m_WritePosition : m_Capacity; }

  bool m_OwnsBuffer;
  mutable NxU32 m_ReadPosition = 0;
  NxU32 m_WritePosition = 0;
  NxU32 m_Capacity;
  NxU8* m_Buffer;
};
