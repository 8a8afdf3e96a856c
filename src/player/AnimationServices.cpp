/*
 * Fills the hooks that tie animation to the frame loop and to renderer materials. The frame step
 * updates the animation manager, while the binding hooks turn property names into IDs, count a
 * component's materials and write curve values into them.
 */
#include "player/AnimationServices.h"

#include "animation/AnimationBinder.h"
#include "animation/AnimationManager.h"
#include "player/FrameHooks.h"
#include "renderer/Renderer.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"

namespace {

int PropertyNameToID(const char* name) { return ShaderLab::PropertyName(name).index; }

// Checks the class before the cast, so a component that is not a renderer gives null; the callers
// then count zero materials or write nothing.
Renderer* AsRenderer(Korva::Component& component) {
  return Object::IsDerivedFromClassID(component, Renderer::GetClassIDStatic())
             ? static_cast<Renderer*>(&component)
             : nullptr;
}

int MaterialCount(Korva::Component& component) {
  Renderer* renderer = AsRenderer(component);
  return renderer != nullptr ? renderer->GetMaterialCount() : 0;
}

// kindWord packs the property ID, the kind of binding and, for colors and scale/offset, the
// component to write. A kind not listed in the switch writes nothing.
void SetMaterialValue(Korva::Component& component, int index, UInt32 kindWord, float value) {
  Renderer* renderer = AsRenderer(component);
  if (renderer == nullptr) return;
  Korva::Material* material = renderer->GetInstantiatedMaterial(index);
  if (material == nullptr) return;
  const ShaderLab::PropertyName name(BoundPropertyID(kindWord));
  switch (BoundKindOf(kindWord)) {
    case kBindMaterialFloat:
      material->SetFloat(name, value);
      break;
    case kBindMaterialColor:
      material->SetColorComponent(name, BoundComponent(kindWord), value);
      break;
    case kBindMaterialTextureTransform:
      material->SetTextureRotation(name, value);
      break;
    case kBindMaterialScaleOffset:
      material->SetTextureScaleOffsetComponent(name, BoundComponent(kindWord), value);
      break;
    default:
      break;
  }
}

}  // namespace

void InstallAnimationServices() {
  GetFrameHooks().simulation.updateAnimation = [] {
    // Looked up on each call, so the hook does nothing while there is no manager.
    if (AnimationManager* manager = GetAnimationManagerPtr()) manager->Update();
  };
  // Starts from a copy of the current hooks, so those not set here keep their values when the copy
  // is put back.
  AnimationBindingHooks hooks = GetAnimationBindingHooks();
  hooks.propertyNameToID = &PropertyNameToID;
  hooks.materialCount = &MaterialCount;
  hooks.setMaterialValue = &SetMaterialValue;
  SetAnimationBindingHooks(hooks);
}
