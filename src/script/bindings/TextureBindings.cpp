// Internal calls of KorvaEngine.Texture and KorvaEngine.Texture2D.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "baseclasses/Object.h"
#include "image/TextureFormat.h"
#include "math/ColorRGBA.h"
#include "script/InternalCalls.h"
#include "script/MonoManager.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"
#include "textures/Texture2D.h"

namespace {

// The texture of a pixel call: null raises first, then a texture without a readable copy.
Texture2D& ReadableThis(MonoObject* self) {
  Texture2D& texture = GetThisOrRaise<Texture2D>(self);
  if (!texture.IsReadable())
    RaiseKorvaException(
        "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
        "can make the texture readable in the Texture Import Settings.",
        texture.GetName());
  return texture;
}

}  // namespace

int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture) {
  return GetThisOrRaise<Texture>(texture).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture) {
  return GetThisOrRaise<Texture>(texture).GetDataHeight();
}

void Texture_CUSTOM_Internal_GetTexelSize(MonoObject* texture, Vector2f* output) {
  Texture& self = GetThisOrRaise<Texture>(texture);
  *output = Vector2f(self.GetTexelSizeX(), self.GetTexelSizeY());
}

void Texture_CUSTOM_set_filterMode(MonoObject* self, int value) {
  GetThisOrRaise<Texture>(self).SetFilterMode(value);
}

void Texture_CUSTOM_set_anisoLevel(MonoObject* self, int value) {
  GetThisOrRaise<Texture>(self).SetAnisoLevel(value);
}

void Texture_CUSTOM_set_wrapMode(MonoObject* self, int value) {
  GetThisOrRaise<Texture>(self).SetWrapMode(value);
}

void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format,
                                      MonoBoolean mipmap, MonoBoolean linear) {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kInitMipMap : 0, 1)) {
    DestroyObjectNow(texture);
    RaiseKorvaException("Failed to create texture because of invalid parameters.");
  }
  // Scripts read a new texture before they write it: it starts black and transparent rather
  // than with whatever the allocation held.
  if (uint8_t* pixels = texture->GetRawImageData())
    std::memset(pixels, 0,
                static_cast<size_t>(texture->GetCompleteImageSize()) *
                    static_cast<size_t>(texture->GetImageCount()));
  texture->SetStoredColorSpaceNoApply(linear ? 0 : 1);
  if (self != nullptr) AttachMonoWrapper(self, texture);
  texture->AwakeFromLoad(4);
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y,
                                             const ColorRGBAf* color) {
  ReadableThis(self).SetPixel(0, x, y, *color);
}

void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight,
                                MonoArray* colors, int miplevel) {
  Texture2D& texture = ReadableThis(self);
  const int count = GetMonoArrayLengthOrZero(colors);
  const ColorRGBAf* data = count > 0 ? static_cast<const ColorRGBAf*>(GetMonoArrayElementAddress(
                                           colors, sizeof(ColorRGBAf), 0))
                                     : nullptr;
  texture.SetPixels(x, y, blockWidth, blockHeight, data, count, miplevel);
}

// A block whose pixel count does not fit an int32 gives null. A negative size gives an empty
// array (the texture reports the size) rather than a negative allocation.
MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth,
                                      int blockHeight, int miplevel) {
  Texture2D& texture = ReadableThis(self);
  const int64_t pixels = static_cast<int64_t>(blockWidth) * blockHeight;
  if (pixels > std::numeric_limits<int>::max() || pixels < std::numeric_limits<int>::min())
    return nullptr;
  const int count = blockWidth < 0 || blockHeight < 0 ? 0 : static_cast<int>(pixels);
  MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().color,
                                    static_cast<uintptr_t>(count));
  ColorRGBAf* out =
      count > 0 ? static_cast<ColorRGBAf*>(GetMonoArrayElementAddress(array, sizeof(ColorRGBAf), 0))
                : nullptr;
  texture.GetPixels(x, y, blockWidth, blockHeight, miplevel, out);
  return array;
}

// One element per pixel of the level; levels past the 32nd (and below the first) are sized as
// the last possible shift and the first, and the texture refuses them. A block-compressed level
// smaller than the decoder's block is decoded whole into a scratch copy: the array holds only
// the level's own pixels.
MonoArray* Texture2D_CUSTOM_GetPixels32(MonoObject* self, int miplevel) {
  Texture2D& texture = ReadableThis(self);
  const int shift = miplevel < 0 ? 0 : miplevel < 32 ? miplevel : 31;
  const int width = std::max(texture.GetDataWidth() >> shift, 1);
  const int height = std::max(texture.GetDataHeight() >> shift, 1);
  MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().color32,
                                    static_cast<uintptr_t>(width) * static_cast<uintptr_t>(height));
  ColorRGBA32* out =
      static_cast<ColorRGBA32*>(GetMonoArrayElementAddress(array, sizeof(ColorRGBA32), 0));
  const int format = texture.GetTextureFormat();
  const int block = IsAnyCompressedTextureFormat(format) ? GetDecompressBlockSize(format) : 1;
  const int decodedWidth = std::max(width, block), decodedHeight = std::max(height, block);
  if (decodedWidth == width && decodedHeight == height) {
    texture.GetPixels32(miplevel, out);
    return array;
  }
  std::vector<ColorRGBA32> decoded(static_cast<size_t>(decodedWidth) * decodedHeight);
  if (texture.GetPixels32(miplevel, decoded.data()))
    for (int row = 0; row < height; ++row)
      std::copy_n(decoded.data() + static_cast<size_t>(row) * decodedWidth, width,
                  out + static_cast<size_t>(row) * width);
  return array;
}

void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps,
                            MonoBoolean makeNoLongerReadable) {
  ReadableThis(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
