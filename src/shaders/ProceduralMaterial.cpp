/*
 * Creates procedural materials at run time and copies them; Clone builds a fresh, awoken object
 * through Create and then overwrites its fields.
 */
#include "shaders/ProceduralMaterial.h"

IMPLEMENT_OBJECT_CLASS(ProceduralMaterial, false)

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Material(label, mode) {}

ProceduralMaterial* ProceduralMaterial::Create(MemoryLabel label) {
  ProceduralMaterial* material = NewObject<ProceduralMaterial>(label);
  material->Reset();
  material->AwakeFromLoad(kAwakeCreatedAtRuntime);
  return material;
}

ProceduralMaterial* ProceduralMaterial::Clone(const ProceduralMaterial& source) {
  ProceduralMaterial* copy = Create(kMemBaseObject);
  copy->m_SubstancePackage = source.m_SubstancePackage;
  copy->m_Width = source.m_Width;
  copy->m_Height = source.m_Height;
  copy->m_Textures = source.m_Textures;
  copy->m_Inputs = source.m_Inputs;
  // Source flags 0x23 become 0x01 once 0xAA is masked out, and 0x89 after 0x88 is set.
  copy->m_Flags = (source.m_Flags & ~0xAAu) | 0x88u;
  return copy;
}
