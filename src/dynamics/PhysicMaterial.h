// PhysicMaterial (class 134): how surfaces rub and bounce. Each loaded material owns one kit
// material in the dynamics scene and knows its index, which colliders put into their shapes;
// the physics manager's default material is copied into the kit's material index 0.
#pragma once

#include "baseclasses/EditorExtension.h"
#include "math/Vector3f.h"

class NxMaterial;
struct NxMaterialDesc;

class PhysicMaterial : public NamedObject {
  DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject, 134)
 public:
  PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
  ~PhysicMaterial() override;  // releases the kit material

  static void InitializeClass();  // the old field name "bouncyness"

  // Creates or updates the kit material from the fields.
  void AwakeFromLoad(int mode) override;
  void Reset() override;
  void CopyToDefaultMaterial();

  int GetMaterialIndex() const { return m_MaterialIndex; }  // -1 before the kit material
  NxMaterial* GetKitMaterial() const { return m_Material; }
  // The physics manager re-creates kit materials when it rebuilds the scene.
  void SetKitMaterial(NxMaterial* material);

  float dynamicFriction = 0.4f;
  float staticFriction = 0.4f;
  float bounciness = 0.0f;
  int frictionCombine = 0;
  int bounceCombine = 0;
  Vector3f frictionDirection2;
  float dynamicFriction2 = 0.0f;
  float staticFriction2 = 0.0f;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kEditableFieldMask);
    transfer.Transfer(staticFriction, "staticFriction", kEditableFieldMask);
    transfer.Transfer(bounciness, "bounciness", kEditableFieldMask);
    transfer.TransferWithTypeString(frictionCombine, "frictionCombine", "int");
    transfer.TransferWithTypeString(bounceCombine, "bounceCombine", "int");
    TRANSFER(frictionDirection2);
    TRANSFER(dynamicFriction2);
    TRANSFER(staticFriction2);
  }

 private:
  int m_MaterialIndex = -1;
  NxMaterial* m_Material = nullptr;
};
