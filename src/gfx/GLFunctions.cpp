/*
 * Fills gGL, the table of GL entry points, from one X-macro list, so that table, ids and names
 * stay in step. A slot holds a driver function, a stub that does nothing, or, while a
 * GLCallRecorder lives, a wrapper that logs the call and passes it on through gForward. The table
 * must be loaded or nulled before a recorder is made, and the recorder's destructor puts the
 * former table back.
 */
#include "gfx/GLFunctions.h"

#include <EGL/egl.h>

#include <cstdint>
#include <cstdio>

#include "core/Logging.h"

GLFunctions gGL;

namespace {

// Expanded from the same list as kGLFunctionNames, so each id is the index of its own name.
enum GLFunctionId {
#define KORVA_GL_ID(ret, name, params) kGLFunction_##name,
  KORVA_GL_FUNCTIONS(KORVA_GL_ID)
#undef KORVA_GL_ID
};

const char* const kGLFunctionNames[] = {
#define KORVA_GL_NAME(ret, name, params) #name,
    KORVA_GL_FUNCTIONS(KORVA_GL_NAME)
#undef KORVA_GL_NAME
};

template <typename F>
struct NullCall;
template <typename R, typename... A>
struct NullCall<R(GL_APIENTRY*)(A...)> {
  // R() yields zero or null for a value type and is also valid for void, so one body serves every
  // signature.
  static R GL_APIENTRY Call(A...) { return R(); }
};

GLFunctions gForward;
GLCallRecorder* gRecorder = nullptr;

// Member and Id are template arguments because a plain GL function pointer carries no state; each
// table slot thus gets its own wrapper that knows its name and target.
template <typename F, F GLFunctions::*Member, int Id>
struct RecordCall;
template <typename R, typename... A, R (GL_APIENTRY* GLFunctions::*Member)(A...), int Id>
struct RecordCall<R(GL_APIENTRY*)(A...), Member, Id> {
  static R GL_APIENTRY Call(A... args) {
    if (gRecorder != nullptr)
      gRecorder->Append(GLCallRecorder::Text(kGLFunctionNames[Id], args...));
    // Forwards through the copy, not gGL, whose slot now holds this wrapper and would recurse.
    return (gForward.*Member)(args...);
  }
};

}  // namespace

bool LoadGLFunctions() {
#define KORVA_GL_LOAD(ret, name, params)                                          \
  gGL.name = reinterpret_cast<decltype(gGL.name)>(eglGetProcAddress("gl" #name)); \
  if (gGL.name == nullptr) gGL.name = &NullCall<decltype(gGL.name)>::Call;
  KORVA_GL_FUNCTIONS(KORVA_GL_LOAD)
#undef KORVA_GL_LOAD
  return gGL.GetString != &NullCall<decltype(gGL.GetString)>::Call &&
         gGL.Clear != &NullCall<decltype(gGL.Clear)>::Call;
}

void UseNullGLFunctions() {
#define KORVA_GL_NULL(ret, name, params) gGL.name = &NullCall<decltype(gGL.name)>::Call;
  KORVA_GL_FUNCTIONS(KORVA_GL_NULL)
#undef KORVA_GL_NULL
}

GLCallRecorder::GLCallRecorder() {
  // One recorder at a time: gRecorder and gForward are shared by all wrappers.
  KORVA_ASSERT(gRecorder == nullptr);
  m_Saved = gGL;
  gForward = gGL;
  // Walks the table as an array of pointers, which relies on GLFunctions holding nothing but
  // function pointers.
  for (const auto* entry = reinterpret_cast<void* const*>(&gForward);
       entry != reinterpret_cast<void* const*>(&gForward + 1); ++entry)
    KORVA_ASSERT(*entry != nullptr);  // load or null the table before recording
  gRecorder = this;
#define KORVA_GL_RECORD(ret, name, params) \
  gGL.name = &RecordCall<decltype(gGL.name), &GLFunctions::name, kGLFunction_##name>::Call;
  KORVA_GL_FUNCTIONS(KORVA_GL_RECORD)
#undef KORVA_GL_RECORD
}

GLCallRecorder::~GLCallRecorder() {
  gGL = m_Saved;
  gRecorder = nullptr;
}

GLFunctions& GLCallRecorder::forward() { return gForward; }

std::vector<std::string> GLCallRecorder::Named(const std::string& name) const {
  std::vector<std::string> out;
  // Requiring "(" right after the name keeps "Clear" from matching "ClearColor(...)".
  for (const std::string& call : m_Calls)
    if (call.size() > name.size() && call.compare(0, name.size(), name) == 0 &&
        call[name.size()] == '(')
      out.push_back(call);
  return out;
}

std::string GLCallRecorder::FormatArg(double v) {
  char text[32];
  // %g drops trailing zeros, so 1.0 is written as "1" and 0.5 as "0.5".
  snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string GLCallRecorder::FormatArg(const void* p) {
  // Pointers are written as decimal numbers, so a byte offset passed as a pointer reads as that
  // offset.
  return std::to_string(reinterpret_cast<uintptr_t>(p));
}
