/*
 * Uploads textures to OpenGL ES 2.0, reads pixels back, and creates, binds, copies and destroys
 * the surfaces behind render textures. An upload picks a format the GPU takes, converts or
 * decompresses the pixels through a LevelConverter, and hands the result to GL. Render surfaces
 * are heap objects reached through handles; binding them attaches their texture or renderbuffer to
 * a framebuffer the caller supplies. The file-level gActive variables record what was bound last,
 * so a framebuffer change made elsewhere goes unnoticed. The screen's framebuffer is either set
 * explicitly or learned from the current binding at first need, which has to come before another
 * framebuffer is bound.
 */
#include "gfx/gles20/TexturesGLES20.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Logging.h"
#include "gfx/CommonCapsGLES.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
#ifndef GL_TEXTURE_MAX_LEVEL_APPLE
#define GL_TEXTURE_MAX_LEVEL_APPLE 0x813D
#endif

namespace {

// GL form of a texture format: internal format, format, type (-1: none) and the format a GPU
// without it gets instead.
struct GLTextureFormat {
  int internalFormat, format, type, fallback;
};

// Block-compressed entries carry only an internal format, because glCompressedTexImage2D takes no
// format or type. Callers test internalFormat > 0, so both -1 and the 0 of an unknown format mean
// that GL cannot take the format directly.
GLTextureFormat GetGLTextureFormat(int format) {
  switch (format) {
    case kTexFormatAlpha8:
      return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, kTexFormatRGBA32};
    case kTexFormatARGB4444:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, kTexFormatRGBA32};
    case kTexFormatRGB24:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, kTexFormatRGBA32};
    case kTexFormatRGBA32:
      return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kTexFormatRGBA32};
    case kTexFormatARGB32:
      return {-1, -1, -1, kTexFormatRGBA32};
    case kTexFormatRGB565:
      return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kTexFormatRGBA32};
    case kTexFormatRGB24Alias:
      return {-1, -1, -1, kTexFormatRGB24};
    // The fallback keeps the high byte of each 16-bit value; LevelConverter has a special case for
    // this pair.
    case kTexFormatSingle16:
      return {-1, -1, -1, kTexFormatAlpha8};
    case kTexFormatDXT1:
      return {0x83F0, -1, -1, kTexFormatRGBA32};
    case kTexFormatDXT3:
      return {0x83F2, -1, -1, kTexFormatRGBA32};
    case kTexFormatDXT5:
      return {0x83F3, -1, -1, kTexFormatRGBA32};
    case kTexFormatPVRTC2_RGB:
      return {0x8C01, -1, -1, kTexFormatRGBA32};
    case kTexFormatPVRTC2_RGBA:
      return {0x8C03, -1, -1, kTexFormatRGBA32};
    case kTexFormatPVRTC4_RGB:
      return {0x8C00, -1, -1, kTexFormatRGBA32};
    case kTexFormatPVRTC4_RGBA:
      return {0x8C02, -1, -1, kTexFormatRGBA32};
    case kTexFormatETC1_RGB:
      return {0x8D64, -1, -1, kTexFormatRGBA32};
    case kTexFormatATC_RGB:
    case kTexFormatATC_RGBA:
      return {-1, -1, -1, kTexFormatRGBA32};
    case kTexFormatBGRA32:
      return {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, kTexFormatRGBA32};
    default:
      return {0, 0, 0, kTexFormatRGBA32};
  }
}

// The byte size glCompressedTexImage2D is given.
int CompressedImageSize(int format, int w, int h) {
  // Partial blocks count as whole ones: a 5 x 3 level has 2 x 1 blocks, which is 16 bytes at 8 per
  // block and 32 at 16 per block.
  const int blocks = ((w + 3) / 4) * ((h + 3) / 4);
  switch (format) {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
    case kTexFormatETC1_RGB:
      return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
      return blocks * 16;
    case kTexFormatPVRTC2_RGB:
    case kTexFormatPVRTC2_RGBA:
      // PVRTC has a minimum stored size, so small levels are rounded up: a 2 x 2 level counts as
      // 16 x 8 texels at 2 bits, or 32 bytes. The 4-bit case below has a minimum of 8 x 8, also 32
      // bytes.
      return (std::max(w, 16) * 2 * std::max(h, 8) + 7) / 8;
    case kTexFormatPVRTC4_RGB:
    case kTexFormatPVRTC4_RGBA:
      return (std::max(w, 8) * 4 * std::max(h, 8) + 7) / 8;
    default:
      return 0;
  }
}

