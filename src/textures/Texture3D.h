// Texture3D: a stack of power-of-two slices (the image count is the depth), made only by the
// engine itself; neither OpenGL ES device uploads volume textures.
#pragma once

#include "gfx/GfxDeviceTypes.h"
#include "textures/Texture2D.h"

class Texture3D : public Texture2D {
  DECLARE_OBJECT_CLASS(Texture3D, Texture2D, 117)
 public:
  Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture2D(label, mode) {}

  int GetDimension() const override { return kTexDim3D; }
  // imageCount is the depth; all three sides must be powers of two.
  bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1) override;
  void UploadTexture(bool recreate) override;
};
