// korva-mkdata <description> <output folder>: writes the Data folder or files a text
// description names (see MakeData.h).
#include <cstdio>
#include <string>

#include "MakeData.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/StubClassKit.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "player/PlayerStartup.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korva-mkdata <description> <output folder>\n");
    return 2;
  }
  std::string description;
  if (!ReadStringFromFile(&description, argv[1])) {
    std::fprintf(stderr, "korva-mkdata: cannot read %s\n", argv[1]);
    return 1;
  }
  InitializeEngine();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  std::string error;
  const bool ok = MakeDataFromDescription(description, argv[2], &error, PathParentFolder(argv[1]));
  if (!ok) std::fprintf(stderr, "korva-mkdata: %s\n", error.c_str());
  ShutdownEngine();
  return ok ? 0 : 1;
}