// The source format is not kept here, so Convert and DefineLevel take it as a separate argument.
struct UploadFormat {
  int format;       // what reaches GL
  bool compressed;  // the source is block compressed
  bool decompress;  // decoded in software first
};

const char* DecompressWarning(int format) {
  // The range tests here and for DXT rely on the enumerators of each family being consecutive; a
  // format inserted between them would get the wrong message.
  if (format >= kTexFormatPVRTC2_RGB && format <= kTexFormatPVRTC4_RGBA)
    return "WARNING: PVRTC texture format is not supported, decompressing texture\n";
  if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
    return "WARNING: DXT texture format is not supported, decompressing texture\n";
  if (format == kTexFormatETC1_RGB)
    return "WARNING: ETC texture format is not supported, decompressing texture\n";
  if (format == kTexFormatATC_RGB || format == kTexFormatATC_RGBA)
    return "WARNING: ATC texture format is not supported, decompressing texture\n";
  return nullptr;
}

// The choice depends only on the format and the device caps, so a later partial update of a
// texture arrives at the same GL format as its first upload.
UploadFormat ChooseUploadFormat(int format) {
  const GLTextureFormat gl = GetGLTextureFormat(format);
  UploadFormat result{format, IsAnyCompressedTextureFormat(format), false};
  // The bounds are tested before the table is indexed, so an out-of-range format counts as
  // unsupported and takes the fallback.
  const bool supported =
      format >= 0 && format < kTextureFormatCount && gGraphicsCaps.supportedTextureFormats[format];
  if (gl.internalFormat > 0 && supported) return result;
  // Only one fallback step is taken and its own support is not looked up, so each fallback in the
  // table has to be a format with a GL form.
  result.format = gl.fallback > 0 ? gl.fallback : static_cast<int>(kTexFormatRGBA32);
  if (result.compressed) {
    result.decompress = true;
    if (const char* warning = DecompressWarning(format)) LogWarning(warning);
  }
  return result;
}

// Turns one level into what GL takes, in scratch memory kept across levels.
class LevelConverter {
 public:
  // The bytes to hand to GL for a level of source pixels; null when it cannot be converted.
  const uint8_t* Convert(const UploadFormat& upload, int sourceFormat, const uint8_t* data, int w,
                         int h) {
    // The returned pointer is either the caller's data or one of the member buffers, so it has to
    // be used before the next Convert call overwrites it.
    if (upload.decompress) {
      // Decoders work on whole blocks: decode at least 4 x 4, then keep the level's texels.
      const int dw = std::max(w, 4), dh = std::max(h, 4);
      // A 2 x 1 level is decoded into a 4 x 4 image of 64 bytes; the row loop below then keeps the
      // first two texels of its first row, 8 bytes.
      m_Decoded.resize(static_cast<size_t>(dw) * dh * 4);
      DecompressNativeTextureFormat(sourceFormat, dw, dh, data, m_Decoded.data());
      m_Level.resize(static_cast<size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y)
        std::memcpy(&m_Level[static_cast<size_t>(y) * w * 4],
                    &m_Decoded[static_cast<size_t>(y) * dw * 4], static_cast<size_t>(w) * 4);
      // DXT1 is uploaded as the opaque GL format: its transparent-black texels stay black.
      if (sourceFormat == kTexFormatDXT1)
        for (size_t i = 3; i < m_Level.size(); i += 4) m_Level[i] = 255;
      // From here on the decoded texels take the place of the source, so the code below would
      // convert them like any RGBA32 level. The compressed formats in the table all fall back to
      // RGBA32 and return at once.
      sourceFormat = kTexFormatRGBA32;
      data = m_Level.data();
      if (upload.format == kTexFormatRGBA32) return data;
    }
    // Compressed data that the GPU takes directly also leaves here, untouched.
    if (upload.format == sourceFormat) {
      if (sourceFormat != kTexFormatARGB4444) return data;
      // GL reads red from the top nibble; the engine's ARGB4444 keeps alpha there.
      m_Converted.resize(static_cast<size_t>(w) * h * 2);
      for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const unsigned v = data[2 * i] | (data[2 * i + 1] << 8);
        // Rotates the 16 bits left by four, moving alpha from the top nibble to the bottom: 0xF123
        // (A=F, R=1, G=2, B=3) becomes 0x123F.
        const unsigned rgba = ((v << 4) | (v >> 12)) & 0xFFFF;
        m_Converted[2 * i] = static_cast<uint8_t>(rgba);
        m_Converted[2 * i + 1] = static_cast<uint8_t>(rgba >> 8);
      }
      return m_Converted.data();
    }
    const size_t bytes = static_cast<size_t>(ComputeRowBytes(w, upload.format)) * h;
    // assign, unlike resize, also clears what the previous level left in the reused buffer.
    m_Converted.assign(bytes + 16, 0);
    if (sourceFormat == kTexFormatSingle16 && upload.format == kTexFormatAlpha8) {
      // The source is little-endian, so the odd byte is the high one: 0xAB12 becomes 0xAB.
      for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) m_Converted[i] = data[2 * i + 1];
      return m_Converted.data();
    }
    // Formats the converter refuses (float) arrive as zeros rather than stale memory.
    ImageView target(w, h, ComputeRowBytes(w, upload.format), upload.format, m_Converted.data());
    target.BlitImage(ImageView(w, h, ComputeRowBytes(w, sourceFormat), sourceFormat,
                               const_cast<uint8_t*>(data)));
    return m_Converted.data();
  }

 private:
  std::vector<uint8_t> m_Decoded, m_Level, m_Converted;
};

