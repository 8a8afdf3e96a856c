// The part of the capability probe that both OpenGL ES devices share: driver strings, the
// console lines that name them, and the video memory estimate.
#pragma once

struct DeviceCaps;

void InitCommonCapsGLES(DeviceCaps& caps);
// Reads GL_MAX_* integer state, or fallback when GL leaves it untouched.
int QueryGLInteger(unsigned pname, int fallback);
