// Shader (class 48): the asset holding a shader's source text. It parses the text when loaded or
// given new text, keeps the runtime shader, and falls back to the built-in error shader (which
// draws magenta) when the text does not parse or nothing of it can run. A process-wide default
// shader serves materials without a shader.
#pragma once

#include <string>
#include <vector>

#include "assets/TextAsset.h"
#include "baseclasses/PPtr.h"
#include "containers/LinkedList.h"

struct ChannelBindings;
namespace Korva {
class Material;
}
namespace ShaderLab {
class IntShader;
class Pass;
class PropertySheet;
}  // namespace ShaderLab

class Shader : public TextAsset {
  DECLARE_OBJECT_CLASS(Shader, TextAsset, 48)
 public:
  Shader(MemoryLabel label, ObjectCreationMode mode);
  ~Shader() override;

  void AwakeFromLoad(int mode) override;
  const char* GetName() const override { return m_ShaderName.c_str(); }
  std::string GetIdentifyingName() const override { return m_ShaderName; }
  // Stores and parses the text; false when the result is the error shader.
  bool SetScriptText(const std::string& text, bool keepBytes) override;
  bool SetScriptText(const std::string& text) override { return SetScriptText(text, false); }
  // After loading on the loading thread: waits to be parsed (by AwakeFromLoad or a lookup).
  void PrepareLoadedData();

  // Parses the stored text (also the lazy parse of a lookup by name).
  void ParseStoredText();
  bool NeedsParsing() const { return m_NeedsParsing; }
  // True unless the shader fell back to the error shader.
  bool IsSupported() const;
  ShaderLab::IntShader* GetShaderLabShader() const { return m_ParsedShader; }
  ShaderLab::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
  ShaderLab::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
  int GetPassCount(int subShader = 0) const;
  const ChannelBindings* ApplyPass(int subShader, int pass, const ShaderLab::PropertySheet* sheet);
  // The device capabilities a pass needs (DeviceCapabilityBits).
  unsigned GetPassRequirements(int subShader, int pass) const;
  // A new sheet copied from the defaults; the caller owns its reference.
  ShaderLab::PropertySheet* MakeProperties() const;
  void AddMaterialUser(ListNode<Korva::Material>& node);
  List<Korva::Material>& GetMaterialUsers() { return m_Materials; }
  void SetMaximumLOD(int lod);
  int GetMaximumLOD() const;
  // Index of the first subshader whose tag has the value (tag IDs), or -1.
  int GetSubShaderWithTagValue(int tag, int value) const;

  static Shader* GetDefault();
  static ShaderLab::IntShader* GetErrorShader();
  static void ReloadAllShaders();
  static void CleanupErrorShader();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    // Collecting or remapping references also visits the shaders this one uses (its UsePass
    // and dependency shaders, then its fallback); remapped values are not kept.
    if constexpr (TransferFunction::IsRemapPPtrTransfer()) {
      std::vector<PPtr<Object>> used;
      PPtr<Shader> fallback;
      const bool hasFallback = GetRemapReferences(&used, &fallback);
      transfer.Transfer(used, "usedScriptsPPtrHack", kHideInEditorMask);
      if (hasFallback) transfer.Transfer(fallback, "m_Fallback", kHideInEditorMask);
    }
  }
  // The parsed shader's dependency shaders, and the shader the name map finds under its
  // fallback name; false when it names no fallback.
  bool GetRemapReferences(std::vector<PPtr<Object>>* used, PPtr<Shader>* fallback) const;

 private:
  void Parse(const char* text, size_t length);
  void FindShadowPasses();

  ShaderLab::IntShader* m_ParsedShader = nullptr;
  ShaderLab::Pass* m_ShadowCasterPass = nullptr;
  ShaderLab::Pass* m_ShadowCollectorPass = nullptr;
  List<Korva::Material> m_Materials;
  std::string m_ShaderName;
  // Identifies the text parsed last, so that an awake right after SetScriptText does not parse
  // the same text again.
  size_t m_ParsedTextHash = 0;
  bool m_HasParsedText = false;
  bool m_NeedsParsing = false;
};

// The shader keyword API of scripts: by text, on the global keyword state.
void EnableShaderKeyword(const std::string& keyword);
void DisableShaderKeyword(const std::string& keyword);
