/*
 * Swaps in the real callbacks of the physics classes and hooks two other areas up to them: meshes
 * get a factory for collision data and heightmaps a lookup for material indices. Both hooks are
 * plain function pointers, so those areas need not know the physics classes.
 */
#include "dynamics/DynamicsClasses.h"

#include "dynamics/BoxCollider.h"
#include "dynamics/CapsuleCollider.h"
#include "dynamics/CharacterController.h"
#include "dynamics/CollisionMeshData.h"
#include "dynamics/ConstantForce.h"
#include "dynamics/Joint.h"
#include "dynamics/MeshCollider.h"
#include "dynamics/PhysicMaterial.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "dynamics/SphereCollider.h"
#include "dynamics/TerrainCollider.h"
#include "mesh/Mesh.h"
#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"

namespace {

void InitializePhysicsManagerClass() {
  // Data stored under the first spelling is read into m_BounceThreshold. The rename is in place
  // before the manager's own initialisation runs.
  RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
  PhysicsManager::InitializeClass();
}

// T supplies both the class id and the transfer registration, so the two cannot be mismatched. A
// class without an initialise or cleanup step passes null for it.
template <class T>
void Replace(Object::ClassCallback* initialize = nullptr,
             Object::ClassCallback* cleanup = nullptr) {
  Object::ReplaceClassCallbacks(T::kClassID, &RegisterClassWithTransferOnce<T>, initialize,
                                cleanup);
}

// The kit index of a terrain's default physic material.
int TerrainPhysicMaterialIndex(SInt32 instanceID) {
  // An id that resolves to no material falls back to index 0.
  PhysicMaterial* material = PPtr<PhysicMaterial>(instanceID);
  return material != nullptr ? material->GetMaterialIndex() : 0;
}

}  // namespace

void RegisterDynamicsClasses() {
  Replace<PhysicsManager>(&InitializePhysicsManagerClass, &PhysicsManager::CleanupClass);
  Replace<Rigidbody>(&Rigidbody::InitializeClass);
  Replace<Collider>(&Collider::InitializeClass);
  Replace<BoxCollider>();
  Replace<SphereCollider>();
  Replace<CapsuleCollider>();
  Replace<CharacterController>();
  Replace<PhysicMaterial>(&PhysicMaterial::InitializeClass);
  Replace<Korva::Joint>();
  Replace<Korva::HingeJoint>();
  Replace<Korva::SpringJoint>();
  Replace<ConstantForce>();
  Replace<MeshCollider>(&MeshCollider::InitializeClass);
  // Meshes made from now on keep cooked collision forms for their mesh colliders.
  SetMeshCollisionDataFactory(&CollisionMeshData::Create);
  Replace<TerrainCollider>(&TerrainCollider::InitializeClass);
  Heightmap::SetPhysicMaterialIndexLookup(&TerrainPhysicMaterialIndex);
}
