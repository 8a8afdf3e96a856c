/*
 * Fills the two format tables, which have no in-class initialisers, with start values.
 */
#include "gfx/GraphicsCaps.h"

DeviceCaps gGraphicsCaps;

DeviceCaps::DeviceCaps() {
  for (int i = 0; i < kTextureFormatCount; ++i) supportedTextureFormats[i] = i <= 12;
  for (int i = 0; i < kRenderTextureFormatCount; ++i)
    supportedRenderTextureFormats[i] = i == 7 || i == 9;
}
