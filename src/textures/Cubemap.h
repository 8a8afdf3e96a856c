// Cubemap: six square power-of-two faces (+X, -X, +Y, -Y, +Z, -Z), each a full mip chain when
// mip mapped, stored with the Texture2D layout and uploaded as one device cube map.
#pragma once

#include "gfx/GfxDeviceTypes.h"
#include "textures/Texture2D.h"

class Cubemap : public Texture2D {
  DECLARE_OBJECT_CLASS(Cubemap, Texture2D, 89)
 public:
  Cubemap(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode) {}

  int GetDimension() const override { return kTexDimCUBE; }
  // The image count is always 6; faces must be square powers of two.
  bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 6) override;
  void UploadTexture(bool recreate) override;

 protected:
  // The Texture2D check, and six square power-of-two faces: the upload reads all six.
  bool IsStoredDataSizeConsistent(int64_t byteCount) const override;
};