// Defines one level; false when the format has no GL form.
bool DefineLevel(GLenum target, int level, const UploadFormat& upload, int sourceFormat,
                 const uint8_t* pixels, int w, int h) {
  // Compressed data is described by the source format, everything else by the format it was
  // converted to. Mixing the two would give GL a size or type that does not match the pixels.
  if (upload.compressed && !upload.decompress) {
    const GLTextureFormat gl = GetGLTextureFormat(sourceFormat);
    if (gl.internalFormat <= 0) {
      LogError("Format not supported: " + std::to_string(static_cast<unsigned>(sourceFormat)) +
               "!");
      return false;
    }
    gGL.CompressedTexImage2D(target, level, static_cast<GLenum>(gl.internalFormat), w, h, 0,
                             CompressedImageSize(sourceFormat, w, h), pixels);
    return true;
  }
  // Formats chosen by ChooseUploadFormat pass the check below; it catches a table entry whose
  // fallback has no GL form.
  const GLTextureFormat gl = GetGLTextureFormat(upload.format);
  if (gl.internalFormat <= 0) {
    LogError("Format not supported: " + std::to_string(static_cast<unsigned>(upload.format)) + "!");
    return false;
  }
  gGL.TexImage2D(target, level, gl.internalFormat, w, h, 0, static_cast<GLenum>(gl.format),
                 static_cast<GLenum>(gl.type), pixels);
  return true;
}

