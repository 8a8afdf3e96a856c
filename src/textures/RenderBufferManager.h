// The pool of temporary render textures that image effects, depth textures, the grab pass and
// scripts take for a frame or two: a returned buffer is handed to the next request with the
// same description, and buffers unused for more than 15 frames are destroyed.
#pragma once

#include <vector>

#include "containers/LinkedList.h"
#include "containers/MemoryPool.h"

class RenderTexture;

class RenderBufferManager {
 public:
  // Read-write modes of GetTempBuffer.
  enum { kReadWriteDefault = 0, kReadWriteLinear = 1, kReadWriteSRGB = 2 };
  // Frames a free buffer survives unused.
  static constexpr int kMaxUnusedFrames = 15;

  RenderBufferManager();
  ~RenderBufferManager();
  RenderBufferManager(const RenderBufferManager&) = delete;
  RenderBufferManager& operator=(const RenderBufferManager&) = delete;

  // A buffer of that description, reused when one is free; null for a cube of a bad size or a
  // screen-sized (-1) request without a current camera.
  RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cube,
                               bool scriptOwned, int readWriteMode);
  void ReleaseTempBuffer(RenderTexture* texture);
  // Once per frame: advances the frame counter and destroys stale free buffers.
  void DestroyStaleBuffers();
  // Destroys every buffer, taken or free.
  void Cleanup();

  int GetFreeCount();
  // The instance ids of the free buffers, in the order they were released.
  std::vector<int> GetFreeInstanceIDs();
  int GetTakenCount() const { return static_cast<int>(m_Taken.size()); }
  int GetFrame() const { return m_Frame; }

  // The current camera's pixel size for -1 requests (the render loops install it).
  using CameraPixelSizeFunc = bool (*)(float* width, float* height);
  static void SetCameraPixelSizeFunc(CameraPixelSizeFunc func);

 private:
  struct Entry {
    ListNode<Entry> node;
    int releaseFrame;
    int instanceID;
    Entry() : node(this), releaseFrame(0), instanceID(0) {}
  };
  void RemoveEntry(Entry* entry);

  MemoryPool m_EntryPool;
  List<Entry> m_Free;
  std::vector<int> m_Taken;  // sorted instance IDs
  int m_NameCounter = 0;
  int m_Frame = 0;
};

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
RenderBufferManager& GetRenderBufferManager();
