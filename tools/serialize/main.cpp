// korva-mkdata <description> <output folder>: writes the serialized files a text description
// names (see MakeData.h).
#include <cstdio>
#include <string>

#include "MakeData.h"
#include "utilities/FileUtilities.h"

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
  StartObjectModelForAuthoring();
  std::string error;
  if (!MakeDataFromDescription(description, argv[2], &error)) {
    std::fprintf(stderr, "korva-mkdata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