// Binds through the device when there is one; otherwise the binding is left alone and the upload
// goes to whatever texture is bound already.
void BindForUpload(int textureID, TextureDimension dim) {
  if (IsGfxDevice()) GetRealGfxDevice().SetTexture(0, textureID, dim);
  // Rows are handed over without padding. With GL's default alignment of 4, a 5-texel RGB24 row of
  // 15 bytes would be read as 16 and the image would shear.
  gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// ---- render surfaces ----

struct RenderColorSurfaceGLES20 : RenderSurfaceBase {
  // Non-zero only for depth formats, where it stands in for the colour texture; otherwise the
  // surface draws into textureID.
  GLuint renderbuffer = 0;
};
struct RenderDepthSurfaceGLES20 : RenderSurfaceBase {
  // Zero when depth lives in a texture, and also when depth format 0 was requested without a
  // texture.
  GLuint renderbuffer = 0;
};

// What BindRenderTargetsGLES20 bound last; both null means the screen. These pointers do not own
// the surfaces, so DestroyRenderSurfaceGLES20 has to clear them before it frees an active one.
RenderColorSurfaceGLES20* gActiveColor = nullptr;
RenderDepthSurfaceGLES20* gActiveDepth = nullptr;
int gActiveFace = 0;
// -1 until known. The screen is not assumed to be framebuffer 0, since a platform may render it
// through a framebuffer object of its own.
GLint gDefaultFramebuffer = -1;

GLint BoundFramebuffer() {
  GLint bound = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return bound;
}

// The GL form of a colour render-texture format; false for the device's defaults (7, 9), which the
// render texture resolves, and anything else without a GL form here.
bool ColorFormatGL(int format, GLenum* glFormat, GLenum* glType) {
  *glFormat = GL_RGBA;
  *glType = GL_UNSIGNED_BYTE;
  // The format numbers agree with those FormatFromRenderbuffer returns, so a format added to one
  // usually belongs in the other. The outputs hold RGBA with unsigned bytes even when the result
  // is false.
  switch (format) {
    case 0:
      return true;
    case 4:
      *glFormat = GL_RGB;
      *glType = GL_UNSIGNED_SHORT_5_6_5;
      return true;
    case 5:
      *glType = GL_UNSIGNED_SHORT_4_4_4_4;
      return true;
    case 6:
      *glType = GL_UNSIGNED_SHORT_5_5_5_1;
      return true;
    default:
      return false;
  }
}

void BindTexture2D(GLuint texture) {
  if (IsGfxDevice())
    GetRealGfxDevice().SetTexture(0, static_cast<int>(texture), kTexDim2D);
  else
    gGL.BindTexture(GL_TEXTURE_2D, texture);
}

// Hooks that resolve a multisampled screen. GrabIntoRenderTextureGLES20 tests both before use, so
// they may stay unset.
MainSurfaceResolveGLES20 gMainSurface;

void BindScreen() {
  // Takes the current binding for the screen's, which is right only while no render texture has
  // been bound.
  if (gDefaultFramebuffer < 0) gDefaultFramebuffer = BoundFramebuffer();
  if (BoundFramebuffer() != gDefaultFramebuffer) {
    // Attaching 0 detaches whatever is there, texture or renderbuffer. The framebuffer is still
    // bound at this point; once the screen is bound these calls would no longer reach it.
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  }
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(gDefaultFramebuffer));
}

// Anything but the three 16-bit formats is reported as format 0.
int FormatFromRenderbuffer(GLint internalFormat) {
  switch (internalFormat) {
    case GL_RGBA4:
      return 5;
    case GL_RGB5_A1:
      return 6;
    case GL_RGB565:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

// The levels lie one after another in data, largest first. Some of the top ones may be left out,
// and source level skip then becomes GL level 0.
void UploadTexture2DGLES20(int textureID, TextureDimension dim, const uint8_t* data, int width,
                           int height, int format, int mipCount, int masterTextureLimit) {
  if (dim != kTexDim2D) {
    LogError("Incorrect texture dimension! (dimension = " + std::to_string(dim) + ")");
    return;
  }
  const UploadFormat upload = ChooseUploadFormat(format);
  BindForUpload(textureID, kTexDim2D);
  // At least the smallest level is kept however high the limit is: with 3 levels and a limit of 5,
  // skip is 2.
  int skip = std::clamp(masterTextureLimit, 0, std::max(mipCount - 1, 0));
  // Top levels larger than the device takes are skipped too, so that GL level 0 is always
  // defined and the texture stays complete.
  const int maxSize = gGraphicsCaps.maxTextureSize;
  while (skip < mipCount - 1 &&
         (std::max(width >> skip, 1) > maxSize || std::max(height >> skip, 1) > maxSize))
    ++skip;
  // Tells GL where the chain ends after renumbering. A 4096 texture with 13 levels on a device
  // limited to 2048 skips one, so its last GL level is 13 - 1 - 1 = 11.
  if (gGraphicsCaps.hasMipMaxLevel)
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1 - skip);
  LevelConverter converter;
  for (int level = 0; level < mipCount; ++level) {
    const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
    const uint8_t* levelData = data;
    // Advances before the skip test, because skipped levels take up space in the data too. The
    // size is that of the source format, not of the format uploaded.
    data += ComputeImageSize(w, h, format);
    if (level < skip || w > maxSize || h > maxSize) continue;
    const uint8_t* pixels = converter.Convert(upload, format, levelData, w, h);
    // A format GL cannot take fails the same way at every level, so the first failure ends the
    // upload.
    if (!DefineLevel(GL_TEXTURE_2D, level - skip, upload, format, pixels, w, h)) return;
  }
}

// Replaces a rectangle of a level that is already defined. mipLevel goes to GL unchanged, so it
// counts GL levels, not source levels, when the first upload skipped some.
void UploadTextureSubData2DGLES20(int textureID, const uint8_t* data, int mipLevel, int x, int y,
                                  int width, int height, int format) {
  const UploadFormat upload = ChooseUploadFormat(format);
  BindForUpload(textureID, kTexDim2D);
  LevelConverter converter;
  const uint8_t* pixels = converter.Convert(upload, format, data, width, height);
  if (upload.compressed && !upload.decompress) {
    const GLTextureFormat gl = GetGLTextureFormat(format);
    // For block formats GL expects the rectangle to lie on block boundaries; nothing here aligns
    // it.
    gGL.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height,
                                static_cast<GLenum>(gl.internalFormat),
                                CompressedImageSize(format, width, height), pixels);
    return;
  }
  const GLTextureFormat gl = GetGLTextureFormat(upload.format);
  if (gl.internalFormat <= 0) return;
  gGL.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(gl.format),
                    static_cast<GLenum>(gl.type), pixels);
}

