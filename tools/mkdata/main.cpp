// korva-mkdata [--managed DIR] <description> <output folder>: writes the Data folder or files a
// text description names (see MakeData.h). The managed folder (default: "managed" beside the
// tool's own folder, as the build lays it out) holds KorvaEngine.dll and the script assemblies.
#include <cstdio>
#include <filesystem>
#include <string>

#include "MakeData.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/StubClassKit.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "player/PlayerStartup.h"
#include "script/MonoManager.h"

int main(int argc, char** argv) {
  MakeDataOptions options;
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) options.managedFolder = (self.parent_path().parent_path() / "managed").string();
  int first = 1;
  if (argc == 5 && std::string(argv[1]) == "--managed") {
    options.managedFolder = argv[2];
    first = 3;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: korva-mkdata [--managed DIR] <description> <output folder>\n");
    return 2;
  }
  const char* descriptionPath = argv[first];
  std::string description;
  if (!ReadStringFromFile(&description, descriptionPath)) {
    std::fprintf(stderr, "korva-mkdata: cannot read %s\n", descriptionPath);
    return 1;
  }
  options.sourceFolder = PathParentFolder(descriptionPath);
  InitializeEngine();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  std::string error;
  const bool ok = MakeData(description, argv[first + 1], options, &error);
  // "line N: why" from the description; other errors are about the output.
  if (!ok)
    std::fprintf(stderr, "korva-mkdata: %s%s%s\n",
                 error.rfind("line ", 0) == 0 ? descriptionPath : "",
                 error.rfind("line ", 0) == 0 ? ": " : "", error.c_str());
  ShutdownEngine();
  CleanupMono();
  return ok ? 0 : 1;
}
