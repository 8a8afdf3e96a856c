/*
 * Supplies the definitions that the header's DECLARE_OBJECT_CLASS needs in one source file.
 */
#include "player/PreloadData.h"

IMPLEMENT_OBJECT_CLASS(PreloadData, false)