// Each face holds its full mip chain, and the faces start faceDataSize bytes apart in the order of
// kFaces. No level is skipped here, unlike in the 2D upload.
void UploadTextureCubeGLES20(int textureID, const uint8_t* data, int faceDataSize, int size,
                             int format, int mipCount) {
  const UploadFormat upload = ChooseUploadFormat(format);
  BindForUpload(textureID, kTexDimCUBE);
  static const GLenum kFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
  LevelConverter converter;
  for (int face = 0; face < 6; ++face) {
    // The offset is computed in size_t, since the product of face and size could overflow an int
    // for large faces.
    const uint8_t* levelData = data + static_cast<size_t>(face) * faceDataSize;
    for (int level = 0; level < mipCount; ++level) {
      const int s = std::max(size >> level, 1);
      const uint8_t* pixels = converter.Convert(upload, format, levelData, s, s);
      if (!DefineLevel(kFaces[face], level, upload, format, pixels, s, s)) return;
      levelData += ComputeImageSize(s, s, format);
    }
  }
}

// Reads from the framebuffer bound at the time. It returns false only for an invalid image or a
// format it does not handle; an empty rectangle counts as success.
bool ReadbackImageGLES20(ImageView& image, int left, int bottom, int width, int height, int destX,
                         int destY) {
  const int format = image.GetFormat();
  if (!image.IsValid() || (format != kTexFormatAlpha8 && format != kTexFormatRGB24 &&
                           format != kTexFormatARGB32 && format != kTexFormatRGBA32))
    return false;
  gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
  const ImageView target = GetSubImageView(image, destX, destY, width, height);
  // The size is taken from the view rather than the arguments, so GL writes no more than the view
  // covers.
  width = target.GetWidth();
  height = target.GetHeight();
  if (width <= 0 || height <= 0) return true;
  const int bpp = GetBytesPerPixel(format);
  GLint readFormat = 0, readType = 0;
  // OpenGL ES 2.0 guarantees RGBA with unsigned bytes plus one pair the implementation picks, so
  // only the other formats need to ask.
  if (format != kTexFormatRGBA32) {
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
  }
  const GLTextureFormat gl = GetGLTextureFormat(format);
  // ARGB32 has -1 as its GL format and therefore goes through the RGBA copy below, whatever the
  // driver reports.
  const bool direct = format == kTexFormatRGBA32 ||
                      (gl.format > 0 && readFormat == gl.format && readType == gl.type);
  if (direct) {
    // Rows are read one by one when the image's rows are longer than the rectangle.
    if (target.GetRowBytes() == width * bpp) {
      gGL.ReadPixels(left, bottom, width, height, static_cast<GLenum>(gl.format),
                     static_cast<GLenum>(gl.type), target.GetImageData());
    } else {
      // OpenGL ES 2.0 has no pack row length: one call would write the rows back to back and
      // ignore the gap between the image's rows.
      for (int y = 0; y < height; ++y)
        gGL.ReadPixels(left, bottom + y, width, 1, static_cast<GLenum>(gl.format),
                       static_cast<GLenum>(gl.type), target.GetRowPtr(y));
    }
    return true;
  }
  // Reads in the guaranteed format and lets the blit convert to the image's own format and row
  // length.
  Image rgba(width, height, kTexFormatRGBA32);
  gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.GetImageData());
  target.BlitImage(rgba);
  return true;
}

