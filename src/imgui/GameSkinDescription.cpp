/*
 * Returns the skin text compiled in from GameSkinDescription.inc as one static string.
 */
#include "imgui/GameSkinDescription.h"

const char* GetGameSkinDescription() {
  static const char* const kText =
#include "imgui/GameSkinDescription.inc"
      ;
  return kText;
}
