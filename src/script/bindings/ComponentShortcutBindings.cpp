// The shortcut properties of KorvaEngine.GameObject and KorvaEngine.Component: the first
// component of a kind on the scene object, the class itself or one derived from it (Light only
// the class itself), as its script wrapper; null when there is none.
#include "animation/Animation.h"
#include "audio/AudioSource.h"
#include "camera/Camera.h"
#include "dynamics/Collider.h"
#include "dynamics/ConstantForce.h"
#include "dynamics/Joint.h"
#include "dynamics/Rigidbody.h"
#include "guilayer/GUIElement.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "legacyparticles/ParticleEmitter.h"
#include "lighting/Light.h"
#include "network/NetworkView.h"
#include "particles/ParticleSystem.h"
#include "renderer/Renderer.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptingUtilities.h"

using Korva::Component;
using Korva::GameObject;

namespace {

// Generates the property getters of two script classes from one macro, each line pairing a
// resolver with a finder. The resolver turns the script object into a scene object, raising if it
// can't; the finder queries that object by the class id of its type argument and wraps the result.
// The getters keep no state, so each read queries the scene object again.
template <class T>
MonoObject* FirstOfKind(GameObject& gameObject) {
  return GetMonoWrapper(gameObject.QueryComponent(T::kClassID));
}

// Differs from FirstOfKind only in the exact query: a component of a class derived from T is
// passed over. The type used with either finder must offer a static kClassID.
template <class T>
MonoObject* FirstOfClass(GameObject& gameObject) {
  return GetMonoWrapper(gameObject.QueryComponentExact(T::kClassID));
}

// Resolver for getters whose script object is itself the scene object, so one step is enough.
GameObject& Self(MonoObject* self) { return GetThisOrRaise<GameObject>(self); }

// Resolver for getters called on a component: the component is resolved first, then its scene
// object, and either step can raise. It returns the same type as Self, which is what lets the
// macro take either one.
GameObject& SceneObjectOf(MonoObject* self) {
  return GetGameObjectOrRaise(GetThisOrRaise<Component>(self));
}

}  // namespace

// owner_CUSTOM_get_property: the first component of the kind on the scene object that `of`
// resolves from the script object.
#define KORVA_SHORTCUT(owner, of, property, find, type) \
  MonoObject* owner##_CUSTOM_get_##property(MonoObject* self) { return find<type>(of(self)); }
// This line expands to GameObject_CUSTOM_get_rigidbody, whose body returns
// FirstOfKind<Rigidbody>(Self(self)). The owner and property arguments are only pasted into the
// function name, so they must spell the internal call exactly. The two lists differ:
// constantForce, guiElement and hingeJoint are defined for GameObject alone, particleSystem for
// Component alone.
KORVA_SHORTCUT(GameObject, Self, rigidbody, FirstOfKind, Rigidbody)
KORVA_SHORTCUT(GameObject, Self, camera, FirstOfKind, Camera)
KORVA_SHORTCUT(GameObject, Self, light, FirstOfClass, Light)
KORVA_SHORTCUT(GameObject, Self, animation, FirstOfKind, Animation)
KORVA_SHORTCUT(GameObject, Self, constantForce, FirstOfKind, ConstantForce)
KORVA_SHORTCUT(GameObject, Self, audio, FirstOfKind, AudioSource)
KORVA_SHORTCUT(GameObject, Self, collider, FirstOfKind, Collider)
KORVA_SHORTCUT(GameObject, Self, guiText, FirstOfKind, GUIText)
KORVA_SHORTCUT(GameObject, Self, guiElement, FirstOfKind, GUIElement)
KORVA_SHORTCUT(GameObject, Self, guiTexture, FirstOfKind, GUITexture)
KORVA_SHORTCUT(GameObject, Self, renderer, FirstOfKind, Renderer)
KORVA_SHORTCUT(GameObject, Self, particleEmitter, FirstOfKind, ParticleEmitter)
KORVA_SHORTCUT(GameObject, Self, networkView, FirstOfKind, NetworkView)
KORVA_SHORTCUT(GameObject, Self, hingeJoint, FirstOfKind, Korva::HingeJoint)
KORVA_SHORTCUT(Component, SceneObjectOf, rigidbody, FirstOfKind, Rigidbody)
KORVA_SHORTCUT(Component, SceneObjectOf, camera, FirstOfKind, Camera)
KORVA_SHORTCUT(Component, SceneObjectOf, light, FirstOfClass, Light)
KORVA_SHORTCUT(Component, SceneObjectOf, animation, FirstOfKind, Animation)
KORVA_SHORTCUT(Component, SceneObjectOf, audio, FirstOfKind, AudioSource)
KORVA_SHORTCUT(Component, SceneObjectOf, collider, FirstOfKind, Collider)
KORVA_SHORTCUT(Component, SceneObjectOf, guiText, FirstOfKind, GUIText)
KORVA_SHORTCUT(Component, SceneObjectOf, guiTexture, FirstOfKind, GUITexture)
KORVA_SHORTCUT(Component, SceneObjectOf, renderer, FirstOfKind, Renderer)
KORVA_SHORTCUT(Component, SceneObjectOf, particleEmitter, FirstOfKind, ParticleEmitter)
KORVA_SHORTCUT(Component, SceneObjectOf, particleSystem, FirstOfKind, ParticleSystem)
KORVA_SHORTCUT(Component, SceneObjectOf, networkView, FirstOfKind, NetworkView)
#undef KORVA_SHORTCUT
