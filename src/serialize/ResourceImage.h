// Companion files of a serialized file that hold large array data: ".resG", ".res" and the
// streamed ".resS", whose data is never loaded (only its path is handed out).
#pragma once

#include <cstddef>
#include <string>

#include "baseclasses/BaseTypes.h"

enum ResourceImageSlot {
  kGPUResourceImage = 0,        // ".resG"
  kResourceImage = 1,           // ".res"
  kStreamingResourceImage = 2,  // ".resS"
  kResourceImageSlotCount = 3
};

// The file suffix of a slot, with its dot.
const char* GetResourceImageSuffix(ResourceImageSlot slot);

class ResourceImage {
 public:
  // A normal image loads the whole file (label Resource, alignment 16); a streamed one keeps
  // the path only.
  ResourceImage(const std::string& path, bool streamed);
  ~ResourceImage();
  ResourceImage(const ResourceImage&) = delete;
  ResourceImage& operator=(const ResourceImage&) = delete;

  UInt8* GetData() const { return m_Data; }
  size_t GetSize() const { return m_Size; }
  const std::string& GetPathName() const { return m_Path; }
  bool IsStreamed() const { return m_Streamed; }

 private:
  UInt8* m_Data = nullptr;
  size_t m_Size = 0;
  std::string m_Path;
  bool m_Streamed;
};

// The three images of one serialized file (each may be null: not present).
struct ResourceImageGroup {
  ResourceImage* resourceImages[kResourceImageSlotCount] = {nullptr, nullptr, nullptr};
};

// Where a streamed field's data lies: a range of the streamed image's file.
struct StreamingInfo {
  UInt32 offset = 0;
  UInt32 size = 0;
  std::string path;
};
