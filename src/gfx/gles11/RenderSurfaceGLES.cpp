/*
 * Creates, binds and destroys render surfaces and copies pixels out of the frame buffer. Surfaces
 * travel inside handles; binding a colour and depth pair attaches them to the framebuffer the
 * caller passes in and records them in gTargets. The format queries, the destroy path and the mip
 * regeneration then work from that record. Texture binds go through the device so that its cache
 * stays in step with GL. Unless the main framebuffer is named beforehand, it must be the bound one
 * at the first target change.
 */
#include "gfx/gles11/RenderSurfaceGLES.h"

#include <vector>

#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/CommonCapsGLES.h"
#include "gfx/GLFunctions.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "image/Image.h"
#include "image/TextureFormat.h"

namespace {

// A non-zero textureID takes precedence as the storage; otherwise the renderbuffer is used, where
// 0 means no storage.
struct SurfaceGLES : RenderSurfaceBase {
  unsigned renderbuffer = 0;
};

struct TargetState {
  RenderSurfaceHandle color, depth;
  int face = 0;
  // -1 means not yet known. Zero cannot serve as the marker because it is a real framebuffer name.
  int mainFramebuffer = -1;
};
TargetState gTargets;

// An empty handle gives null. The cast is unchecked, so the handle must come from the create
// functions below.
SurfaceGLES* Get(RenderSurfaceHandle h) { return static_cast<SurfaceGLES*>(h.object); }

}  // namespace

RenderSurfaceHandle CreateRenderColorSurfaceGLES(GfxDevice& device, int textureID, int width,
                                                 int height, int format, unsigned flags) {
  // The range test comes first because format indexes the support table. A refusal returns an
  // empty handle.
  if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
      !gGraphicsCaps.supportedRenderTextureFormats[format])
    return {};
  SurfaceGLES* s = new SurfaceGLES;
  s->textureID = textureID;
  s->width = width;
  s->height = height;
  s->colorSurface = true;
  s->format = format;
  s->flags = flags;
  if (!IsDepthRTFormat(format) && textureID != 0) {
    GLenum glFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
    // Formats 4, 5 and 6 are 16-bit: a 256 x 256 target takes 131072 bytes, against 262144 for the
    // RGBA default. GetCurrentColorFormatGLES uses the same numbers.
    if (format == 4) {
      glFormat = GL_RGB;
      type = GL_UNSIGNED_SHORT_5_6_5;
    } else if (format == 5) {
      type = GL_UNSIGNED_SHORT_4_4_4_4;
    } else if (format == 6) {
      type = GL_UNSIGNED_SHORT_5_5_5_1;
    }
    device.SetTexture(0, textureID, (flags & 1) ? kTexDimCUBE : kTexDim2D);
    // GL's default minification filter needs a full mip chain; with only level 0 defined, the
    // texture would be incomplete.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, glFormat, width, height, 0, glFormat, type, nullptr);
    // Flag 2 marks a mipmapped target. Its levels are made here and rebuilt when
    // BindRenderTargetsGLES leaves the target.
    if (flags & 2) gGL.GenerateMipmapOES(GL_TEXTURE_2D);
  }
  return RenderSurfaceHandle(s);
}

RenderSurfaceHandle CreateRenderDepthSurfaceGLES(GfxDevice& device, int textureID, int width,
                                                 int height, int depthFormat) {
  if (!gGraphicsCaps.hasRenderToTexture) return {};
  SurfaceGLES* s = new SurfaceGLES;
  s->textureID = textureID;
  s->width = width;
  s->height = height;
  s->colorSurface = false;
  s->format = depthFormat;
  if (textureID != 0) {
    device.SetTexture(0, textureID, kTexDim2D);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0,
                   GL_DEPTH_COMPONENT16_OES, GL_UNSIGNED_BYTE, nullptr);
  } else if (depthFormat != 0) {
    gGL.GenRenderbuffersOES(1, &s->renderbuffer);
    gGL.BindRenderbufferOES(GL_RENDERBUFFER_OES, s->renderbuffer);
    // Without 24-bit support, a depthFormat of 2 falls back to 16 bits, while s->format still
    // reports 2.
    const GLenum storage = depthFormat == 1 || !gGraphicsCaps.gles11.hasDepth24
                               ? GL_DEPTH_COMPONENT16_OES
                               : GL_DEPTH_COMPONENT24_OES;
    gGL.RenderbufferStorageOES(GL_RENDERBUFFER_OES, storage, width, height);
  }
  return RenderSurfaceHandle(s);
}

void DestroyRenderSurfaceGLES(GfxDevice& device, RenderSurfaceHandle& surface) {
  SurfaceGLES* s = Get(surface);
  if (s == nullptr) return;
  if (s->textureID != 0) device.DeleteTexture(s->textureID);
  // Leaving the target first keeps gTargets from pointing at the object deleted below. Face -1
  // stays recorded, so a later bind of the main framebuffer with face 0 is not filtered out.
  if (surface == gTargets.color || surface == gTargets.depth) {
    LogError("RenderTexture warning: Destroying active render texture. Switching to main context.");
    BindRenderTargetsGLES(device, RenderSurfaceHandle(), RenderSurfaceHandle(), -1, 0);
  }
  if (s->renderbuffer != 0) gGL.DeleteRenderbuffersOES(1, &s->renderbuffer);
  delete s;
  // Clears only the caller's handle; other copies still hold the deleted pointer.
  surface.Reset();
}

