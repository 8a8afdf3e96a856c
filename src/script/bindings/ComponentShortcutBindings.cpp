// The shortcut properties of KorvaEngine.GameObject and KorvaEngine.Component: the first
// component of a kind on the scene object, the class itself or one derived from it (Light only
// the class itself), as its script wrapper; null when there is none.
#include "animation/Animation.h"
#include "audio/AudioSource.h"
#include "camera/Camera.h"
#include "dynamics/Collider.h"
#include "dynamics/ConstantForce.h"
#include "dynamics/Rigidbody.h"
#include "guilayer/GUIElement.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "legacyparticles/ParticleEmitter.h"
#include "lighting/Light.h"
#include "particles/ParticleSystem.h"
#include "renderer/Renderer.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

using Korva::Component;
using Korva::GameObject;

namespace {

template <class T>
MonoObject* FirstOfKind(GameObject& gameObject) {
  return GetMonoWrapper(gameObject.QueryComponent(T::kClassID));
}

template <class T>
MonoObject* FirstOfClass(GameObject& gameObject) {
  return GetMonoWrapper(gameObject.QueryComponentExact(T::kClassID));
}

GameObject& Self(MonoObject* self) { return GetThisOrRaise<GameObject>(self); }

GameObject& SceneObjectOf(MonoObject* self) {
  return GetGameObjectOrRaise(GetThisOrRaise<Component>(self));
}

}  // namespace

#define KORVA_SHORTCUT(property, find, type) \
  MonoObject* GameObject_CUSTOM_get_##property(MonoObject* self) { return find<type>(Self(self)); }
KORVA_SHORTCUT(rigidbody, FirstOfKind, Rigidbody)
KORVA_SHORTCUT(camera, FirstOfKind, Camera)
KORVA_SHORTCUT(light, FirstOfClass, Light)
KORVA_SHORTCUT(animation, FirstOfKind, Animation)
KORVA_SHORTCUT(constantForce, FirstOfKind, ConstantForce)
KORVA_SHORTCUT(audio, FirstOfKind, AudioSource)
KORVA_SHORTCUT(collider, FirstOfKind, Collider)
KORVA_SHORTCUT(guiText, FirstOfKind, GUIText)
KORVA_SHORTCUT(guiElement, FirstOfKind, GUIElement)
KORVA_SHORTCUT(guiTexture, FirstOfKind, GUITexture)
KORVA_SHORTCUT(renderer, FirstOfKind, Renderer)
KORVA_SHORTCUT(particleEmitter, FirstOfKind, ParticleEmitter)
#undef KORVA_SHORTCUT

#define KORVA_SHORTCUT(property, find, type)                      \
  MonoObject* Component_CUSTOM_get_##property(MonoObject* self) { \
    return find<type>(SceneObjectOf(self));                       \
  }
KORVA_SHORTCUT(rigidbody, FirstOfKind, Rigidbody)
KORVA_SHORTCUT(camera, FirstOfKind, Camera)
KORVA_SHORTCUT(light, FirstOfClass, Light)
KORVA_SHORTCUT(animation, FirstOfKind, Animation)
KORVA_SHORTCUT(audio, FirstOfKind, AudioSource)
KORVA_SHORTCUT(collider, FirstOfKind, Collider)
KORVA_SHORTCUT(guiText, FirstOfKind, GUIText)
KORVA_SHORTCUT(guiTexture, FirstOfKind, GUITexture)
KORVA_SHORTCUT(renderer, FirstOfKind, Renderer)
KORVA_SHORTCUT(particleEmitter, FirstOfKind, ParticleEmitter)
KORVA_SHORTCUT(particleSystem, FirstOfKind, ParticleSystem)
#undef KORVA_SHORTCUT
