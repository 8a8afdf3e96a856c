// The process-wide record of what the graphics device can do. The device fills it when it
// starts; until then it holds start values.
#pragma once

struct GraphicsCaps {
  // What glGetString(GL_EXTENSIONS) returned (owned by the GL implementation and valid while its
  // context lives); null until the first QueryGLExtension, and again when that found none.
  const char* glExtensions = nullptr;
};

extern GraphicsCaps gGraphicsCaps;
