/*
 * Manages the memory behind video textures and drives them as a group. InitVideoMemory sizes the
 * buffer and the device texture, the source then fills the buffer, and UploadTextureData copies it
 * to the device. Each texture links itself into a shared list on construction and leaves it on
 * destruction; the static functions walk that list.
 */
#include "textures/BaseVideoTexture.h"

#include <algorithm>
#include <vector>

#include "core/Logging.h"
#include "core/MemoryManager.h"
#include "gfx/GfxDevice.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

List<BaseVideoTexture>& VideoTextures() {
  static List<BaseVideoTexture> list;
  return list;
}

int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// Opaque black in ARGB32: alpha byte first.
constexpr uint32_t kOpaqueBlack = 0x000000FFu;

}  // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode)
    : Texture(label, mode), m_ListNode(this) {
  m_ListNode.InsertBefore(*VideoTextures().end());
}

BaseVideoTexture::~BaseVideoTexture() {
  ReleaseVideoMemory();
  m_ListNode.RemoveFromList();
  if (IsGfxDevice()) GetGfxDevice().DeleteTexture(m_TextureID);
}

int BaseVideoTexture::GetBufferTextureFormat() const { return kTexFormatARGB32; }

void BaseVideoTexture::InitVideoMemory(int width, int height) {
  ReleaseVideoMemory();
  m_VideoWidth = width;
  m_VideoHeight = height;
  m_GLWidth = NextPowerOfTwo(width);
  m_GLHeight = NextPowerOfTwo(height);
  // One extra column and row are kept where the padded size has room, so filtering at the
  // picture's edge meets a repeated texel instead of black padding. A width of 640 pads to 1024
  // and gives 641; 512 stays 512.
  m_BufferWidth = std::min(width + 1, m_GLWidth);
  m_BufferHeight = std::min(height + 1, m_GLHeight);
  const int64_t texels = static_cast<int64_t>(m_BufferWidth) * (m_BufferHeight + 1);
  // Stopping here leaves m_Buffer null, which UploadTextureData and ExtractImage test before they
  // touch it.
  if (width <= 0 || height <= 0 || texels >= (int64_t{1} << 30)) {
    LogError("integer overflow in multiplication", GetInstanceID());
    return;
  }
  m_Allocation = static_cast<uint32_t*>(
      MallocAlignedWithLabel(static_cast<size_t>(texels) * 4, 16, GetMemoryLabel(),
                             kAllocateOptionNone, __FILE__, __LINE__));
  // For 640 by 480 the block holds 641 * 482 texels and the picture starts at texel 641. Freeing
  // must use m_Allocation, not this pointer.
  m_Buffer = m_Allocation + m_BufferWidth;
  std::fill(m_Allocation, m_Allocation + texels, kOpaqueBlack);
  if (IsGfxDevice()) {
    GfxDevice& device = GetGfxDevice();
    // The whole padded texture is filled once, because later uploads cover just the buffer's
    // rectangle.
    std::vector<uint32_t> black(static_cast<size_t>(m_GLWidth) * m_GLHeight, kOpaqueBlack);
    device.UploadTexture2D(m_TextureID, kTexDim2D, reinterpret_cast<const uint8_t*>(black.data()),
                           m_GLWidth * m_GLHeight * 4, m_GLWidth, m_GLHeight,
                           GetBufferTextureFormat(), 1, 0);
    device.SetTextureParams(m_TextureID, kTexDim2D, 1, 1, 1, false);
  }
  m_Updated = true;
  SetTexelSize(1.0f / m_GLWidth, 1.0f / m_GLHeight);
  // A 640 by 480 picture in a 1024 by 512 texture gives a scale of (0.625, 0.9375).
  SetUVScale(static_cast<float>(width) / m_GLWidth, static_cast<float>(height) / m_GLHeight);
  NotifyUVScaleChanged();
}

void BaseVideoTexture::ReleaseVideoMemory() {
  FreeWithLabel(m_Allocation, GetMemoryLabel());
  m_Allocation = nullptr;
  m_Buffer = nullptr;
}

void BaseVideoTexture::UploadTextureData() {
  if (m_Buffer == nullptr) return;
  if (m_BufferHeight > m_VideoHeight && m_BufferHeight > 1)
    std::copy(m_Buffer + static_cast<size_t>(m_VideoHeight - 1) * m_BufferWidth,
              m_Buffer + static_cast<size_t>(m_VideoHeight) * m_BufferWidth,
              m_Buffer + static_cast<size_t>(m_VideoHeight) * m_BufferWidth);
  // The column comes after the row and runs over the extra row too, so the corner texel is also
  // filled.
  if (m_BufferWidth > m_VideoWidth && m_BufferWidth > 1)
    for (int y = 0; y < m_BufferHeight; ++y) {
      uint32_t* row = m_Buffer + static_cast<size_t>(y) * m_BufferWidth;
      row[m_VideoWidth] = row[m_VideoWidth - 1];
    }
  if (IsGfxDevice())
    GetGfxDevice().UploadTextureSubData2D(m_TextureID, reinterpret_cast<const uint8_t*>(m_Buffer),
                                          m_BufferWidth * m_BufferHeight * 4, 0, 0, 0,
                                          m_BufferWidth, m_BufferHeight, GetBufferTextureFormat());
  m_Updated = true;
}

bool BaseVideoTexture::ExtractImage(ImageView* destination, int) const {
  if (m_Buffer == nullptr) return false;
  // The view has the picture's size but the buffer's row stride, so the extra column and row stay
  // out of the image.
  destination->BlitImage(ImageView(m_VideoWidth, m_VideoHeight, m_BufferWidth * 4,
                                   GetBufferTextureFormat(), m_Buffer));
  return true;
}

void BaseVideoTexture::UpdateVideoTextures() {
  for (auto& node : VideoTextures()) {
    // Cleared for paused textures too; UploadTextureData sets it again when a picture arrives.
    node->m_Updated = false;
    if (node->IsPlaying()) node->Update();
  }
}

void BaseVideoTexture::PauseVideoTextures() {
  for (auto& node : VideoTextures()) node->Pause();
}

void BaseVideoTexture::StopVideoTextures() {
  for (auto& node : VideoTextures()) node->Stop();
}
