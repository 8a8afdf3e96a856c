// One alternative implementation of a shader: an ordered list of shared passes with the
// subshader's tags, LOD and merged vertex channels; which render paths it serves and which of
// its passes the device cannot run.
#pragma once

#include <vector>

#include "gfx/ChannelBindings.h"
#include "shaderlab/ParserRecords.h"

namespace ShaderLab {

class Pass;
class PropertySheet;

enum RenderPathBits {
  kRenderPathVertexLit = 1,
  kRenderPathVertexLM = 2,
  kRenderPathForward = 4,
  kRenderPathPrePass = 8
};

class SubShader {
 public:
  SubShader() = default;
  ~SubShader();
  SubShader(const SubShader&) = delete;
  SubShader& operator=(const SubShader&) = delete;

  // A copy sharing the passes; its pass count is the length of the list.
  SubShader* Clone() const;

  // Appends a pass this subshader takes over (one reference).
  void AddPass(Pass* pass);
  void AddPassAtFront(Pass* pass);
  // Appends every pass named name to target (one more reference each); returns how many.
  int AppendPassesNamed(const std::string& name, SubShader& target) const;

  void ComputeChannels(ChannelBindings& shaderChannels, const PropertySheet* sheet);
  void ComputeRenderPathMask();
  bool RemoveUnsupportedPasses(const PropertySheet* sheet);
  static bool PassHasTagValue(const Pass& pass, int tag, int value1, int value2);

  int GetTotalPassCount() const { return static_cast<int>(m_Passes.size()); }
  int GetValidPassCount() const { return m_PassCount; }
  void SetValidPassCount(int count) { m_PassCount = count; }
  Pass* GetPass(int i) const { return m_Passes[i]; }
  TagMap& GetTags() { return m_Tags; }
  const TagMap& GetTags() const { return m_Tags; }
  // -1 when the subshader has no such tag.
  int GetTag(int tag) const;
  ChannelBindings& GetChannels() { return m_Channels; }
  std::vector<int>& GetUsedProperties() { return m_UsedProperties; }
  int GetLOD() const { return m_LOD; }
  void SetLOD(int lod) { m_LOD = lod; }
  int GetRenderPathMask() const { return m_RenderPathMask; }
  bool HasForwardAdd() const { return m_HasForwardAdd; }
  bool ForwardAddUsesShadows() const { return m_ForwardAddUsesShadows; }
  bool HasOnlyShadowPasses() const { return m_OnlyShadowPasses; }

 private:
  bool IsShadowPass(const Pass& pass) const;

  std::vector<Pass*> m_Passes;
  int m_PassCount = 0;
  TagMap m_Tags;
  ChannelBindings m_Channels;
  std::vector<int> m_UsedProperties;
  int m_LOD = 0;
  int m_RenderPathMask = 0;
  bool m_HasForwardAdd = false;
  bool m_ForwardAddUsesShadows = false;
  bool m_OnlyShadowPasses = false;
};

}  // namespace ShaderLab
