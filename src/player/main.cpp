// The headless player. Brings up what the engine has so far for real: an OpenGL ES 2.0 context
// through Mesa's surfaceless EGL and the Mono runtime, and says what it found.

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/EglHeadlessContext.h"
#include "platform/LinuxPlatform.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: korva-player [--headless] [bundle folder]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterScriptModules();
  std::string bundle;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) continue;
    if (argv[i][0] == '-' || !bundle.empty()) return Usage();
    bundle = argv[i];
  }
  if (!bundle.empty()) GetLinuxPlatform().SetAppBundlePath(bundle);

  EglHeadlessContext gl;
  if (!gl.Create(2, 64, 64)) {
    std::fprintf(stderr, "korva-player: could not create an OpenGL ES 2.0 context: %s\n",
                 gl.GetError().c_str());
    return 1;
  }
  std::printf("GL_VERSION: %s\n", EglHeadlessContext::GetGLString(GL_VERSION).c_str());
  std::printf("GL_RENDERER: %s\n", EglHeadlessContext::GetGLString(GL_RENDERER).c_str());

  const std::string managed = GetAppBundlePath() + "/Data/Managed";
  if (!InitializeMono({managed}, managed)) {
    std::fprintf(stderr, "korva-player: could not start the Mono runtime\n");
    return 1;
  }
  std::printf("Mono: %s\n", GetMonoVersion().c_str());
  CleanupMono();
  gl.Destroy();
  return 0;
}
