/*
 * Answers extension queries from a string cached in gGraphicsCaps, loading the GL function table
 * first if GetString is still unset.
 */
#include "gfx/GLExtensions.h"

#include <cstring>

#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"

bool FindGLExtension(const char* extensions, const char* name) {
  if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr) return false;
  if (extensions == nullptr) return false;
  const size_t length = std::strlen(name);
  const char* search = extensions;
  while (const char* found = std::strstr(search, name)) {
    // The first test guards found[-1] at the start of the string. "GL_a" inside "GL_ab GL_a" fails
    // endsWord at the first hit and matches at the second.
    const bool startsWord = found == extensions || found[-1] == ' ';
    const bool endsWord = found[length] == '\0' || found[length] == ' ';
    if (startsWord && endsWord) return true;
    // Skipping the whole hit loses nothing: name has no space, so no word can start inside it.
    search = found + length;
  }
  return false;
}

bool QueryGLExtension(const char* name) {
  if (gGraphicsCaps.glExtensions == nullptr) {
    if (gGL.GetString == nullptr) LoadGLFunctions();
    gGraphicsCaps.glExtensions = reinterpret_cast<const char*>(gGL.GetString(GL_EXTENSIONS));
  }
  return FindGLExtension(gGraphicsCaps.glExtensions, name);
}

void ForgetGLExtensions() { gGraphicsCaps.glExtensions = nullptr; }
