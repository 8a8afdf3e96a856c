/*
 * Makes sure a cube map has six square power-of-two faces before its data is accepted, and hands
 * the faces to the device in one call. The shape is checked when the texture is set up and again
 * when stored data is examined; the upload tests the size it passes on once more, because the
 * device reads all six faces.
 */
#include "textures/Cubemap.h"

#include <string>

#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"

IMPLEMENT_OBJECT_CLASS(Cubemap, false)

namespace {
bool IsPowerOfTwoSide(int v) { return (v & (v - 1)) == 0; }
}  // namespace

bool Cubemap::InitTexture(int width, int height, int format, int flags, int) {
  if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height)) {
    LogError("Texture has non-power of two size", GetInstanceID());
    return false;
  }
  if (width != height) {
    LogError("Cubemap faces must be square", GetInstanceID());
    return false;
  }
  // The caller's image count is ignored: the upload requires six images and multiplies
  // m_CompleteImageSize by that count.
  return Texture2D::InitTexture(width, width, format, flags, 6);
}

bool Cubemap::IsStoredDataSizeConsistent(int64_t byteCount) const {
  if (m_ImageCount != 6 || m_Width != m_Height || !IsPowerOfTwoSide(m_Width)) {
    LogError("Cubemap '" + std::string(GetName()) + "' is stored with " +
                 std::to_string(m_ImageCount) + " images of " + std::to_string(m_Width) + " x " +
                 std::to_string(m_Height) +
                 " instead of six square power-of-two faces; the data is not used",
             GetInstanceID());
    return false;
  }
  return Texture2D::IsStoredDataSizeConsistent(byteCount);
}

void Cubemap::UploadTexture(bool) {
  if (!gGraphicsCaps.hasCubemaps || !IsGfxDevice()) return;
  if (m_ImageData == nullptr) {
    LogError("No Texture memory available to upload", GetInstanceID());
    return;
  }
  if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6) {
    LogError("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
    return;  // the device would read six faces from fewer
  }
  const int mipCount = m_MipMap ? CalculateMipMapCount(GetGLWidth(), GetGLHeight(), 1) : 1;
  GetGfxDevice().UploadTextureCube(m_TextureID, m_ImageData, m_CompleteImageSize * m_ImageCount,
                                   m_CompleteImageSize, GetGLWidth(), m_TextureFormat, mipCount);
  // Written on each upload, so a wrap mode set earlier is replaced before ApplySettings runs.
  m_TextureSettings.m_WrapMode = 1;
  ApplySettings();
  m_Uploaded = true;
}
