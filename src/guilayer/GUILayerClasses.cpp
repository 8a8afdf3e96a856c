/*
 * Hands the object system a registration callback for each GUI layer class, with initialisation
 * and clean-up callbacks for the classes that have them.
 */
#include "guilayer/GUILayerClasses.h"

#include "guilayer/GUIElement.h"
#include "guilayer/GUILayer.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"
#include "text/Font.h"
#include "textures/Texture.h"

namespace {

template <class T>
void Register() {
  // A class id that already has class info is left alone, so a repeated callback does not register
  // the class twice.
  if (Object::GetClassInfo(T::kClassID) != nullptr) return;
  RegisterClassWithTransfer<T>();
}

}  // namespace

void RegisterGUILayerClasses() {
  Object::ReplaceClassCallbacks(GUIElement::kClassID, &Register<GUIElement>, nullptr, nullptr);
  Object::ReplaceClassCallbacks(GUILayer::kClassID, &Register<GUILayer>, &GUILayer::InitializeClass,
                                &GUILayer::CleanupClass);
  Object::ReplaceClassCallbacks(GUITexture::kClassID, &Register<GUITexture>, nullptr,
                                &GUITexture::CleanupClass);
  Object::ReplaceClassCallbacks(GUIText::kClassID, &Register<GUIText>, nullptr, nullptr);
}
