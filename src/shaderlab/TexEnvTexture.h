// What a texture environment needs of the texture bound to it. Engine textures derive from it:
// they answer these queries and keep the list of environments bound to them, which they walk
// when their UV scale or mip bias changes (TexEnv::SetUVScale, TexEnv::SetMipBias).
#pragma once

#include "containers/LinkedList.h"

namespace ShaderLab {

class TexEnv;

// Everything an environment reads of its texture, as one answer.
struct TexEnvTextureValues {
  unsigned textureID = 0;
  int dimension = 0;
  float uvScaleX = 1.0f, uvScaleY = 1.0f;
  float mipBias = 0.0f;
  float texelSizeX = 1.0f, texelSizeY = 1.0f;
  int deviceWidth = 0, deviceHeight = 0;
};

class TexEnvTexture {
 public:
  virtual ~TexEnvTexture() = default;

  // The queries below in one call (the lights set their textures again before every pass, and
  // each of those asks all of them); a texture may answer it from its fields directly.
  virtual void GetTexEnvValues(TexEnvTextureValues& out) const {
    out.textureID = GetTexEnvTextureID();
    out.dimension = GetTexEnvDimension();
    out.uvScaleX = GetTexEnvUVScaleX();
    out.uvScaleY = GetTexEnvUVScaleY();
    out.mipBias = GetTexEnvMipBias();
    out.texelSizeX = GetTexEnvTexelSizeX();
    out.texelSizeY = GetTexEnvTexelSizeY();
    out.deviceWidth = GetTexEnvDeviceWidth();
    out.deviceHeight = GetTexEnvDeviceHeight();
  }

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
