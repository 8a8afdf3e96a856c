/*
 * Maps an image slot to its file suffix and, for an image that is not streamed, reads the whole
 * file into one aligned block that the image owns until its destructor frees it. A failed or short
 * read is logged but still leaves a block of the measured size.
 */
#include "serialize/ResourceImage.h"

#include <cstring>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "files/File.h"
#include "files/FileUtilities.h"

const char* GetResourceImageSuffix(ResourceImageSlot slot) {
  switch (slot) {
    case kGPUResourceImage:
      return ".resG";
    case kResourceImage:
      return ".res";
    case kStreamingResourceImage:
      return ".resS";
    default:
      return "";
  }
}

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Path(path), m_Streamed(streamed) {
  if (streamed) return;
  const int64_t length = GetFileLength(path);
  m_Size = length > 0 ? static_cast<size_t>(length) : 0;
  if (m_Size > 0) {
    m_Data = static_cast<UInt8*>(
        MallocAlignedWithLabel(m_Size, 16, kMemResource, 0, "Runtime/Serialize/CacheWrap", 58));
  }
  File file;
  int got = 0;
  const bool opened = file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail);
  if (opened && m_Size > 0) got = file.Read(0, m_Data, static_cast<int>(m_Size));
  if (opened) file.Close();
  if (got < 0) got = 0;
  // The part that could not be read is zeros, not stale heap bytes.
  if (static_cast<size_t>(got) < m_Size) std::memset(m_Data + got, 0, m_Size - got);
  // A file that opens with length 0 passes without a message, with null data and size 0; one that
  // cannot be opened is logged even then.
  if (!opened || static_cast<size_t>(got) != m_Size) {
    LogAt(kLogModeError, "Resource image couldn't be loaded completely",
          LogSite{"Runtime/Serialize/CacheWrap", 66});
  }
}

ResourceImage::~ResourceImage() { FreeWithLabel(m_Data, kMemResource); }
