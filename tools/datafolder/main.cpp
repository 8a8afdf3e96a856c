// korva-mkdatafolder: writes a Data folder the player boots from.
//   korva-mkdatafolder [--levels N] [--objects N] [--wrong-class-at LOCALID] DATA_FOLDER

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataFolderWriter.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/StubClassKit.h"
#include "player/PlayerStartup.h"
#include "utilities/FileUtilities.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: korva-mkdatafolder [--levels N] [--objects N] [--wrong-class-at LOCALID] "
               "DATA_FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  DataFolderOptions options;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    // An option given last, without its value, falls through to the usage message, since its
    // leading dash also keeps it from being taken as the folder.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--levels") == 0 && hasValue) {
      options.levelCount = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--objects") == 0 && hasValue) {
      options.objectsPerLevel = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--wrong-class-at") == 0 && hasValue) {
      options.wrongClassLocalID = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-' && folder.empty()) {
      folder = argv[i];
    } else {
      return Usage();
    }
  }
  // atoi gives 0 for text that is not a number, so "--levels abc" is refused here along with a
  // missing folder.
  if (folder.empty() || options.levelCount < 1 || options.objectsPerLevel < 0) return Usage();

  // WriteDataFolder creates engine objects, so the engine, class callbacks and message handlers
  // come first; shutdown follows whether or not the write succeeded.
  InitializeEngine();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  CreateDirectoryRecursive(folder);
  std::string error;
  const bool ok = WriteDataFolder(folder, options, &error);
  if (!ok) std::fprintf(stderr, "korva-mkdatafolder: %s\n", error.c_str());
  ShutdownEngine();
  // Status 1 means a file could not be written; bad arguments give 2.
  return ok ? 0 : 1;
}
