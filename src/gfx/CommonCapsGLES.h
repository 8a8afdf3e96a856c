// The part of the capability probe that both OpenGL ES devices share: driver strings, the
// console lines that name them, the video memory estimate and the window surface's colour format.
#pragma once

struct DeviceCaps;

void InitCommonCapsGLES(DeviceCaps& caps);
// Reads GL_MAX_* integer state, or fallback when GL leaves it untouched.
int QueryGLInteger(unsigned pname, int fallback);
// The render-texture format of the bound window surface, from its channel bits: 5 (4-4-4-4),
// 6 (5-5-5-1), 4 (5-6-5), or 0 for any other layout.
int WindowSurfaceColorFormatGLES();