// Returns an empty handle when the device lacks the format. These tests come before the
// allocation, so a refusal leaves nothing to free.
RenderSurfaceHandle CreateRenderColorSurfaceGLES20(int textureID, int width, int height, int format,
                                                   unsigned flags) {
  if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
      !gGraphicsCaps.supportedRenderTextureFormats[format])
    return RenderSurfaceHandle();
  GLenum glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE;
  const bool depthFormat = IsDepthRTFormat(format);
  if (!depthFormat && !ColorFormatGL(format, &glFormat, &glType)) return RenderSurfaceHandle();
  auto* surface = new RenderColorSurfaceGLES20();
  // Zero tells the bind, grab and destroy code that there is no colour texture and the
  // renderbuffer is to be used instead.
  surface->textureID = depthFormat ? 0 : textureID;
  surface->width = width;
  surface->height = height;
  surface->flags = flags;
  surface->colorSurface = true;
  surface->format = format;
  if (depthFormat) {
    // Depth-only targets still need a colour attachment for a complete framebuffer.
    gGL.GenRenderbuffers(1, &surface->renderbuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    // RGBA4 is one of the few colour formats that core OpenGL ES 2.0 accepts for renderbuffers,
    // and at 16 bits it keeps the unused attachment small.
    gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    return RenderSurfaceHandle(surface);
  }
  // Bit 1 of flags marks a cube map and bit 2 a mip chain; binding tests the same bits later.
  const bool cube = (flags & 1) != 0;
  if (IsGfxDevice()) GetRealGfxDevice().SetTexture(0, textureID, cube ? kTexDimCUBE : kTexDim2D);
  if (cube) {
    for (int face = 0; face < 6; ++face)
      gGL.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(glFormat), width,
                     height, 0, glFormat, glType, nullptr);
  } else {
    // GL's default minifying filter needs mipmaps, without which a one-level texture would be
    // incomplete. Clamping is also required for sizes that are not powers of two in core OpenGL ES
    // 2.0.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The internal format repeats the format because OpenGL ES 2.0 requires the two to match; the
    // type alone selects the 16-bit layouts.
    gGL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat,
                   glType, nullptr);
    if (flags & 2) {
      LogWarning(
          "WARNING: Render target created with mip-map chain - potential performance "
          "penalty!\n");
      // Allocates the smaller levels now. Their contents are refreshed by BindRenderTargetsGLES20
      // each time it switches away from this surface.
      gGL.GenerateMipmap(GL_TEXTURE_2D);
    }
  }
  return RenderSurfaceHandle(surface);
}

