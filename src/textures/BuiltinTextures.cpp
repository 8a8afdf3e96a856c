/*
 * Makes the small textures that shaders and lights fall back on or look values up in. MakeTexture
 * creates one, runs a generator over its texels, uploads it and records its instance ID; Bind then
 * ties it to a built-in texture environment. The results live in one shared record that the
 * getters read, so InitializeBuiltinTextures has to run before them, and CleanupBuiltinTextures
 * empties it again.
 */
#include "textures/BuiltinTextures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "image/TextureFormat.h"
#include "math/Rand.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"

namespace {

// Two kinds of ID are kept here. white, halo and attenuation are instance IDs, resolved through
// Object::LookupInstanceID; blackID, defaultIDs and texEnvIDs are the textures' device IDs. They
// must not be mixed. Zero stands for a texture that was not made.
struct BuiltinTextures {
  bool initialized = false;
  std::vector<int> instanceIDs;  // everything made, for cleanup
  int white = 0, halo = 0, attenuation = 0;
  int blackID = 0;
  int defaultIDs[kTexDimCount] = {};
  int texEnvIDs[kShaderTexEnvCount] = {};
};

BuiltinTextures gBuiltins;

// One texel of level 0: (texel address, x, y, width, height).
using Generator = std::function<void(uint8_t*, int, int, int, int)>;

// Clamps, then rounds to nearest: 0.5 gives 128.
uint8_t ToByte(float v) {
  v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Generator Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return [=](uint8_t* t, int, int, int, int) {
    t[0] = r;
    t[1] = g;
    t[2] = b;
    t[3] = a;
  };
}

template <class T>
T* MakeTexture(int width, int height, int format, bool mipmaps, bool clamp,
               const Generator& generate) {
  T* texture = NewObject<T>(kMemTexture);
  texture->Reset();
  texture->AwakeFromLoad(4);
  texture->SetHideFlags(13);
  texture->GetSettings().m_Aniso = 0;
  if (!texture->InitTexture(width, height, format, mipmaps ? Texture2D::kInitMipMap : 0))
    return texture;
  if (clamp) texture->SetWrapMode(1);
  const int bytesPerTexel = GetBytesPerPixel(format);
  const int images = texture->GetImageCount();
  // The size of one image with its mip levels, which is the step from one image's level 0 to the
  // next; a count of zero must not divide.
  const int64_t imageSize = texture->GetCompleteImageSize() / (images > 0 ? images : 1);
  for (int image = 0; image < images; ++image) {
    uint8_t* level0 = texture->GetRawImageData() + image * imageSize;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        generate(level0 + (y * width + x) * bytesPerTexel, x, y, width, height);
  }
  if (mipmaps)
    texture->UpdateImageData();
  else
    texture->UpdateImageDataDontTouchMipmaps();
  gBuiltins.instanceIDs.push_back(texture->GetInstanceID());
  return texture;
}

// Binds the texture to a built-in texture environment: its ID, and the "_TexelSize" vector.
void Bind(const Texture2D& texture, int texEnv) {
  // The ID is recorded even when the environment has no size vector. For a 4 by 4 texture the
  // vector is (0.25, 0.25, 4, 4).
  gBuiltins.texEnvIDs[texEnv] = texture.GetTextureID();
  const int vector =
      FindBuiltinVector((std::string(GetBuiltinTexEnvName(texEnv)) + "_TexelSize").c_str());
  if (vector < 0) return;
  const float w = static_cast<float>(texture.GetGLWidth()),
              h = static_cast<float>(texture.GetGLHeight());
  GetGfxDevice().GetBuiltinParamValues().SetVector(vector, 1.0f / w, 1.0f / h, w, h);
}

// The lights' attenuation curve at t in [0, 1].
float Attenuation(float t) {
  const float knee = 0.64000005f;
  if (t > 1.0f) return 0.0f;
  float f = 1.0f / (1.0f + 25.0f * t);
  if (t >= knee) f *= 1.0f - (t - knee) / 0.35999995f;
  return f;
}

}  // namespace

