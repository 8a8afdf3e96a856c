/*
 * Keeps the list of reference-counted passes and works out from it what the subshader offers. Each
 * list entry owns one reference, which the destructor or a removal gives back. The valid pass
 * count is held apart from the list length, because unsupported shadow passes stay in the list
 * without being counted. The compute methods read whatever passes are in the list when they are
 * called.
 */
#include "shaderlab/SubShader.h"

#include "shaderlab/DeviceQueries.h"
#include "shaderlab/Pass.h"
#include "shaderlab/TagNames.h"

namespace ShaderLab {

SubShader::~SubShader() {
  for (Pass* pass : m_Passes) pass->Release();
}

// Used properties, the render path mask and the shadow flags are not copied; they start at their
// defaults.
SubShader* SubShader::Clone() const {
  SubShader* copy = new SubShader;
  for (Pass* pass : m_Passes) {
    pass->Retain();
    copy->m_Passes.push_back(pass);
  }
  copy->m_PassCount = static_cast<int>(m_Passes.size());
  copy->m_Tags = m_Tags;
  copy->m_Channels = m_Channels;
  copy->m_LOD = m_LOD;
  return copy;
}

void SubShader::AddPass(Pass* pass) {
  m_Passes.push_back(pass);
  ++m_PassCount;
}

// Unlike AddPass this takes a reference of its own, so the caller keeps the one it has.
void SubShader::AddPassAtFront(Pass* pass) {
  pass->Retain();
  m_Passes.insert(m_Passes.begin(), pass);
  ++m_PassCount;
}

// The valid count of target is left alone; the returned number tells the caller how many entries
// came in. The target must be another subshader, as growing the list being walked would invalidate
// the loop.
int SubShader::AppendPassesNamed(const std::string& name, SubShader& target) const {
  int added = 0;
  for (Pass* pass : m_Passes)
    if (pass->GetName() == name) {
      pass->Retain();
      target.m_Passes.push_back(pass);
      ++added;
    }
  return added;
}

int SubShader::GetTag(int tag) const {
  auto it = m_Tags.find(tag);
  return it != m_Tags.end() ? it->second : -1;
}

void SubShader::ComputeChannels(ChannelBindings& shaderChannels, const PropertySheet* sheet) {
  // Starting from empty bindings keeps a repeated call from piling up old channels.
  m_Channels = ChannelBindings();
  for (Pass* pass : m_Passes) pass->ComputeChannels(m_Channels, sheet);
  shaderChannels.MergeFrom(m_Channels);
}

void SubShader::ComputeRenderPathMask() {
  m_RenderPathMask = 0;
  m_ForwardAddUsesShadows = false;
  bool sawAlways = false;
  for (Pass* pass : m_Passes) {
    switch (pass->GetLightMode()) {
      case kLightModeVertex:
        m_RenderPathMask |= kRenderPathVertexLit;
        break;
      case kLightModeVertexLM:
      case kLightModeVertexLMRGBM:
        m_RenderPathMask |= kRenderPathVertexLM;
        break;
      case kLightModeForwardBase:
        m_RenderPathMask |= kRenderPathForward;
        break;
      case kLightModePrePassBase:
      case kLightModePrePassFinal:
        m_RenderPathMask |= kRenderPathPrePass;
        break;
      case kLightModeForwardAdd:
        m_HasForwardAdd = true;
        if (pass->GetState().UsesShadows()) m_ForwardAddUsesShadows = true;
        break;
      case kLightModeAlways:
        sawAlways = true;
        break;
      default:
        break;
    }
  }
  // "Always" passes count only when no other pass set a bit: alone they give 1 | 4 = 5, next to a
  // forward base pass the mask stays 4.
  if (m_RenderPathMask == 0 && sawAlways)
    m_RenderPathMask = kRenderPathVertexLit | kRenderPathForward;
}

bool SubShader::PassHasTagValue(const Pass& pass, int tag, int value1, int value2) {
  const int value = pass.GetTagValue(tag);
  // An absent tag reads as -1, which must not match even if a wanted value is -1.
  return value != -1 && (value == value1 || value == value2);
}

bool SubShader::IsShadowPass(const Pass& pass) const {
  return PassHasTagValue(pass, GetTagID("LIGHTMODE"), GetTagID("SHADOWCASTER"),
                         GetTagID("SHADOWCOLLECTOR"));
}

bool SubShader::RemoveUnsupportedPasses(const PropertySheet* sheet) {
  bool removedForLackOfFixedFunction = false;
  const int lightModeTag = GetTagID("LIGHTMODE");
  const int rgbm = GetTagID("VertexLMRGBM");
  // The index moves on only when a pass stays; after an erase the next pass already sits at i.
  for (size_t i = 0; i < m_Passes.size();) {
    Pass* pass = m_Passes[i];
    if (pass->IsSupported(sheet)) {
      ++i;
      continue;
    }
    if (IsShadowPass(*pass)) {
      --m_PassCount;
      ++i;
      continue;
    }
    if (!DeviceHasFixedFunction()) {
      pass->Release();
      m_Passes.erase(m_Passes.begin() + static_cast<long>(i));
      --m_PassCount;
      removedForLackOfFixedFunction = true;
      continue;
    }
    // With fixed function available, this is the one kind of non-shadow pass that may be dropped;
    // another unsupported pass rejects the subshader.
    if (pass->GetTagValue(lightModeTag) == rgbm) {
      pass->Release();
      m_Passes.erase(m_Passes.begin() + static_cast<long>(i));
      --m_PassCount;
      continue;
    }
    return false;
  }
  if (!removedForLackOfFixedFunction) return true;
  if (m_Passes.empty()) return false;
  // Once a pass was dropped for lack of fixed function, a single remaining ordinary pass rejects
  // the subshader, even a supported one. A list of shadow passes alone is accepted and flagged.
  for (Pass* pass : m_Passes)
    if (!IsShadowPass(*pass)) return false;
  m_OnlyShadowPasses = true;
  return true;
}

}  // namespace ShaderLab
