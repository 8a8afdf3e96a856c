// An OpenGL ES context with no window: Mesa's surfaceless EGL platform, rendering into a
// framebuffer object of the requested size. Used by the headless player and by tests.
#pragma once

#include <string>

class EglHeadlessContext {
 public:
  EglHeadlessContext() = default;
  ~EglHeadlessContext();
  EglHeadlessContext(const EglHeadlessContext&) = delete;
  EglHeadlessContext& operator=(const EglHeadlessContext&) = delete;

  // glesVersion 1 (OpenGL ES 1.1) or 2 (OpenGL ES 2.0). On failure returns false and
  // GetError() says why.
  bool Create(int glesVersion, int width, int height);
  void Destroy();

  bool MakeCurrent();
  bool IsCreated() const { return m_Context != nullptr; }
  int GetGlesVersion() const { return m_GlesVersion; }
  const std::string& GetError() const { return m_Error; }

  // glGetString of the current context, "" when unavailable.
  static std::string GetGLString(unsigned name);

 private:
  bool Fail(const std::string& what);

  void* m_Display = nullptr;
  void* m_Context = nullptr;
  unsigned m_Framebuffer = 0;
  unsigned m_Colorbuffer = 0;
  int m_GlesVersion = 0;
  std::string m_Error;
};