// A non-zero textureID gives depth that shaders can sample; otherwise a renderbuffer is made, or
// no storage at all for depth format 0.
RenderSurfaceHandle CreateRenderDepthSurfaceGLES20(int textureID, int width, int height,
                                                   int depthFormat, unsigned) {
  if (!gGraphicsCaps.hasRenderToTexture) return RenderSurfaceHandle();
  auto* surface = new RenderDepthSurfaceGLES20();
  surface->textureID = textureID;
  surface->width = width;
  surface->height = height;
  surface->colorSurface = false;
  surface->format = depthFormat;
  // Sampled depth uses the unsized OES_depth_texture forms (ES 2.0 takes no sized depth
  // texture formats); renderbuffers take the sized ones.
  GLenum textureFormat = GL_DEPTH_COMPONENT, textureType = GL_UNSIGNED_SHORT;
  GLenum storage = GL_DEPTH_COMPONENT16;
  // Format 2 prefers packed depth and stencil, then plain 24-bit depth, and ends up with the
  // 16-bit defaults above when the device has neither.
  if (depthFormat == 2 && gGraphicsCaps.hasPackedDepthStencil) {
    textureFormat = GL_DEPTH_STENCIL_OES;
    textureType = GL_UNSIGNED_INT_24_8_OES;
    storage = GL_DEPTH24_STENCIL8_OES;
  } else if (depthFormat == 2 && gGraphicsCaps.hasDepth24) {
    textureType = GL_UNSIGNED_INT;
    storage = GL_DEPTH_COMPONENT24_OES;
  }
  if (textureID != 0) {
    if (IsGfxDevice()) GetRealGfxDevice().SetTexture(0, textureID, kTexDim2D);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(textureFormat), width, height, 0,
                   textureFormat, textureType, nullptr);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else if (depthFormat != 0) {
    gGL.GenRenderbuffers(1, &surface->renderbuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    gGL.RenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
  }
  return RenderSurfaceHandle(surface);
}

// Frees the GL objects and the surface. An empty handle is ignored, so destroying through the same
// handle twice does nothing the second time.
void DestroyRenderSurfaceGLES20(RenderSurfaceHandle& handle) {
  if (!handle.IsValid()) return;
  RenderSurfaceBase* surface = handle.object;
  if (surface->textureID != 0 && IsGfxDevice())
    GetRealGfxDevice().DeleteTexture(surface->textureID);
  if (surface == gActiveColor || surface == gActiveDepth) {
    LogError("RenderTexture warning: Destroying active render texture. Switching to main context.");
    // Both active pointers are cleared even if only one matched, because the screen replaces the
    // colour and depth targets together. A later request for the screen with face 0 then counts as
    // no change.
    BindScreen();
    gActiveColor = nullptr;
    gActiveDepth = nullptr;
    gActiveFace = 0;
  }
  // colorSurface decides which derived type the base pointer is cast to, so both create functions
  // have to set it correctly.
  GLuint renderbuffer = surface->colorSurface
                            ? static_cast<RenderColorSurfaceGLES20*>(surface)->renderbuffer
                            : static_cast<RenderDepthSurfaceGLES20*>(surface)->renderbuffer;
  if (renderbuffer != 0) gGL.DeleteRenderbuffers(1, &renderbuffer);
  delete surface;
  // Resets only the caller's handle; a copy held elsewhere would still point at the freed surface.
  handle.Reset();
}

// Two empty handles select the screen. The result is true when the targets changed and false when
// they were already bound.
bool BindRenderTargetsGLES20(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle,
                             int face, unsigned framebuffer) {
  auto* color = static_cast<RenderColorSurfaceGLES20*>(colorHandle.object);
  auto* depth = static_cast<RenderDepthSurfaceGLES20*>(depthHandle.object);
  // The face is part of the comparison, since drawing to another face of the same cube map needs a
  // new attachment.
  if (color == gActiveColor && depth == gActiveDepth && face == gActiveFace) return false;
  // Has to come before the bind below, or the render texture framebuffer would be recorded as the
  // screen.
  if (gDefaultFramebuffer < 0) gDefaultFramebuffer = BoundFramebuffer();
  if (IsGfxDevice()) ++GetRealGfxDevice().GetFrameStats().renderTargetChanges;
  if (color != nullptr || depth != nullptr) {
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (color != nullptr) {
      if (IsDepthRTFormat(color->format) || color->textureID == 0) {
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    color->renderbuffer);
      } else {
        // The cube face targets are consecutive values from positive X, so face 3 is negative Y.
        // For a 2D texture the face is ignored.
        const GLenum target =
            (color->flags & 1) ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target,
                                 static_cast<GLuint>(color->textureID), 0);
      }
    }
    if (depth != nullptr && depth->textureID != 0) {
      gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               static_cast<GLuint>(depth->textureID), 0);
    } else {
      // Without a depth surface this attaches 0, which removes the depth of an earlier render
      // texture from the reused framebuffer; leftover depth of another size could make it
      // incomplete.
      gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depth != nullptr ? depth->renderbuffer : 0);
    }
  } else {
    BindScreen();
  }
  // gActiveColor still names the previous target here. Its mip levels are rebuilt now that its
  // drawing is finished, so this has to stay before the assignments below.
  if (gActiveColor != nullptr && (gActiveColor->flags & 2) != 0 && gActiveColor->textureID != 0) {
    if (IsGfxDevice()) GetRealGfxDevice().SetTexture(0, gActiveColor->textureID, kTexDim2D);
    gGL.GenerateMipmap(GL_TEXTURE_2D);
  }
  gActiveColor = color;
  gActiveDepth = depth;
  gActiveFace = face;
  return true;
}

// While the screen is bound, this and the depth counterpart return a handle around a null pointer.
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES20() {
  return RenderSurfaceHandle(gActiveColor);
}
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES20() {
  return RenderSurfaceHandle(gActiveDepth);
}

void SetMainSurfaceResolveGLES20(const MainSurfaceResolveGLES20& resolve) {
  gMainSurface = resolve;
}