void InitializeBuiltinTextures() {
  if (gBuiltins.initialized) return;
  gBuiltins.initialized = true;

  Texture2D* white =
      MakeTexture<Texture2D>(4, 4, kTexFormatRGBA32, false, false, Solid(255, 255, 255, 255));
  gBuiltins.white = white->GetInstanceID();
  Bind(*white, kShaderTexEnvWhite);

  Texture2D* black =
      MakeTexture<Texture2D>(4, 4, kTexFormatRGBA32, false, false, Solid(0, 0, 0, 0));
  gBuiltins.blackID = black->GetTextureID();
  // One black texture, with zero alpha as well, serves these five environments.
  for (int env : {kShaderTexEnvBlack, kShaderTexEnvLightmap, kShaderTexEnvKorvaLightmap,
                  kShaderTexEnvKorvaLightmapInd, kShaderTexEnvKorvaLightmapThird})
    Bind(*black, env);

  Bind(*MakeTexture<Texture2D>(4, 4, kTexFormatRGBA32, true, false, Solid(255, 0, 0, 0)),
       kShaderTexEnvRed);

  Texture2D* grey =
      MakeTexture<Texture2D>(4, 4, kTexFormatRGBA32, false, false, Solid(127, 127, 127, 127));
  Bind(*grey, kShaderTexEnvGray);
  Bind(*grey, kShaderTexEnvGrey);

  Texture2D* ramp = MakeTexture<Texture2D>(256, 2, kTexFormatRGBA32, false, true,
                                           [](uint8_t* t, int x, int, int, int) {
                                             // The column number is the value, so the width of 256
                                             // covers exactly the range of a byte.
                                             t[0] = t[1] = t[2] = t[3] = static_cast<uint8_t>(x);
                                           });
  Bind(*ramp, kShaderTexEnvGrayscaleRamp);
  Bind(*ramp, kShaderTexEnvGreyscaleRamp);

  // A flat normal: under the usual 2v - 1 decoding, 127 comes to about 0 and 255 to 1, so it
  // points along z.
  Bind(*MakeTexture<Texture2D>(4, 4, kTexFormatRGBA32, false, false, Solid(127, 127, 255, 127)),
       kShaderTexEnvBump);

  // The constant seed gives the same pattern on each run. The generator holds random by reference,
  // which works because MakeTexture finishes with it before returning.
  Rand random(0);
  Bind(*MakeTexture<Texture2D>(16, 16, kTexFormatRGBA32, false, false,
                               [&random](uint8_t* t, int, int, int, int) {
                                 // The low 23 bits divided by 2^23 give a fraction in [0, 1),
                                 // scaled here to a full turn.
                                 const float a = static_cast<float>(random.Get() & 0x7FFFFF) *
                                                 (1.0f / 8388608.0f) * 2.0f * 3.14159265358979f;
                                 const float c = std::cos(a), s = std::sin(a);
                                 // The four bytes hold the rotation matrix (c, -s, s, c), moved
                                 // from [-1, 1] to [0, 1]. An angle of 0 gives 255, 128, 128, 255.
                                 t[0] = ToByte((c + 1) / 2);
                                 t[1] = ToByte((1 - s) / 2);
                                 t[2] = ToByte((s + 1) / 2);
                                 t[3] = ToByte((c + 1) / 2);
                               }),
       kShaderTexEnvRandomRotation16);

  gBuiltins.halo = MakeTexture<Texture2D>(
                       64, 64, kTexFormatAlpha8, false, true,
                       [](uint8_t* t, int x, int y, int w, int h) {
                         const int cx = w / 2, cy = h / 2;
                         const float dx = static_cast<float>(x - cx) / static_cast<float>(cx);
                         const float dy = static_cast<float>(y - cy) / static_cast<float>(cy);
                         const float r2 = dx * dx + dy * dy;
                         // Brightness falls with the squared distance from texel (32, 32): at (48,
                         // 32) r2 is 0.25 and the byte 191. Outside the circle it is 0.
                         t[0] = r2 > 1.0f ? 0 : static_cast<uint8_t>((1.0f - r2) * 255.0f + 0.5f);
                       })
                       ->GetInstanceID();

  // Sixteen bits keep the low tail of the curve smoother: 0.02 is stored as 1311 of 65,535,
  // against 5 of 255 in the 8-bit fallback.
  const bool wide = gGraphicsCaps.supportedTextureFormats[kTexFormatSingle16];
  gBuiltins.attenuation =
      MakeTexture<Texture2D>(1024, 1, wide ? kTexFormatSingle16 : kTexFormatAlpha8, false, true,
                             [wide](uint8_t* t, int x, int, int w, int) {
                               const float f =
                                   Attenuation(static_cast<float>(x) / static_cast<float>(w));
                               if (wide) {
                                 const uint16_t v = static_cast<uint16_t>(f * 65535.0f + 0.5f);
                                 std::memcpy(t, &v, 2);
                               } else {
                                 t[0] = static_cast<uint8_t>(f * 255.0f + 0.5f);
                               }
                             })
          ->GetInstanceID();

  Texture2D* default2D =
      MakeTexture<Texture2D>(16, 16, kTexFormatRGBA32, false, false, Solid(128, 128, 128, 128));
  gBuiltins.defaultIDs[kTexDim2D] = gBuiltins.defaultIDs[kTexDimAny] = default2D->GetTextureID();
  // Without cubemap support the cube entry stays 0, which GetDefaultTextureID then returns.
  if (gGraphicsCaps.hasCubemaps) {
    Cubemap* cube =
        MakeTexture<Cubemap>(1, 1, kTexFormatRGBA32, false, true, Solid(128, 128, 128, 128));
    gBuiltins.defaultIDs[kTexDimCUBE] = cube->GetTextureID();
  }
  // Volume textures (the 3D default and the dither mask) exist on neither OpenGL ES device.
}

void CleanupBuiltinTextures() {
  // Going through IDs skips textures that are already destroyed. The record is reset after the
  // loop, which also clears initialized, so the set can be made again.
  for (int id : gBuiltins.instanceIDs)
    if (Object* object = Object::LookupInstanceID(id)) DestroyObjectNow(object);
  gBuiltins = BuiltinTextures();
}

int GetDefaultTextureID(int dimension) {
  return dimension >= 0 && dimension < kTexDimCount ? gBuiltins.defaultIDs[dimension] : 0;
}

Texture2D* GetWhiteTexture() {
  return static_cast<Texture2D*>(Object::LookupInstanceID(gBuiltins.white));
}
int GetBlackTextureID() { return gBuiltins.blackID; }
Texture2D* GetHaloTexture() {
  return static_cast<Texture2D*>(Object::LookupInstanceID(gBuiltins.halo));
}
Texture2D* GetAttenuationTexture() {
  return static_cast<Texture2D*>(Object::LookupInstanceID(gBuiltins.attenuation));
}
int GetBuiltinTexEnvTextureID(int builtinTexEnv) {
  return builtinTexEnv >= 0 && builtinTexEnv < kShaderTexEnvCount
             ? gBuiltins.texEnvIDs[builtinTexEnv]
             : 0;
}
