// libFuzzer target for the player's whole load path: one input is a packed Data folder (see
// pack_data_folder.py), unpacked into a private folder, booted as the player boots it, played
// for a few frames with a level load between them, and shut down again. The GL context and the
// script runtime start once per process; the engine starts and stops for every input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/MemoryManager.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "platform/LinuxPlatform.h"
#include "platform/PlatformServices.h"
#include "player/FrameHooks.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"
#include "serialize/PersistentManager.h"

namespace {

constexpr int kFramesBeforeLevelLoad = 3;
constexpr int kFramesAfterLevelLoad = 3;

std::string g_Bundle;
EglHeadlessContext* g_Gl = nullptr;

// The names a packed folder may hold: the files korva-mkdata writes for up to three levels and
// the built-in resources.
constexpr const char* kDataFileNames[] = {"mainData",
                                          "level0",
                                          "level1",
                                          "sharedassets0.assets",
                                          "sharedassets1.assets",
                                          "sharedassets2.assets",
                                          "korva default resources"};

bool IsDataFileName(const std::string& name) {
  for (const char* known : kDataFileNames)
    if (name == known) return true;
  return false;
}

void RemoveDataFiles(const std::string& folder) {
  for (const char* name : kDataFileNames) ::unlink(JoinPath(folder, name).c_str());
}

// Records of: name (NUL-terminated), size (4 bytes, little-endian), bytes. A record cut short
// keeps what it has; unknown names are skipped.
void UnpackDataFolder(const uint8_t* data, size_t size, const std::string& folder) {
  size_t at = 0;
  while (at < size) {
    const void* end = std::memchr(data + at, 0, size - at);
    if (end == nullptr) return;
    std::string name(reinterpret_cast<const char*>(data + at),
                     static_cast<const uint8_t*>(end) - (data + at));
    at += name.size() + 1;
    if (size - at < 4) return;
    uint32_t length = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                      (static_cast<uint32_t>(data[at + 3]) << 24);
    at += 4;
    if (length > size - at) length = static_cast<uint32_t>(size - at);
    if (IsDataFileName(name)) {
      if (FILE* file = std::fopen(JoinPath(folder, name).c_str(), "wb")) {
        std::fwrite(data + at, 1, length, file);
        std::fclose(file);
      }
    }
    at += length;
  }
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) PlayerLoop();
}

void PlayDataFolder(const std::string& data) {
  // As the player starts: the engine, the device on the context, then the engine's graphics.
  if (PlayerInitEngineNoGraphics(data, g_Bundle) && (IsGfxDevice() || InitializeGfxDevice(2)) &&
      PlayerInitEngineGraphics()) {
    PlayerLoadFirstLevel();
    Frames(kFramesBeforeLevelLoad);
    if (PreloadLevelOperation* operation = LoadLevelAsync("Level1", -1, false, false)) {
      while (!operation->IsDone()) GetPreloadManager().Update();
      operation->Release();
    }
    Frames(kFramesAfterLevelLoad);
  }
  // The player's quit sequence, less the script runtime, which lives as long as the process.
  NotifyPlayerQuit();
  DeletePreloadManager();
  ShutdownEngine();
  delete GetPersistentManagerPtr();
  ResetPlayerStartupState();
  ResetPlayerLoopState();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/korva-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr) std::abort();
  g_Bundle = folder;
  CreateDirectoryRecursive(JoinPath(g_Bundle, "Data/Managed"));
  GetLinuxPlatform().SetAppBundlePath(g_Bundle);
  RegisterScriptModules();
  g_Gl = new EglHeadlessContext();
  if (!g_Gl->Create(2, 64, 64)) {
    std::fprintf(stderr, "korva-fuzz-data: no OpenGL ES 2.0 context: %s\n",
                 g_Gl->GetError().c_str());
    std::abort();
  }
  const std::string managed = JoinPath(g_Bundle, "Data/Managed");
  if (!InitializeMono({managed}, managed)) {
    std::fprintf(stderr, "korva-fuzz-data: the Mono runtime did not start\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  const std::string folder = JoinPath(g_Bundle, "Data");
  RemoveDataFiles(folder);
  UnpackDataFolder(data, size, folder);
  GetFrameHooks().services.updatePreloadManager = [] { GetPreloadManager().Update(); };
  PlayDataFolder(folder);
  return 0;
}
