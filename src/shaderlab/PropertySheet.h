// A set of shader property values keyed by property name: floats, vectors (colours among them),
// matrices and texture properties, each texture with its "_ST" and "_TexelSize" companion
// vectors. Shaders hold their defaults in one, materials build their own, and one global sheet
// supplies what no local sheet has.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "math/Matrix4x4f.h"
#include "math/Vector4f.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/ThreadSharedObject.h"

namespace ShaderLab {

class TexEnv;
class TexEnvTexture;

struct TexEnvProperty {
  TexEnv* texEnv = nullptr;
  Vector4f* scaleOffset = nullptr;
  Vector4f* texelSize = nullptr;
};

class PropertySheet : public ThreadSharedObject {
 public:
  // Node-stable ordered maps: companion pointers point into the vector map.
  using Floats = std::map<PropertyName, float>;
  using Vectors = std::map<PropertyName, Vector4f>;
  using Matrices = std::map<PropertyName, Matrix4x4f>;
  using TexEnvs = std::map<PropertyName, TexEnvProperty>;
  using ColorNames = std::set<PropertyName>;

  PropertySheet() : m_Layout(NextLayoutStamp()) {}
  // Deep copy with its own texture environments and companion vectors; count 1, no owner.
  explicit PropertySheet(const PropertySheet& other);

  void SetFloat(PropertyName name, float value) { Note(m_Floats.insert_or_assign(name, value)); }
  void SetVector(PropertyName name, float x, float y, float z, float w) {
    Note(m_Vectors.insert_or_assign(name, Vector4f(x, y, z, w)));
  }
  void SetVector(PropertyName name, const Vector4f& v) {
    Note(m_Vectors.insert_or_assign(name, v));
  }
  void SetVectorComponent(PropertyName name, int component, float value);
  void SetMatrix(PropertyName name, const Matrix4x4f& m) {
    Note(m_Matrices.insert_or_assign(name, m));
  }

  // Which entries the sheet holds, as a stamp no other sheet and no other moment of this one
  // has had: it changes whenever an entry is added or a texture environment replaced, never for
  // a new value. What was looked up in the sheet (where a value lives, which environment a name
  // has) stays right while the stamp does.
  uint64_t GetLayoutStamp() const { return m_Layout; }

  const float* FindFloat(PropertyName name) const;
  const Vector4f* FindVector(PropertyName name) const;
  const Matrix4x4f* FindMatrix(PropertyName name) const;
  bool HasProperty(PropertyName name) const;

  void MarkColor(PropertyName name) { m_ColorNames.insert(name); }
  bool IsColor(PropertyName name) const { return m_ColorNames.count(name) != 0; }

  TexEnv* GetTexEnv(PropertyName name) const;
  const TexEnvProperty* FindTexEnvProperty(PropertyName name) const;
  TexEnvProperty& GetOrCreateTexEnvProperty(PropertyName name);
  // Takes ownership of a prepared environment (a shader's declared texture property).
  void AddTexEnv(PropertyName name, TexEnv* texEnv);

  TexEnv* SetTexture(PropertyName name, TexEnvTexture* texture);
  void SetTextureWithSettings(PropertyName name, TexEnvTexture* texture, float scaleX, float scaleY,
                              float offsetX, float offsetY, float pivotX, float pivotY,
                              float degrees);
  void SetTextureScale(PropertyName name, float x, float y);
  void SetTextureOffset(PropertyName name, float x, float y);
  void SetTextureScaleOffsetComponent(PropertyName name, int component, float value);
  void SetTextureRotation(PropertyName name, float degrees);

  const Floats& GetFloats() const { return m_Floats; }
  const Vectors& GetVectors() const { return m_Vectors; }
  Vectors& GetVectors() { return m_Vectors; }
  const Matrices& GetMatrices() const { return m_Matrices; }
  const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
  const ColorNames& GetColorNames() const { return m_ColorNames; }

  // The material that built the sheet (not owned); its "properties changed" flag is raised
  // through this when a bound texture's UV scale or mip bias changes.
  void SetOwner(void* owner) { m_Owner = owner; }
  void* GetOwner() const { return m_Owner; }

 protected:
  ~PropertySheet() override;

 private:
  void CompleteCompanions(PropertyName name, TexEnvProperty& entry, const TexEnvProperty* source);
  void SetTextureCommon(PropertyName name, TexEnvProperty& entry, TexEnvTexture* texture);
  void FinishSetTexture(PropertyName name, TexEnvProperty& entry, TexEnvTexture* texture);
  void ClearTexture(TexEnvProperty& entry);
  // Whether setting the texture would leave the entry and its environment as they are.
  bool HoldsTextureAlready(const TexEnvProperty& entry, TexEnvTexture& texture) const;
  static uint64_t NextLayoutStamp();
  template <class Result>
  void Note(const Result& result) {
    if (result.second) m_Layout = NextLayoutStamp();
  }

  uint64_t m_Layout;
  // GetOrCreateTexEnvProperty's last entry, valid while the layout stamp is the one noted.
  TexEnvProperty* m_LastTexEnv = nullptr;
  PropertyName m_LastTexEnvName;
  uint64_t m_LastTexEnvLayout = 0;
  Floats m_Floats;
  Vectors m_Vectors;
  Matrices m_Matrices;
  TexEnvs m_TexEnvs;
  ColorNames m_ColorNames;
  void* m_Owner = nullptr;
};

// The global sheet: created by StartShaderLab, released by ShutdownShaderLab; null outside.
extern PropertySheet* g_GlobalProperties;

// Called when an owned sheet's texture environment changes (materials set their flag).
using SheetOwnerChangedFunction = void (*)(void* owner);
void SetSheetOwnerChangedFunction(SheetOwnerChangedFunction function);
void NotifySheetOwnerChanged(void* owner);

}  // namespace ShaderLab
