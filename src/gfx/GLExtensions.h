// Whether the running OpenGL ES implementation offers an extension.
#pragma once

// True when name occurs as a whole word in the GL extension string, which is fetched on the
// first query (and again while the implementation gives none) and kept in gGraphicsCaps. Only
// on the thread that owns the GL context.
bool QueryGLExtension(const char* name);
// Drops the kept extension string, which belongs to the context: called as a context goes.
void ForgetGLExtensions();

// The whole-word search of QueryGLExtension in a given extension string (space separated).
// False for a null or empty name, a name holding a space, or null extensions.
bool FindGLExtension(const char* extensions, const char* name);
