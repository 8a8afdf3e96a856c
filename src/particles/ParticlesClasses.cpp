/*
 * Hooks the particle system and its renderer into the object class registry and connects particle
 * gravity to the physics manager. RegisterParticlesClasses hands over one registration callback
 * per class, plus InitializeClass for the particle system. InitializeClass in turn subscribes to
 * mesh messages, so a particle system's shape module follows changes to the mesh it emits from.
 */
#include "particles/ParticlesClasses.h"

#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "mesh/Mesh.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "renderer/PlaceholderRenderer.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

static_assert(ParticleSystemRenderer::kClassID == DerivedRendererClassID::kParticleSystemRenderer,
              "the renderer area's stand-in takes this id");

namespace {

void RegisterSystem() {
  // A class id that already has class info is left alone, so running the callback twice registers
  // once.
  if (Object::GetClassInfo(ParticleSystem::kClassID) != nullptr) return;
  RegisterClassWithTransfer<ParticleSystem>();
}

void RegisterRenderer() {
  if (Object::GetClassInfo(ParticleSystemRenderer::kClassID) != nullptr) return;
  RegisterClassWithTransfer<ParticleSystemRenderer>();
}

// Looks the manager up on each call, and falls back to 9.81 downwards along y when there is none.
Vector3f PhysicsGravity() {
  PhysicsManager* physics = GetPhysicsManagerPtr();
  return physics ? physics->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

}  // namespace

void ParticleSystem::InitializeClass() {
  // The shape module holds a plain pointer to the mesh and a triangle table built from it, so both
  // must be dropped when the mesh goes.
  RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete,
                          [](Object* receiver, int, MessageData&) {
                            static_cast<ParticleSystem*>(receiver)->GetShapeModule().ClearMesh();
                          });
  RegisterMessageCallback(kClassID, kOnDidModifyMesh, [](Object* receiver, int, MessageData&) {
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().RebuildTriangles();
  });
}

void RegisterParticlesClasses() {
  Object::ReplaceClassCallbacks(ParticleSystem::kClassID, &RegisterSystem,
                                &ParticleSystem::InitializeClass, nullptr);
  Object::ReplaceClassCallbacks(ParticleSystemRenderer::kClassID, &RegisterRenderer, nullptr,
                                nullptr);
  SetParticleGravitySource(&PhysicsGravity);
}
