// Korva::Material (class 21): the asset renderers draw with, a shader plus the values its author
// gave the shader's properties. The saved values (KorvaPropertySheet) are turned, on first use,
// into a property sheet copied from the shader's defaults, which setting a pass applies.
#pragma once

#include <map>
#include <string>

#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Shader.h"
#include "textures/Texture.h"

struct ChannelBindings;
namespace ShaderLab {
class PropertySheet;
}

// A property name stored as its text ("FastPropertyName" with one string "name").
struct FastPropertyName {
  ShaderLab::PropertyName name;

  FastPropertyName() = default;
  explicit FastPropertyName(ShaderLab::PropertyName n) : name(n) {}
  bool operator<(const FastPropertyName& o) const { return name < o.name; }
  bool operator==(const FastPropertyName& o) const { return name == o.name; }

  static const char* GetTypeString() { return "FastPropertyName"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    std::string text = transfer.IsReading() ? std::string() : std::string(name.GetName());
    transfer.Transfer(text, "name");
    if (transfer.IsReading()) name.Init(text.c_str());
  }
};

struct KorvaTexEnv {
  Vector2f m_Scale{1, 1};
  Vector2f m_Offset{0, 0};
  Vector2f m_RotationPivot{0, 0};  // not stored
  float m_Rotation = 0.0f;         // not stored
  PPtr<Texture> m_Texture;

  static const char* GetTypeString() { return "KorvaTexEnv"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_Texture);
    TRANSFER(m_Scale);
    TRANSFER(m_Offset);
  }
};

struct KorvaPropertySheet {
  std::map<FastPropertyName, KorvaTexEnv> m_TexEnvs;
  std::map<FastPropertyName, float> m_Floats;
  std::map<FastPropertyName, ColorRGBAf> m_Colors;

  static const char* GetTypeString() { return "KorvaPropertySheet"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    TRANSFER(m_TexEnvs);
    TRANSFER(m_Floats);
    TRANSFER(m_Colors);
  }
};

namespace Korva {

class Material : public NamedObject {
  DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
 public:
  Material(MemoryLabel label, ObjectCreationMode mode);
  ~Material() override;

  void AwakeFromLoad(int mode) override;
  void Reset() override;
  int GetRuntimeMemorySize() const override;

  static Material* CreateMaterial(Shader& shader, int hideFlags);
  static Material* CreateMaterial(const Material& source, int hideFlags);
  // Parses the text once into a new run-time shader and makes a material of it.
  static Material* CreateMaterialFromShaderText(const std::string& text, int hideFlags);
  static Material* GetDefaultMaterial();
  // The renderer's own copy (ownerRendererID 0: shared use); the same copy on later calls.
  static Material* GetInstantiatedMaterial(Material* material, int ownerRendererID);

  // The shader, or the default shader when none resolves.
  Shader* GetShader() const;
  PPtr<Shader> GetShaderReference() const { return m_Shader; }
  void SetShader(Shader* shader);

  bool HasProperty(ShaderLab::PropertyName name);
  float GetFloat(ShaderLab::PropertyName name);
  ColorRGBAf GetColor(ShaderLab::PropertyName name);
  Texture* GetTexture(ShaderLab::PropertyName name) const;
  std::string GetTag(const std::string& tag, bool firstSubShaderOnly,
                     const std::string& defaultValue) const;
  const std::string* GetShaderDependency(const std::string& name) const;
  int GetPassCount() const;
  int GetActualRenderQueue();

  void SetFloat(ShaderLab::PropertyName name, float value);
  void SetColor(ShaderLab::PropertyName name, const ColorRGBAf& color);
  void SetColorComponent(ShaderLab::PropertyName name, int component, float value);
  void SetMatrix(ShaderLab::PropertyName name, const Matrix4x4f& matrix);
  void SetTexture(ShaderLab::PropertyName name, Texture* texture);
  void SetTextureScale(ShaderLab::PropertyName name, const Vector2f& scale);
  void SetTextureOffset(ShaderLab::PropertyName name, const Vector2f& offset);
  void SetTextureScaleOffsetComponent(ShaderLab::PropertyName name, int component, float value);
  void SetTextureRotation(ShaderLab::PropertyName name, float degrees);

  // Applies the pass with this material's sheet; the channel bindings the draw needs, or null.
  const ChannelBindings* SetPass(int pass, int subShader = 0);
  const ChannelBindings* SetPassWithShader(int pass, Shader* shader, int subShader = 0);
  // Script form: reports a pass outside 0..count - 1 and returns null; else SetPass's result.
  const ChannelBindings* SetPassFromScript(int pass);

  ShaderLab::PropertySheet* GetProperties();
  ShaderLab::PropertySheet* GetPropertiesIfBuilt() const { return m_Properties; }
  KorvaPropertySheet& GetSavedProperties() { return m_SavedProperties; }
  const KorvaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
  void BuildProperties();
  void ClearStateCache();
  bool ArePropertiesChanged() const { return m_PropertiesChanged; }
  void SetPropertiesChanged() { m_PropertiesChanged = true; }
  unsigned GetRawRenderQueue() const { return m_RenderQueue; }
  void SetRawRenderQueue(unsigned queue) { m_RenderQueue = queue; }
  int GetOwnerRenderer() const { return m_OwnerRenderer; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    TRANSFER(m_Shader);
    TRANSFER(m_SavedProperties);
    if (transfer.IsReading()) MakeSavedValuesFinite();
  }

 private:
  void UnlinkFromShader() { m_ShaderUserNode.RemoveFromList(); }
  // Stored colours and floats that are not finite would reach the device's colour state
  // (which converts them to bytes): NaN becomes 0 and infinities the largest finite value,
  // with an error naming the property.
  void MakeSavedValuesFinite();
  ShaderLab::PropertySheet& EnsureProperties();

  PPtr<Shader> m_Shader;
  ShaderLab::PropertySheet* m_Properties = nullptr;
  bool m_PropertiesChanged = true;
  unsigned m_RenderQueue = 2000;
  int m_OwnerRenderer = 0;
  KorvaPropertySheet m_SavedProperties;
  ListNode<Material> m_ShaderUserNode;
};

}  // namespace Korva
