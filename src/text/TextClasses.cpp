/*
 * Hands the object system a callback that registers Font with its transfer code, unless the class
 * already has its info.
 */
#include "text/TextClasses.h"

#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"
#include "text/Font.h"
#include "textures/Texture.h"

namespace {

void RegisterFont() {
  if (Object::GetClassInfo(Font::kClassID) != nullptr) return;
  RegisterClassWithTransfer<Font>();
}

}  // namespace

void RegisterTextClasses() {
  Object::ReplaceClassCallbacks(Font::kClassID, &RegisterFont, nullptr, nullptr);
}