bool BindRenderTargetsGLES(GfxDevice& device, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                           int face, unsigned framebuffer) {
  // The framebuffer name is not compared. Empty handles with face 0 match the initial state, so
  // such a first call neither touches GL nor captures the main framebuffer.
  if (color == gTargets.color && depth == gTargets.depth && face == gTargets.face) return false;
  if (gTargets.mainFramebuffer == -1) {
    GLint main = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &main);
    gTargets.mainFramebuffer = main;
  }
  device.GetFrameStats().renderTargetChanges += 1;
  if (color.IsValid() && depth.IsValid()) {
    gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    SurfaceGLES* c = Get(color);
    SurfaceGLES* d = Get(depth);
    if (c->textureID != 0)
      gGL.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                  c->textureID, 0);
    else
      gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                     GL_RENDERBUFFER_OES, c->renderbuffer);
    // Attaching renderbuffer 0 detaches depth, so a surface without storage does not inherit the
    // previous target's depth buffer.
    if (d->textureID != 0)
      gGL.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                                  d->textureID, 0);
    else
      gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                     GL_RENDERBUFFER_OES, d->renderbuffer);
  } else {
    gGL.GetError();
    // Starts as the main name, so a query that writes nothing skips the detaching. Attachment
    // calls act on the bound framebuffer, so they must precede the switch below.
    GLint current = gTargets.mainFramebuffer;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &current);
    if (current != gTargets.mainFramebuffer) {
      GLint type = 0;
      gGL.GetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
      if (type == GL_RENDERBUFFER_OES)
        gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                       GL_RENDERBUFFER_OES, 0);
      else
        gGL.FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0,
                                    0);
      gGL.FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                     GL_RENDERBUFFER_OES, 0);
    }
    gGL.BindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(gTargets.mainFramebuffer));
  }
  // gTargets still names the old target here, and the framebuffer has already changed, so its
  // finished image can be reduced into mips.
  SurfaceGLES* previous = Get(gTargets.color);
  if (previous != nullptr && (previous->flags & 2) && previous->textureID != 0) {
    device.SetTexture(0, previous->textureID, kTexDim2D);
    gGL.GenerateMipmapOES(GL_TEXTURE_2D);
  }
  gTargets.color = color;
  gTargets.depth = depth;
  gTargets.face = face;
  return true;
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES() { return gTargets.color; }
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES() { return gTargets.depth; }

void GrabIntoRenderTextureGLES(GfxDevice& device, RenderSurfaceHandle color, int x, int y,
                               int width, int height) {
  SurfaceGLES* c = Get(color);
  if (c == nullptr || c->textureID == 0) return;
  device.SetTexture(0, c->textureID, kTexDim2D);
  gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Copies from the bound framebuffer into level 0 at (0, 0). The texture is not resized, so width
  // and height must fit it.
  gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

int GetCurrentColorFormatGLES() {
  if (SurfaceGLES* c = Get(gTargets.color)) return c->format;
  GLint renderbuffer = 0;
  gGL.GetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
  if (renderbuffer != 0) {
    GLint internal = 0;
    gGL.GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES,
                                      &internal);
    // The inverse of the format choice at creation: for example RGB565 gives 4, and unlisted
    // formats give 0.
    return internal == GL_RGBA4_OES     ? 5
           : internal == GL_RGB5_A1_OES ? 6
           : internal == GL_RGB565_OES  ? 4
                                        : 0;
  }
  return WindowSurfaceColorFormatGLES();
}

bool IsColorTargetWritableGLES() {
  SurfaceGLES* c = Get(gTargets.color);
  // No active surface means the main framebuffer, which counts as writable.
  return c == nullptr || !IsDepthRTFormat(c->format);
}

void SetMainFramebufferGLES(unsigned framebuffer) {
  // Binds nothing; the name is used at the next switch back to the main framebuffer.
  gTargets.mainFramebuffer = static_cast<int>(framebuffer);
}

// Drops the handles without freeing their surfaces, which stay with whoever holds them.
void ResetRenderTargetsGLES() { gTargets = TargetState(); }

bool ReadbackImageGLES(ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) {
  // The default alignment of 4 would pad rows: five RGB24 pixels take 15 bytes but would be
  // written 16 apart.
  gGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
  const int format = image.GetFormat();
  uint8_t* destination = image.GetRowPtr(destY) + destX * GetBytesPerPixel(format);
  if (format == kTexFormatRGBA32) {
    gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    return true;
  }
  if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatARGB32)
    return false;
  GLint readFormat = 0, readType = 0;
  gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
  gGL.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
  const GLenum own = format == kTexFormatAlpha8 ? GL_ALPHA : GL_RGB;
  // ReadPixels writes tight rows here, so the image's rows must be tight too: width 5 in RGB24
  // needs 15 row bytes, and 16 takes the slower path. ARGB32 is excluded because own would be
  // three-byte RGB.
  if (format != kTexFormatARGB32 && readFormat == static_cast<GLint>(own) &&
      readType == GL_UNSIGNED_BYTE && image.GetRowBytes() == width * GetBytesPerPixel(format)) {
    gGL.ReadPixels(left, bottom, width, height, own, GL_UNSIGNED_BYTE, destination);
    return true;
  }
  // RGBA with unsigned bytes is a pair GL ES always accepts. The cast comes first so that the size
  // is not computed in int.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  gGL.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  ImageView source(width, height, width * 4, kTexFormatRGBA32, rgba.data());
  // This view shares the image's memory and row stride, so the blit converts in place and steps
  // over pixels outside the rectangle.
  ImageView target(width, height, image.GetRowBytes(), format, destination);
  target.BlitImage(source);
  return true;
}
