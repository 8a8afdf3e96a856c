/*
 * Asks the OpenGL ES driver what it can do, mostly to fill in DeviceCaps. The answers come from
 * strings and integer state read through gGL, from extension names looked up with
 * QueryGLExtension, and from a trial framebuffer that ProbeRenderTextureFormatGLES builds and
 * tears down. The function pointers in gGL must be loaded and a context current before these
 * queries. The probe runs one sequence of steps for both the core and the OES framebuffer calls,
 * picked by CurrentFramebufferCalls.
 */
#include "gfx/CommonCapsGLES.h"

#include "core/Log.h"
#include "gfx/DevicePlatformInfo.h"
#include "gfx/GLExtensions.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"

namespace {

std::string GLString(GLenum name) {
  // glGetString returns null on error, and building a std::string from null is undefined, so a
  // placeholder stands in.
  const GLubyte* text = gGL.GetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

}  // namespace

int QueryGLInteger(unsigned pname, int fallback) {
  // glGetIntegerv leaves its output alone when it rejects pname, so the preset value is what comes
  // back then.
  GLint value = fallback;
  gGL.GetIntegerv(pname, &value);
  return value;
}

void InitCommonCapsGLES(DeviceCaps& caps) {
  caps.rendererString = GLString(GL_RENDERER);
  caps.vendorString = GLString(GL_VENDOR);
  caps.versionString = GLString(GL_VERSION);
  caps.driverVersionString = caps.versionString;
  PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
  PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
  PrintConsole("Version:  %s\n", caps.versionString.c_str());
  // Read directly rather than through GLString, so that a failed query can be told apart and
  // logged.
  const GLubyte* extensions = gGL.GetString(GL_EXTENSIONS);
  if (extensions != nullptr)
    PrintConsole("%s\n", reinterpret_cast<const char*>(extensions));
  else
    PrintConsole("glGetString(GL_EXTENSIONS) - failure");
  caps.glExtensions = reinterpret_cast<const char*>(extensions);
  caps.videoMemoryMB =
      static_cast<float>(EstimateVideoMemoryMB(GetDevicePlatformInfo().physicalMemoryMB));
}

// All four sizes must match a layout exactly, so an 8-8-8-8 surface gives 0, and so do queries
// that leave the zeros in place.
int WindowSurfaceColorFormatGLES() {
  GLint r = 0, g = 0, b = 0, a = 0;
  gGL.GetIntegerv(GL_RED_BITS, &r);
  gGL.GetIntegerv(GL_GREEN_BITS, &g);
  gGL.GetIntegerv(GL_BLUE_BITS, &b);
  gGL.GetIntegerv(GL_ALPHA_BITS, &a);
  if (r == 4 && g == 4 && b == 4 && a == 4) return 5;
  if (r == 5 && g == 5 && b == 5 && a == 1) return 6;
  if (r == 5 && g == 6 && b == 5 && a == 0) return 4;
  return 0;
}

namespace {

// The framebuffer entry points of one flavour, read from gGL at the call (a call recorder started
// before then sees each call by its own name).
struct FramebufferCalls {
  void(GL_APIENTRY* genFramebuffers)(GLsizei, GLuint*);
  void(GL_APIENTRY* bindFramebuffer)(GLenum, GLuint);
  void(GL_APIENTRY* genRenderbuffers)(GLsizei, GLuint*);
  void(GL_APIENTRY* bindRenderbuffer)(GLenum, GLuint);
  void(GL_APIENTRY* renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
  void(GL_APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
  void(GL_APIENTRY* framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
  GLenum(GL_APIENTRY* checkFramebufferStatus)(GLenum);
  void(GL_APIENTRY* deleteRenderbuffers)(GLsizei, const GLuint*);
  void(GL_APIENTRY* deleteFramebuffers)(GLsizei, const GLuint*);
};

// The probe passes the core enum names to either flavour's calls, which works only while the
// values are equal.
static_assert(GL_FRAMEBUFFER_BINDING_OES == GL_FRAMEBUFFER_BINDING &&
                  GL_RENDERBUFFER_BINDING_OES == GL_RENDERBUFFER_BINDING &&
                  GL_FRAMEBUFFER_OES == GL_FRAMEBUFFER && GL_RENDERBUFFER_OES == GL_RENDERBUFFER &&
                  GL_DEPTH_COMPONENT16_OES == GL_DEPTH_COMPONENT16 &&
                  GL_COLOR_ATTACHMENT0_OES == GL_COLOR_ATTACHMENT0 &&
                  GL_DEPTH_ATTACHMENT_OES == GL_DEPTH_ATTACHMENT &&
                  GL_FRAMEBUFFER_COMPLETE_OES == GL_FRAMEBUFFER_COMPLETE,
              "the OES framebuffer enums are the core ones");

// The lists are positional and must follow the member order of FramebufferCalls. Some members
// share a signature, so swapping bindFramebuffer and bindRenderbuffer, say, would still compile.
FramebufferCalls CurrentFramebufferCalls(bool oesCalls) {
  if (oesCalls)
    return {gGL.GenFramebuffersOES,         gGL.BindFramebufferOES,
            gGL.GenRenderbuffersOES,        gGL.BindRenderbufferOES,
            gGL.RenderbufferStorageOES,     gGL.FramebufferTexture2DOES,
            gGL.FramebufferRenderbufferOES, gGL.CheckFramebufferStatusOES,
            gGL.DeleteRenderbuffersOES,     gGL.DeleteFramebuffersOES};
  return {gGL.GenFramebuffers,         gGL.BindFramebuffer,        gGL.GenRenderbuffers,
          gGL.BindRenderbuffer,        gGL.RenderbufferStorage,    gGL.FramebufferTexture2D,
          gGL.FramebufferRenderbuffer, gGL.CheckFramebufferStatus, gGL.DeleteRenderbuffers,
          gGL.DeleteFramebuffers};
}

}  // namespace

bool ProbeRenderTextureFormatGLES(bool oesCalls, unsigned format, unsigned type) {
  const FramebufferCalls fb = CurrentFramebufferCalls(oesCalls);
  GLint oldFramebuffer = 0, oldRenderbuffer = 0;
  gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
  gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  GLuint framebuffer = 0, depth = 0, texture = 0;
  fb.genFramebuffers(1, &framebuffer);
  fb.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  fb.genRenderbuffers(1, &depth);
  fb.bindRenderbuffer(GL_RENDERBUFFER, depth);
  fb.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
  // A probe texture name of our own: engine texture IDs are used as names and are never
  // generated, so a generated name could collide with one later.
  gGL.GenTextures(1, &texture);
  gGL.BindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps, and only level 0 is created here, so the texture
  // would be incomplete without this.
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // OpenGL ES wants the internal format equal to the format, hence the same argument twice. The
  // null pointer allocates storage without uploading pixels, and 8x8 matches the depth buffer, as
  // ES 2.0 needs attachments of equal size.
  gGL.TexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, format, type, nullptr);
  fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = fb.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // With the status taken, teardown runs in order: detach, put back the caller's framebuffer and
  // renderbuffer, then delete, so that nothing is deleted while bound. The active unit's 2D
  // texture binding ends at 0, not at its earlier value.
  fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  gGL.BindTexture(GL_TEXTURE_2D, 0);
  fb.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
  fb.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
  gGL.DeleteTextures(1, &texture);
  fb.deleteRenderbuffers(1, &depth);
  fb.deleteFramebuffers(1, &framebuffer);
  return complete;
}

bool InitSharedTextureCapsGLES(DeviceCaps& caps) {
  caps.hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
  // The limit's enum belongs to the extension, so it is queried only when that is present; 1 means
  // no anisotropy.
  caps.maxAnisotropy =
      caps.hasAnisoFilter ? QueryGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
  caps.hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
  caps.hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
  const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
  // DXT1 can also come from an extension of its own. A driver with just that one sets entry 10 but
  // makes this function return false.
  caps.supportedTextureFormats[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
  const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
  for (int f = 30; f <= 33; ++f) caps.supportedTextureFormats[f] = pvrtc;
  caps.supportedTextureFormats[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
  const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") ||
                   QueryGLExtension("GL_ATI_texture_compression_atitc");
  caps.supportedTextureFormats[35] = caps.supportedTextureFormats[36] = atc;
  caps.supportedTextureFormats[5] = caps.supportedTextureFormats[8] =
      caps.supportedTextureFormats[9] = false;
  return s3tc;
}

// With limits 2 and 8, a value of 1 gives 2, 5 stays 5 and 16 gives 8.
int ClampTextureUnitsGLES(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
