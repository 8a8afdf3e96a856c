// Surface materials of a scene, addressed by index; index 0 is the default material of every
// shape that names none.
#pragma once

#include "physics/NxTypes.h"

// Valid when frictions are >= 0, restitution is in 0..1 and the combine modes are 0..3.
struct NxMaterialDesc {
  bool isValid() const;
  NxReal dynamicFriction = 0.5f;
  NxReal staticFriction = 0.5f;
  NxReal restitution = 0;
  NxReal dynamicFrictionV = 0;  // along dirOfAnisotropy, when anisotropic
  NxReal staticFrictionV = 0;
  NxVec3 dirOfAnisotropy{1, 0, 0};
  NxU32 flags = 0;  // NxMaterialFlag
  NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
  NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;
};

// The contact solver has one friction coefficient per contact: the dynamic friction is used;
// the static friction is stored and read back. Anisotropic friction uses the larger of the
// two dynamic coefficients along the direction of anisotropy (an approximation).
class NxMaterial : public NxKitAllocated {
 public:
  NxU16 getMaterialIndex() const { return m_Index; }
  void loadFromDesc(const NxMaterialDesc& desc);
  void saveToDesc(NxMaterialDesc& desc) const { desc = m_Desc; }
  void setDynamicFriction(NxReal value) { m_Desc.dynamicFriction = value; }
  NxReal getDynamicFriction() const { return m_Desc.dynamicFriction; }
  void setStaticFriction(NxReal value) { m_Desc.staticFriction = value; }
  NxReal getStaticFriction() const { return m_Desc.staticFriction; }
  void setRestitution(NxReal value) { m_Desc.restitution = value; }
  NxReal getRestitution() const { return m_Desc.restitution; }
  void setDirOfAnisotropy(const NxVec3& direction) { m_Desc.dirOfAnisotropy = direction; }
  NxVec3 getDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
  void setFlags(NxU32 flags) { m_Desc.flags = flags; }
  NxU32 getFlags() const { return m_Desc.flags; }
  void setFrictionCombineMode(NxCombineMode mode) { m_Desc.frictionCombineMode = mode; }
  NxCombineMode getFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
  void setRestitutionCombineMode(NxCombineMode mode) { m_Desc.restitutionCombineMode = mode; }
  NxCombineMode getRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }
  NxScene& getScene() const { return *m_Scene; }

  // The combined friction and restitution of a contact between the two materials.
  static NxReal CombineFriction(const NxMaterial& a, const NxMaterial& b);
  static NxReal CombineRestitution(const NxMaterial& a, const NxMaterial& b);

 private:
  friend class NxScene;
  NxMaterial() = default;
  NxScene* m_Scene = nullptr;
  NxU16 m_Index = 0;
  NxMaterialDesc m_Desc;
};
