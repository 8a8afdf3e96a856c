/*
 * Turns encoded picture bytes into the pixels of an existing texture. The decoder calls back with
 * the picture's size and format, the callback resizes the texture if needed and supplies a view of
 * its first level as the place to write. LoadImageIntoTexture tries both decoders, falls back to
 * the placeholder and then uploads; the two single-format functions only decode, so
 * UpdateImageData is left to their caller.
 */
#include "textures/LoadImageIntoTexture.h"

#include <cstring>
#include <string>

#include "core/Logging.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "textures/Texture2D.h"

namespace {

// Sizes the texture for the decoded picture and hands out its level-0 view. Downloaded bytes
// choose the size, so the size is checked against the device and a memory budget first.
DecodeTarget TextureTarget(Texture2D& texture) {
  // The lambda holds the texture by reference, so it must not outlive the decode call it is passed
  // to.
  return [&texture](int width, int height, int format, ImageView* view) {
    const int maxSide = gGraphicsCaps.maxTextureSize;
    // The product is taken in 64 bits because two large int sides could overflow. 8192 x 2048 is
    // exactly 16777216 texels and passes; 8192 x 2049 is refused even where the device allows such
    // a side.
    if (width > maxSide || height > maxSide ||
        static_cast<int64_t>(width) * height > kMaxDecodedTexels) {
      LogWarning("Image of " + std::to_string(width) + "x" + std::to_string(height) +
                     " is too large to be loaded into a texture",
                 texture.GetInstanceID());
      return false;
    }
    // A texture that already fits keeps its storage and is overwritten. Missing pixel data forces
    // InitTexture even at the same size and format.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != format || texture.GetRawImageData() == nullptr) {
      if (!texture.InitTexture(width, height, format,
                               texture.HasMipMap() ? Texture2D::kInitMipMap : 0, 1))
        return false;
    }
    return texture.GetImageReference(view, 0, 0);
  };
}

}  // namespace

// White with a red question mark; row 0 (the bottom row) first.
const uint8_t kQuestionMarkPlaceholder[192] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,   0,
    255, 0,   0,   255, 255, 255, 255, 255, 255, 255, 255, 255,  // row 0
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,   0,
    255, 0,   0,   255, 255, 255, 255, 255, 255, 255, 255, 255,  // row 1
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // row 2
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0,   0,
    255, 0,   0,   255, 255, 255, 255, 255, 255, 255, 255, 255,  // row 3
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 0,   0,   255, 0,   0,   255, 255, 255, 255, 255, 255,  // row 4
    255, 255, 255, 255, 0,   0,   255, 0,   0,   255, 255, 255,
    255, 255, 255, 255, 0,   0,   255, 0,   0,   255, 255, 255,  // row 5
    255, 255, 255, 255, 0,   0,   255, 0,   0,   255, 255, 255,
    255, 255, 255, 255, 0,   0,   255, 0,   0,   255, 255, 255,  // row 6
    255, 255, 255, 255, 255, 255, 255, 0,   0,   255, 0,   0,
    255, 0,   0,   255, 0,   0,   255, 255, 255, 255, 255, 255,  // row 7
};

bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size) {
  return DecodeJPEG(data, size, TextureTarget(texture));
}

bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size) {
  return DecodePNG(data, size, TextureTarget(texture));
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool,
                          bool markNonReadable) {
  if (!DecodeJPEGIntoTexture(texture, data, size) && !DecodePNGIntoTexture(texture, data, size)) {
    // 8 x 8 texels of 3 bytes are the placeholder's 192, and no mip flag is passed, so the copy
    // fills the single level.
    if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1))
      std::memcpy(texture.GetRawImageData(), kQuestionMarkPlaceholder,
                  sizeof(kQuestionMarkPlaceholder));
  }
  // Both flags are set before UpdateImageData, so they are in place when the upload runs; false
  // leaves earlier settings alone.
  if (markNonReadable) {
    texture.SetIsReadable(false);
    texture.SetIsUnreloadable(true);
  }
  texture.UpdateImageData();
  return true;
}