// Copies a rectangle of the current render target to the lower left corner of the colour texture.
// CopyTexSubImage2D cannot resize, so the texture has to be at least as large as the rectangle.
void GrabIntoRenderTextureGLES20(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle,
                                 int x, int y, int width, int height, unsigned framebuffer) {
  auto* color = static_cast<RenderColorSurfaceGLES20*>(colorHandle.object);
  if (color == nullptr) return;
  // A multisampled screen cannot be copied from: it is resolved first.
  int screenWidth = 0, screenHeight = 0;
  // Applies only while the screen is the target. The order of the tests ensures that neither hook
  // is called unset, and the sizes are used only if getMultisampledSize returned true.
  const bool fromMultisampledScreen =
      gActiveColor == nullptr && gActiveDepth == nullptr && gMainSurface.getMultisampledSize &&
      gMainSurface.resolveInto && gMainSurface.getMultisampledSize(&screenWidth, &screenHeight);
  if (fromMultisampledScreen && x == 0 && y == 0 && width == screenWidth &&
      height == screenHeight) {
    // The whole screen: resolved straight into the render texture's own surfaces.
    auto* depth = static_cast<RenderDepthSurfaceGLES20*>(depthHandle.object);
    const bool colorTexture = !IsDepthRTFormat(color->format) && color->textureID != 0;
    // Colour and depth are each passed as a texture and a renderbuffer argument, at most one of
    // them non-zero.
    gMainSurface.resolveInto(framebuffer, colorTexture ? color->textureID : 0,
                             colorTexture ? 0 : color->renderbuffer,
                             depth != nullptr ? depth->textureID : 0,
                             depth != nullptr && depth->textureID == 0 ? depth->renderbuffer : 0);
    return;
  }
  // A surface with a depth format has only a renderbuffer, and the copies below need a texture to
  // write to.
  if (color->textureID == 0) return;
  if (!fromMultisampledScreen) {
    BindTexture2D(static_cast<GLuint>(color->textureID));
    // Reads from the framebuffer that is bound now, so the source has to be bound before the call.
    gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    return;
  }
  // A part of it: the whole screen is resolved into a temporary texture of the render texture's
  // colour format, and the rectangle copied from there.
  GLenum glFormat, glType;
  // Leaves before the temporary texture is created, so nothing needs freeing.
  if (!ColorFormatGL(color->format, &glFormat, &glType)) return;
  GLuint temporary = 0;
  gGL.GenTextures(1, &temporary);
  BindTexture2D(temporary);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Sized like the screen rather than the rectangle, so that x and y stay valid: for the right
  // half of a 1280 x 720 screen, the copy reads from x = 640 of a 1280-wide texture.
  gGL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), screenWidth, screenHeight, 0,
                 glFormat, glType, nullptr);
  const GLint previous = BoundFramebuffer();
  // No depth of an earlier render texture stays attached beside the temporary colour.
  gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // The copy needs the resolved image as its read source, hence the bind of framebuffer before it
  // and the return to the previous one after it. If the resolve fails the render texture keeps its
  // contents, and the temporary is deleted either way.
  if (gMainSurface.resolveInto(framebuffer, temporary, 0, 0, 0)) {
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    BindTexture2D(static_cast<GLuint>(color->textureID));
    gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  }
  // Deleted by the same route it was bound, through the device when there is one.
  if (IsGfxDevice())
    GetRealGfxDevice().DeleteTexture(static_cast<int>(temporary));
  else
    gGL.DeleteTextures(1, &temporary);
}

int GetCurrentColorFormatGLES20() {
  if (gActiveColor != nullptr) return gActiveColor->format;
  return GetDefaultFramebufferFormatGLES20();
}

// Replaces the value otherwise learned from the current binding; it does not bind the framebuffer
// itself.
void SetDefaultFramebufferGLES20(unsigned framebuffer) {
  gDefaultFramebuffer = static_cast<GLint>(framebuffer);
}

// Examines the framebuffer bound at the time, not gDefaultFramebuffer, so the answer describes the
// screen only while the screen is bound.
int GetDefaultFramebufferFormatGLES20() {
  GLint type = GL_NONE;
  // Framebuffer 0 has no attachments that OpenGL ES 2.0 can query, so type stays GL_NONE and the
  // window surface is asked instead.
  if (BoundFramebuffer() != 0)
    gGL.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                            GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_RENDERBUFFER) {
    GLint name = 0, previous = 0, internalFormat = 0;
    gGL.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                            GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    // Renderbuffer parameters can be read only through the binding, so the previous one is saved
    // here and put back afterwards.
    gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
    gGL.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT,
                                   &internalFormat);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    return FormatFromRenderbuffer(internalFormat);
  }
  return WindowSurfaceColorFormatGLES();
}

bool IsColorTargetWritableGLES20() {
  return gActiveColor == nullptr || !IsDepthRTFormat(gActiveColor->format);
}
