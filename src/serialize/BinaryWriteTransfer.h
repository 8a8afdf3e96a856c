// The binary write pass: every field's bytes in natural width and the machine's byte order,
// padding only where the class aligns, through a CacheWrapWriter.
#pragma once

#include <string>

#include "baseclasses/Object.h"
#include "baseclasses/Transfer.h"
#include "serialize/CacheWrap.h"
#include "serialize/TransferUtility.h"

// Transfer chooses its branch at compile time from SerializeTraits<T>::kKind. Structures hand this
// object to their traits and containers call Transfer again for elements they cannot copy as a
// block. The writer must get InitWrite through GetCachedWriter before the first field and
// CompleteWriting after the last; this class calls neither.
class BinaryWriteTransfer {
 public:
  explicit BinaryWriteTransfer(TransferOptions options = 0, int userData = 0)
      : m_Options(options), m_UserData(userData) {}

  static constexpr bool IsReading() { return false; }
  static constexpr bool IsWriting() { return true; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  TransferOptions GetFlags() const { return m_Options; }
  bool NeedsInstanceIDRemapping() const { return (m_Options & kTransferFileReferences) != 0; }
  int GetUserData() const { return m_UserData; }
  CacheWrapWriter& GetCachedWriter() { return m_Cache; }

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags flags = 0);
  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = 0) {
    Transfer(data, name, flags);
  }
  void Align() { m_Cache.Align(); }
  // The version is dropped and leaves no trace in the bytes.
  void SetVersion(int) {}

  // Writes only the count; the bytes come from a separate TransferTypelessData call, which must be
  // given the same count.
  void TransferTypeless(SInt32* byteCount, const char*, TransferMetaFlags = 0) {
    m_Cache.WriteValue(*byteCount);
  }
  // The bytes, then alignment. An empty block is only its count: reading does not align after
  // a count of 0, so neither does writing.
  void TransferTypelessData(SInt32 byteCount, void* data);

 private:
  template <class T>
  void TransferContainer(T& data);

  CacheWrapWriter m_Cache;
  TransferOptions m_Options;
  int m_UserData;
};

template <class T>
void BinaryWriteTransfer::Transfer(T& data, const char*, TransferMetaFlags) {
  constexpr TransferKind kind = SerializeTraits<T>::kKind;
  if constexpr (kind == TransferKind::kBasic) {
    if constexpr (std::is_same_v<T, bool>) {
      // A bool becomes one byte, exactly 0 or 1, whatever its size in memory.
      const UInt8 value = data ? 1 : 0;
      m_Cache.WriteValue(value);
    } else {
      m_Cache.WriteValue(data);
    }
  } else if constexpr (kind == TransferKind::kStructure) {
    SerializeTraits<T>::Transfer(data, *this);
  } else if constexpr (kind == TransferKind::kString) {
    // The count holds no terminator. Five characters from offset 0 take 4 + 5 = 9 bytes, and Align
    // pads them to 12.
    const SInt32 size = static_cast<SInt32>(data.size());
    m_Cache.WriteValue(size);
    m_Cache.Write(data.data(), data.size());
    m_Cache.Align();
  } else if constexpr (kind == TransferKind::kContainer) {
    TransferContainer(data);
  } else if constexpr (kind == TransferKind::kReference) {
    // Two 32-bit values are written in either mode, so the layout does not depend on the flag.
    // Without remapping they are the instance ID and 0.
    SInt32 fileID = data.GetInstanceIDForTransfer();
    SInt32 pathID = 0;
    if (NeedsInstanceIDRemapping()) InstanceIDToFileIDAndPathID(fileID, &fileID, &pathID);
    m_Cache.WriteValue(fileID);
    m_Cache.WriteValue(pathID);
  }
}

template <class T>
void BinaryWriteTransfer::TransferContainer(T& data) {
  typedef SerializeTraits<T> Traits;
  typedef typename Traits::ElementType Element;
  const SInt32 size = static_cast<SInt32>(Traits::Size(data));
  m_Cache.WriteValue(size);
  if constexpr (transfer_detail::IsBlockCopyable<T>()) {
    // An empty container may have no buffer, so its data pointer is not used.
    if (size != 0) m_Cache.Write(data.data(), static_cast<size_t>(size) * sizeof(Element));
  } else if constexpr (transfer_detail::IsContiguousInPlace<T>()) {
    for (Element& element : data) Transfer(element, "data");
  } else {
    // Set keys and map pairs are const in place: write copies.
    for (const auto& element : data) {
      Element copy(element);
      Transfer(copy, "data");
    }
  }
  // Padding comes once, after the last element: three one-byte elements take 4 + 3 = 7 bytes,
  // padded to 8. An empty container gets here too.
  if constexpr (Traits::kAlignAfterElements) m_Cache.Align();
}

inline void BinaryWriteTransfer::TransferTypelessData(SInt32 byteCount, void* data) {
  // A negative count would turn into a huge size_t in the cast below.
  if (byteCount <= 0) return;
  if (data != nullptr) {
    m_Cache.Write(data, static_cast<size_t>(byteCount));
  } else {
    static const UInt8 kZeros[256] = {};
    // Without data the block still gets its full length, as zeros: 600 bytes go out as 256, 256
    // and 88.
    for (SInt32 left = byteCount; left > 0; left -= 256)
      m_Cache.Write(kZeros, static_cast<size_t>(left < 256 ? left : 256));
  }
  m_Cache.Align();
}
