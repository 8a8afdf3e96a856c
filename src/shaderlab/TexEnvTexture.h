// What a texture environment needs of the texture bound to it. Engine textures derive from it:
// they answer these queries and keep the list of environments bound to them, which they walk
// when their UV scale or mip bias changes (TexEnv::SetUVScale, TexEnv::SetMipBias).
#pragma once

#include "containers/LinkedList.h"

namespace ShaderLab {

class TexEnv;

class TexEnvTexture {
 public:
  virtual ~TexEnvTexture() = default;

  virtual unsigned GetTexEnvTextureID() const = 0;
  // TextureDimension (1 to 4).
  virtual int GetTexEnvDimension() const = 0;
  virtual float GetTexEnvUVScaleX() const { return 1.0f; }
  virtual float GetTexEnvUVScaleY() const { return 1.0f; }
  virtual float GetTexEnvMipBias() const { return 0.0f; }
  // Size of one texel in texture coordinates, and the size on the device in texels.
  virtual float GetTexEnvTexelSizeX() const = 0;
  virtual float GetTexEnvTexelSizeY() const = 0;
  virtual int GetTexEnvDeviceWidth() const = 0;
  virtual int GetTexEnvDeviceHeight() const = 0;

  List<TexEnv>& GetTexEnvUsers() { return m_TexEnvUsers; }

 private:
  List<TexEnv> m_TexEnvUsers;
};

}  // namespace ShaderLab
