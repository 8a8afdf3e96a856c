// The binary read pass: fills every field from a CacheWrapReader in the layout the write pass
// produces. Counts are checked against what is left of the object, so a damaged count reads as
// an empty container (and the corrupted-file report) instead of a huge allocation.
#pragma once

#include <cstring>
#include <string>

#include "baseclasses/Object.h"
#include "baseclasses/Transfer.h"
#include "serialize/CacheWrap.h"
#include "serialize/TransferUtility.h"

class BinaryReadTransfer {
 public:
  explicit BinaryReadTransfer(TransferOptions options = 0) : m_Options(options) {}

  static constexpr bool IsReading() { return true; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  TransferOptions GetFlags() const { return m_Options; }
  bool NeedsInstanceIDRemapping() const { return (m_Options & kTransferFileReferences) != 0; }
  CacheWrapReader& GetCachedReader() { return m_Cache; }

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags flags = 0);
  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = 0) {
    Transfer(data, name, flags);
  }
  void Align() { m_Cache.Align(); }
  void SetVersion(int) {}
  void ReadDirect(void* destination, size_t n) { m_Cache.Read(destination, n); }

  // The count of a raw byte block, then its bytes (skipped when data is null) and alignment;
  // a count of 0 reads nothing more. With an active resource image the block is "ri_size" and
  // "ri_offset" and its bytes come from the image.
  void TransferTypeless(SInt32* byteCount, const char* name, TransferMetaFlags flags = 0);
  void TransferTypelessData(SInt32 byteCount, void* data);

  // Resource-image fields. A class selects an image before an array field; the next array (or
  // raw block) is then read from the image and the selection is cleared.
  void SetActiveResourceImage(ResourceImageSlot slot) { m_Cache.SetActiveResourceImage(slot); }
  bool HasActiveResourceImage() const { return m_Cache.HasActiveResourceImage(); }
  // A streamed field: reads "ri_size" and "ri_offset" and hands out where the data lies in the
  // active image's file; the selection stays.
  void TransferStreamingInfo(StreamingInfo* info);

 private:
  template <class T>
  void TransferContainer(T& data);
  // Reads a count; negative or more elements than the object has bytes left reads as 0.
  SInt32 ReadCount(size_t minimumElementSize);

  CacheWrapReader m_Cache;
  TransferOptions m_Options;
  UInt32 m_ResourceImageOffset = 0;
  bool m_TypelessFromImage = false;
};

inline SInt32 BinaryReadTransfer::ReadCount(size_t minimumElementSize) {
  SInt32 count = 0;
  m_Cache.ReadValue(count);
  if (count < 0 || !m_Cache.CheckReadable(static_cast<size_t>(count) * minimumElementSize)) {
    if (count < 0) m_Cache.CheckReadable(static_cast<size_t>(-1) / 2);  // reports the damage
    return 0;
  }
  return count;
}

template <class T>
void BinaryReadTransfer::Transfer(T& data, const char*, TransferMetaFlags) {
  constexpr TransferKind kind = SerializeTraits<T>::kKind;
  if constexpr (kind == TransferKind::kBasic) {
    if constexpr (std::is_same_v<T, bool>) {
      UInt8 value = 0;
      m_Cache.ReadValue(value);
      data = value != 0;
    } else {
      m_Cache.ReadValue(data);
    }
  } else if constexpr (kind == TransferKind::kStructure) {
    SerializeTraits<T>::Transfer(data, *this);
  } else if constexpr (kind == TransferKind::kString) {
    const SInt32 size = ReadCount(1);
    data.resize(static_cast<size_t>(size));
    if (size != 0) m_Cache.Read(data.data(), static_cast<size_t>(size));
    m_Cache.Align();
  } else if constexpr (kind == TransferKind::kContainer) {
    TransferContainer(data);
  } else if constexpr (kind == TransferKind::kReference) {
    SInt32 fileID = 0;
    SInt32 pathID = 0;
    m_Cache.ReadValue(fileID);
    m_Cache.ReadValue(pathID);
    SInt32 instanceID = fileID;
    if (NeedsInstanceIDRemapping()) instanceID = FileIDAndPathIDToInstanceID(fileID, pathID);
    data.SetInstanceIDFromTransfer(instanceID);
  }
}

template <class T>
void BinaryReadTransfer::TransferContainer(T& data) {
  typedef SerializeTraits<T> Traits;
  typedef typename Traits::ElementType Element;
  if constexpr (transfer_detail::IsDynamicArray<T>::value) {
    // An array that wraps resource-image memory is never filled in place.
    if (!data.owns_data()) data.clear();
  }
  if constexpr (transfer_detail::IsBlockCopyable<T>()) {
    if (m_Cache.HasActiveResourceImage()) {
      // The array lives in the resource image: its element count and byte offset there.
      SInt32 count = 0;
      UInt32 offset = 0;
      m_Cache.ReadValue(count);
      m_Cache.ReadValue(offset);
      const size_t bytes = count > 0 ? static_cast<size_t>(count) * sizeof(Element) : 0;
      UInt8* image =
          count > 0 ? m_Cache.FetchResourceImageData(offset, static_cast<UInt32>(bytes)) : nullptr;
      m_Cache.ClearActiveResourceImage();
      if (image == nullptr) {
        Traits::Clear(data);
      } else if constexpr (transfer_detail::IsDynamicArray<T>::value) {
        Element* begin = reinterpret_cast<Element*>(image);
        data.assign_external(begin, begin + count);
      } else {
        Traits::Resize(data, static_cast<size_t>(count));
        std::memcpy(data.data(), image, bytes);
      }
      return;
    }
    const SInt32 count = ReadCount(sizeof(Element));
    Traits::Resize(data, static_cast<size_t>(count));
    if (count != 0) m_Cache.Read(data.data(), static_cast<size_t>(count) * sizeof(Element));
  } else if constexpr (transfer_detail::IsContiguousInPlace<T>()) {
    const SInt32 count = ReadCount(transfer_detail::MinimumStoredSize<Element>());
    Traits::Resize(data, static_cast<size_t>(count));
    for (Element& element : data) Transfer(element, "data");
  } else {
    const SInt32 count = ReadCount(transfer_detail::MinimumStoredSize<Element>());
    Traits::Clear(data);
    for (SInt32 i = 0; i < count; ++i) {
      Element element{};
      Transfer(element, "data");
      Traits::Append(data, std::move(element));
    }
  }
  if constexpr (Traits::kAlignAfterElements) m_Cache.Align();
}
