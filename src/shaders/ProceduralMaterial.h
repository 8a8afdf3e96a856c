// ProceduralMaterial (class 185): a material made from a procedural package, carrying the
// package reference, its generated textures and its input values. Nothing generates textures
// here; the data is kept, serialized and copied for renderers' own instances.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "shaders/Material.h"

class Texture2D;

// Stand-ins that name the referenced classes in the stored form; no such objects exist here.
struct SubstanceArchive {
  static const char* GetClassStringStatic() { return "SubstanceArchive"; }
};
struct ProceduralTexture {
  static const char* GetClassStringStatic() { return "ProceduralTexture"; }
};

struct SubstanceValue {
  float scalar[4] = {0, 0, 0, 0};
  PPtr<Texture2D> texture;

  static const char* GetTypeString() { return "SubstanceValue"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    TRANSFER(texture);
  }
};

struct SubstanceEnumItem {
  SInt32 value = 0;
  std::string text;

  static const char* GetTypeString() { return "SubstanceEnumItem"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(value);
    TRANSFER(text);
  }
};

struct SubstanceInput {
  enum { kFlagStale = 4, kFlagRead = 8 };
  std::string name;
  std::string group;
  SInt32 type = 1;
  SubstanceValue value;
  SInt32 internalType = 0;
  UInt32 internalIndex = 0;
  UInt32 internalIdentifier = 0;
  float minimum = -3.4028235e38f;
  float maximum = 3.4028235e38f;
  float step = 0.0f;
  UInt32 flags = kFlagRead;
  std::set<UInt32> alteredTexturesUID;
  std::vector<SubstanceEnumItem> enumValues;

  static const char* GetTypeString() { return "SubstanceInput"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(name);
    TRANSFER(group);
    TRANSFER(type);
    TRANSFER(value);
    TRANSFER(internalType);
    TRANSFER(internalIndex);
    TRANSFER(internalIdentifier);
    TRANSFER(minimum);
    TRANSFER(maximum);
    TRANSFER(step);
    TRANSFER(flags);
    TRANSFER(alteredTexturesUID);
    TRANSFER(enumValues);
    // A read input is current: it has been read, and is no longer waiting for an update.
    if (transfer.IsReading()) flags = (flags | kFlagRead) & ~static_cast<UInt32>(kFlagStale);
  }
};

class ProceduralMaterial : public Korva::Material {
  DECLARE_OBJECT_CLASS(ProceduralMaterial, Korva::Material, 185)
 public:
  ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);

  // A new one with a run-time instance id, reset and awoken as created at run time.
  static ProceduralMaterial* Create(MemoryLabel label);
  // A copy of source's package, size, textures and inputs; its flags are source's with bits 1,
  // 3, 5 and 7 cleared and then 3 and 7 set.
  static ProceduralMaterial* Clone(const ProceduralMaterial& source);
  // Nothing is generated on this platform.
  void TexturesReloaded() {}

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
  UInt32 GetFlags() const { return m_Flags; }
  void SetFlags(UInt32 flags) { m_Flags = flags; }
  std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
  std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_SubstancePackage);
    TRANSFER(m_Width);
    TRANSFER(m_Height);
    TRANSFER(m_Textures);
    TRANSFER(m_Inputs);
    TRANSFER(m_Flags);
    TRANSFER(m_AnimationUpdateRate);
  }

 private:
  PPtr<SubstanceArchive> m_SubstancePackage;
  SInt32 m_Width = 9;
  SInt32 m_Height = 9;
  std::vector<PPtr<ProceduralTexture>> m_Textures;
  std::vector<SubstanceInput> m_Inputs;
  SInt32 m_AnimationUpdateRate = 42;
  UInt32 m_Flags = 0;
};
