/*
 * Defines the bundle class; its constructor rewrites only the low four flag bits.
 */
#include "assets/AssetBundle.h"

IMPLEMENT_OBJECT_CLASS(AssetBundle, false)

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {
  HideAndMarkBits() = static_cast<UInt16>((HideAndMarkBits() & ~0xF) | 4);
}
