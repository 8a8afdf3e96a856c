// PackedBitVector: a bit-packed array with a fixed number of bits per item (a stream read least
// significant bit first across bytes), in three stored forms: quantised floats, unsigned
// integers, and unit quaternions in 32 bits. Compressed meshes keep their channels, indices and
// skin in it, compressed animation curves their key times, values and slopes.
#pragma once

#include <vector>

#include "baseclasses/BaseTypes.h"
#include "math/Quaternionf.h"

// Quantised floats over [m_Start, m_Start + m_Range].
struct PackedFloatVector {
  UInt32 m_NumItems = 0;
  float m_Range = 0.0f;
  float m_Start = 0.0f;
  UInt8 m_BitSize = 0;
  std::vector<UInt8> m_Data;

  // chunkCount chunks of itemsPerChunk consecutive floats, chunkStride bytes apart. With
  // adjustForRange the bit size grows by ceil(log2(range)) (shrinks for ranges below 1), kept
  // within 1 to 32 bits; a range of 0 keeps the given size.
  void StoreFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount,
                   int bitSize, bool adjustForRange = false);
  // Decodes chunkCount · itemsPerChunk items from firstItem on (chunkCount −1: all chunks).
  // Reads only what the record holds: false, with nothing written, when it holds less.
  bool LoadFloats(float* out, int itemsPerChunk, int chunkStride, int firstItem,
                  int chunkCount) const;
  // Whether m_Data holds the m_NumItems items that m_BitSize gives.
  bool IsConsistent() const;

  static const char* GetTypeString() { return "PackedBitVector"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
  }
};

// Unsigned integers of m_BitSize bits (0 bits: all items 0, no data).
struct PackedIntVector {
  UInt32 m_NumItems = 0;
  UInt8 m_BitSize = 0;
  std::vector<UInt8> m_Data;

  void StoreIntegers(const UInt32* values, int count);
  bool LoadIntegers(UInt32* out) const;  // m_NumItems values; false when the record is short
  bool IsConsistent() const;

  static const char* GetTypeString() { return "PackedBitVector"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
  }
};

// Unit quaternions: a 3-bit header (the largest component's index, +4 when negative) and the
// other three components in 9, 10 and 10 bits; the largest is rebuilt from them.
struct PackedQuatVector {
  UInt32 m_NumItems = 0;
  std::vector<UInt8> m_Data;

  void StoreQuaternions(const Quaternionf* quaternions, int count);
  // m_NumItems values, stride bytes apart (0: packed); false when the record is short.
  bool LoadQuaternions(Quaternionf* out, size_t stride = 0) const;
  bool IsConsistent() const;

  static const char* GetTypeString() { return "PackedBitVector"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
  }
};
