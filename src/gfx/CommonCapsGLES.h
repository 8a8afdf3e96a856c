// The part of the capability probe that both OpenGL ES devices share: driver strings, the
// console lines that name them, the video memory estimate, the window surface's colour format,
// the texture filtering and compressed formats both report alike, and the render-texture probe.
#pragma once

struct DeviceCaps;

void InitCommonCapsGLES(DeviceCaps& caps);
// Reads GL_MAX_* integer state, or fallback when GL leaves it untouched.
int QueryGLInteger(unsigned pname, int fallback);
// The render-texture format of the bound window surface, from its channel bits: 5 (4-4-4-4),
// 6 (5-5-5-1), 4 (5-6-5), or 0 for any other layout.
int WindowSurfaceColorFormatGLES();
// Whether an 8x8 colour texture of the format (with a 16-bit depth buffer) makes a complete
// framebuffer, through the core framebuffer calls (ES 2.0) or the OES extension's (ES 1.1), which
// take the same arguments and enum values. The bound framebuffer and renderbuffer are restored.
bool ProbeRenderTextureFormatGLES(bool oesCalls, unsigned format, unsigned type);
// Anisotropic filtering, the mip bias and max level, and the compressed formats that both devices
// find from the same extensions: DXT1 (10), PVRTC (30-33), ETC1 (34), ATC (35, 36), and none of
// 5, 8 and 9. Answers whether S3TC is there, which the DXT3 and DXT5 entries build on.
bool InitSharedTextureCapsGLES(DeviceCaps& caps);
// Clamps a texture unit count the driver reports.
int ClampTextureUnitsGLES(int v, int lo, int hi);
