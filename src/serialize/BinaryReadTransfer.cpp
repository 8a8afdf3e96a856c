/*
 * Reads raw byte blocks and streamed-field locations, either inline from the object or by way of
 * the active resource image. A block takes two calls, TransferTypeless for the count and then
 * TransferTypelessData for the bytes, with the image choice and offset carried between them in
 * members.
 */
#include "serialize/BinaryReadTransfer.h"

void BinaryReadTransfer::TransferTypeless(SInt32* byteCount, const char*, TransferMetaFlags) {
  m_TypelessFromImage = m_Cache.HasActiveResourceImage();
  if (m_TypelessFromImage) {
    SInt32 size = 0;
    m_Cache.ReadValue(size);
    m_Cache.ReadValue(m_ResourceImageOffset);
    *byteCount = size > 0 ? size : 0;
    return;
  }
  *byteCount = ReadCount(1);
}

void BinaryReadTransfer::TransferTypelessData(SInt32 byteCount, void* data) {
  if (m_TypelessFromImage) {
    m_TypelessFromImage = false;
    UInt8* image = byteCount > 0 ? m_Cache.FetchResourceImageData(m_ResourceImageOffset,
                                                                  static_cast<UInt32>(byteCount))
                                 : nullptr;
    // Cleared even for an empty block, or the next array would be read from the image.
    m_Cache.ClearActiveResourceImage();
    if (data != nullptr && byteCount > 0) {
      if (image != nullptr)
        std::memcpy(data, image, static_cast<size_t>(byteCount));
      else
        std::memset(data, 0, static_cast<size_t>(byteCount));
    }
    // Returns without aligning, as the image bytes did not advance the object's own stream.
    return;
  }
  if (byteCount <= 0) return;
  if (data != nullptr)
    m_Cache.Read(data, static_cast<size_t>(byteCount));
  else
    m_Cache.Skip(static_cast<size_t>(byteCount));
  m_Cache.Align();
}

void BinaryReadTransfer::TransferStreamingInfo(StreamingInfo* info) {
  SInt32 size = 0;
  UInt32 offset = 0;
  m_Cache.ReadValue(size);
  m_Cache.ReadValue(offset);
  m_Cache.GetStreamingInfo(offset, static_cast<UInt32>(size > 0 ? size : 0), info);
}
