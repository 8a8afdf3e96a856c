// The one table through which all OpenGL ES calls go (gGL.Enable(GL_BLEND), ...). It is filled
// from the running implementation with eglGetProcAddress (which also gives the extension entry
// points that the ES 1.1 library does not export), or with a null backend whose calls do nothing
// and return zero; a recorder can log every call as text while forwarding it. Include only from
// device sources: it pulls in the GL headers.
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GLFunctionList.h"

struct GLFunctions {
#define KORVA_GL_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params = nullptr;
  KORVA_GL_FUNCTIONS(KORVA_GL_MEMBER)
#undef KORVA_GL_MEMBER
};

// The table in use.
extern GLFunctions gGL;

// Fills gGL from the current EGL implementation; an entry point it does not offer calls the null
// backend. False when the core entry points are missing (no GL library).
bool LoadGLFunctions();
// Makes every call do nothing and return zero (tests of logic that needs no pixels).
void UseNullGLFunctions();

// While alive, every call through gGL is appended to calls() as text, "Name(arg, arg)", and then
// forwarded to the table that was in use when the recorder started. Integers print in decimal,
// floats with %g, pointers as their address in decimal. One recorder at a time.
class GLCallRecorder {
 public:
  GLCallRecorder();
  ~GLCallRecorder();
  GLCallRecorder(const GLCallRecorder&) = delete;
  GLCallRecorder& operator=(const GLCallRecorder&) = delete;

  const std::vector<std::string>& calls() const { return m_Calls; }
  void Clear() { m_Calls.clear(); }
  // Calls whose name is name (without arguments).
  std::vector<std::string> Named(const std::string& name) const;
  int Count(const std::string& name) const { return static_cast<int>(Named(name).size()); }
  // The forwarding table: replace an entry (GetString, say) to fake what GL answers.
  GLFunctions& forward();

  // The text a recorded call has.
  template <typename... A>
  static std::string Text(const char* name, A... args) {
    std::string out = name;
    out += '(';
    bool first = true;
    ((out += (first ? "" : ", "), out += FormatArg(args), first = false), ...);
    out += ')';
    return out;
  }
  static std::string FormatArg(long long v) { return std::to_string(v); }
  static std::string FormatArg(unsigned long long v) { return std::to_string(v); }
  static std::string FormatArg(int v) { return std::to_string(v); }
  static std::string FormatArg(unsigned v) { return std::to_string(v); }
  static std::string FormatArg(long v) { return std::to_string(v); }
  static std::string FormatArg(unsigned long v) { return std::to_string(v); }
  static std::string FormatArg(short v) { return std::to_string(v); }
  static std::string FormatArg(unsigned short v) { return std::to_string(v); }
  static std::string FormatArg(signed char v) { return std::to_string(v); }
  static std::string FormatArg(unsigned char v) { return std::to_string(v); }
  static std::string FormatArg(char v) { return std::to_string(static_cast<int>(v)); }
  static std::string FormatArg(double v);
  static std::string FormatArg(float v) { return FormatArg(static_cast<double>(v)); }
  static std::string FormatArg(const void* p);

  void Append(std::string call) { m_Calls.push_back(std::move(call)); }

 private:
  std::vector<std::string> m_Calls;
  GLFunctions m_Saved;
};

// A vertex attribute's pointer: offset bytes into client memory at base, or, with base null (a
// buffer object is bound), the offset itself as GL takes it. Computed on integers, since
// arithmetic on a null pointer is undefined.
inline void* GLVertexPointer(const void* base, uintptr_t offset) {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(base) + offset);
}
