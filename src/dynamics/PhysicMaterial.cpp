/*
 * Mirrors the material's fields into one kit material. AwakeFromLoad does the pushing: it creates
 * the kit material on first use and updates it in place later, so its index stays valid for shapes
 * that hold it. SetKitMaterial is the one place where pointer and index change, which keeps them
 * in step.
 */
#include "dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

#include "dynamics/PhysicsConversions.h"
#include "dynamics/PhysicsManager.h"
#include "physics/NxPhysicsSDK.h"
#include "serialize/TransferNameConversions.h"

IMPLEMENT_OBJECT_CLASS(PhysicMaterial, false)

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode) {}

PhysicMaterial::~PhysicMaterial() { SetKitMaterial(nullptr); }

void PhysicMaterial::InitializeClass() {
  RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}

// Changes the fields only; the kit material follows at the next AwakeFromLoad.
void PhysicMaterial::Reset() {
  Super::Reset();
  dynamicFriction = 0.4f;
  staticFriction = 0.4f;
  bounciness = 0.0f;
  frictionCombine = 0;
  bounceCombine = 0;
  frictionDirection2 = Vector3f::kZero;
  dynamicFriction2 = 0.0f;
  staticFriction2 = 0.0f;
}

void PhysicMaterial::SetKitMaterial(NxMaterial* material) {
  // Passing the current material again only refreshes the index; passing null releases it, as the
  // destructor does.
  if (m_Material != nullptr && m_Material != material)
    m_Material->getScene().releaseMaterial(*m_Material);
  m_Material = material;
  m_MaterialIndex = material != nullptr ? material->getMaterialIndex() : -1;
}

void PhysicMaterial::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr) return;
  NxMaterialDesc desc;
  desc.dynamicFriction = dynamicFriction;
  desc.staticFriction = staticFriction;
  // Limits the kit's value but not the field: a bounciness of 1.5 is sent as 1 and stays 1.5 here.
  desc.restitution = std::clamp(bounciness, 0.0f, 1.0f);
  desc.frictionCombineMode = static_cast<NxCombineMode>(frictionCombine);
  desc.restitutionCombineMode = static_cast<NxCombineMode>(bounceCombine);
  desc.dynamicFrictionV = dynamicFriction2;
  desc.staticFrictionV = staticFriction2;
  if (m_Material != nullptr)
    m_Material->loadFromDesc(desc);
  else
    SetKitMaterial(scene->createMaterial(desc));
  if (m_Material == nullptr) return;
  const float length = Magnitude(frictionDirection2);
  // Too short to give a direction, and the test keeps the division below away from zero. A vector
  // (0, 0, 2) has length 2 and is passed as (0, 0, 1).
  if (length < 0.1f) {
    m_Material->setDirOfAnisotropy(NxVec3(0.0f, 0.0f, 0.0f));
    m_Material->setFlags(m_Material->getFlags() & ~NxU32(NX_MF_ANISOTROPIC));
  } else {
    m_Material->setDirOfAnisotropy(ToNx(frictionDirection2 / length));
    m_Material->setFlags(m_Material->getFlags() | NX_MF_ANISOTROPIC);
  }
  PhysicsManager* manager = GetPhysicsManagerPtr();
  // Comes last so that the copy, read back from the kit material, includes the anisotropy set
  // above.
  if (manager != nullptr && manager->GetDefaultMaterial() == this) CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial() {
  NxScene* scene = GetDynamicsScene();
  if (scene == nullptr || m_Material == nullptr) return;
  NxMaterialDesc desc;
  m_Material->saveToDesc(desc);
  scene->getMaterialFromIndex(0)->loadFromDesc(desc);
}
