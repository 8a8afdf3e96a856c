// BaseVideoTexture: a texture whose picture comes from an outside source every frame (the
// camera texture derives from it). It keeps a 32-bit texel buffer the source fills, copies it
// into a power-of-two device texture each frame and maps the picture's part of it with the UV
// scale; all video textures are updated, paused and stopped together.
#pragma once

#include <cstdint>

#include "containers/LinkedList.h"
#include "textures/Texture.h"

class BaseVideoTexture : public Texture {
 public:
  BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);
  ~BaseVideoTexture() override;

  // Fetches the next picture into the buffer; once a frame while playing.
  virtual void Update() = 0;
  virtual void Play() { m_Playing = true; }
  virtual void Pause() { m_Playing = false; }
  virtual void Stop() { m_Playing = false; }
  virtual bool IsPlaying() const { return m_Playing; }
  virtual int GetBufferTextureFormat() const;

  int GetDimension() const override { return 2; }
  bool ExtractImage(ImageView* destination, int imageIndex = 0) const override;
  int GetDataWidth() const override { return m_VideoWidth; }
  int GetDataHeight() const override { return m_VideoHeight; }
  bool HasMipMap() const override { return false; }
  void ReloadToDevice() override {}
  int GetRuntimeMemorySize() const override { return m_GLWidth * m_GLHeight * 4; }

  // Sizes the buffer and the device texture for a picture; both start opaque black.
  void InitVideoMemory(int width, int height);
  void ReleaseVideoMemory();
  // Copies the buffer (edges repeated into its extra column and row) to the device texture.
  void UploadTextureData();

  uint32_t* GetImageBuffer() const { return m_Buffer; }
  int GetBufferWidth() const { return m_BufferWidth; }
  int GetBufferHeight() const { return m_BufferHeight; }
  int GetPaddedWidth() const { return m_GLWidth; }
  int GetPaddedHeight() const { return m_GLHeight; }
  bool IsUpdated() const { return m_Updated; }

  static void UpdateVideoTextures();
  static void PauseVideoTextures();
  static void StopVideoTextures();

 private:
  int m_VideoWidth = 16, m_VideoHeight = 16;
  int m_GLWidth = 16, m_GLHeight = 16;
  int m_BufferWidth = 0, m_BufferHeight = 0;
  uint32_t* m_Allocation = nullptr;  // one spare row before the texel rows
  uint32_t* m_Buffer = nullptr;
  bool m_Playing = false;
  bool m_Updated = false;
  ListNode<BaseVideoTexture> m_ListNode;
};
