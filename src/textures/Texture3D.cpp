/*
 * Creates and uploads volume textures on top of the two-dimensional class, whose image count holds
 * the depth; the whole stack goes to the device in one call.
 */
#include "textures/Texture3D.h"

#include "core/Logging.h"
#include "gfx/GfxDevice.h"

IMPLEMENT_OBJECT_CLASS(Texture3D, false)

namespace {
// Subtracting one flips the lowest set bit and those below it: 8 & 7 is 0, 6 & 5 is 4; 0 passes as
// well.
bool IsVolumePowerOfTwoSide(int v) { return (v & (v - 1)) == 0; }
}  // namespace

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth) {
  if (!IsVolumePowerOfTwoSide(width) || !IsVolumePowerOfTwoSide(height) ||
      !IsVolumePowerOfTwoSide(depth)) {
    LogError("Texture has non-power of two size", GetInstanceID());
    return false;
  }
  return Texture2D::InitTexture(width, height, format, flags, depth);
}

void Texture3D::UploadTexture(bool) {
  if (!IsGfxDevice()) return;
  const int mipCount =
      m_MipMap ? CalculateMipMapCount(GetGLWidth(), GetGLHeight(), m_ImageCount) : 1;
  GetGfxDevice().UploadTexture3D(m_TextureID, m_ImageData, m_CompleteImageSize, GetGLWidth(),
                                 GetGLHeight(), m_ImageCount, m_TextureFormat, mipCount);
  ApplySettings();
  m_Uploaded = true;
}
