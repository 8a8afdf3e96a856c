/*
 * Holds the compiled variants of one program and chooses among them by the global keyword state.
 * Variants are added first, then their channels are merged into the pass, and lookups follow; the
 * last choice is remembered for as long as the keywords stay the same.
 */
#include "shaderlab/ShaderLabProgram.h"

#include <bit>
#include <climits>

#include "gfx/GpuProgram.h"
#include "shaderlab/GpuProgramFactory.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/TexEnv.h"

namespace ShaderLab {

SubProgram::SubProgram(const std::string& source, ShaderErrors& errors) {
  // The table must exist before the GPU program is created, because the factory is handed this
  // object.
  SetParamTables(false);
  m_GpuProgram = CreateGpuProgramFromText(*this, source, errors);
}

SubProgram::~SubProgram() {
  delete m_GpuProgram;
  for (GpuProgramParamTable* table : m_ParamTables) delete table;
}

// Keeps either one table or four. With one, all four fog entries point to it, so m_ParamTables
// alone owns the tables and the destructor deletes through it. Shrinking deletes tables 1 to 3,
// which makes pointers to them invalid.
void SubProgram::SetParamTables(bool perFogMode) {
  const size_t count = perFogMode ? 4 : 1;
  while (m_ParamTables.size() > count) {
    delete m_ParamTables.back();
    m_ParamTables.pop_back();
  }
  while (m_ParamTables.size() < count) m_ParamTables.push_back(new GpuProgramParamTable);
  for (int i = 0; i < 4; ++i) m_ParamTableForFog[i] = m_ParamTables[perFogMode ? i : 0];
}

Program::Program(int capacity) : m_SubPrograms(capacity, nullptr), m_KeywordMasks(capacity, 0) {}

Program::~Program() {
  for (int i = 0; i < m_Count; ++i) delete m_SubPrograms[i];
}

// Takes ownership in every case: a variant that is refused is deleted at once, so the caller must
// not use the pointer afterwards. Null changes nothing, not even the flags.
void Program::AddSubProgram(SubProgram* subProgram, uint64_t keywordMask) {
  if (subProgram == nullptr) return;
  m_AnyOffered = true;
  GpuProgram* gpu = subProgram->GetGpuProgram();
  if (gpu != nullptr && gpu->IsSupported() && m_Count < static_cast<int>(m_SubPrograms.size())) {
    m_SubPrograms[m_Count] = subProgram;
    m_KeywordMasks[m_Count] = keywordMask;
    ++m_Count;
    return;
  }
  m_AnyFailed = true;
  delete subProgram;
}

SubProgram* Program::GetMatchingSubProgram() {
  const uint64_t keywords = g_ShaderKeywords;
  // The cache is keyed by the keywords alone, so variants should be added before the first lookup.
  // An empty result is not reused.
  if (m_CachedIndex >= 0 && keywords == m_CachedKeywords) return m_SubPrograms[m_CachedIndex];
  int best = INT_MIN;
  int index = -1;
  for (int i = 0; i < m_Count; ++i) {
    const uint64_t mask = m_KeywordMasks[i];
    // Each keyword that is on and in the mask adds 1, and each one the mask wants but is off costs
    // 16. With keywords 0b0011, mask 0b0011 scores 2, mask 0 scores 0 and mask 0b0111 scores 2 -
    // 16 = -14. The earliest variant wins a tie, and a negative score can still win, so null means
    // there are no variants.
    const int score = std::popcount(keywords & mask) - 16 * std::popcount(mask & ~keywords);
    if (score > best) {
      best = score;
      index = i;
    }
  }
  m_CachedKeywords = keywords;
  m_CachedIndex = index;
  return index >= 0 ? m_SubPrograms[index] : nullptr;
}

void Program::Finalize(ChannelBindings& passChannels) {
  // Computed once and kept. This stays right after the keyword table is rebuilt, because these
  // three are built-in with fixed bits 6, 7 and 8, giving 64 + 128 + 256 = 448.
  static const uint64_t shadowMask = [] {
    uint64_t mask = 0;
    for (const char* name : {"SHADOWS_DEPTH", "SHADOWS_CUBE", "SHADOWS_SCREEN"}) {
      const int bit = CreateShaderKeyword(name);
      if (bit < kMaxShaderKeywords) mask |= uint64_t(1) << bit;
    }
    return mask;
  }();
  m_UsesShadows = false;
  for (int i = 0; i < m_Count; ++i)
    if (m_KeywordMasks[i] & shadowMask) m_UsesShadows = true;
  for (int i = 0; i < m_Count; ++i) passChannels.MergeFrom(m_SubPrograms[i]->GetChannels());
}

void Program::BindTexGenChannels(ChannelBindings& passChannels, const PropertySheet* sheet) const {
  for (int v = 0; v < m_Count; ++v) {
    const GpuProgramParamTable& table = m_SubPrograms[v]->GetParams(0);
    const auto& textures = table.GetTextureParams();
    for (int i = 0; i < static_cast<int>(textures.size()); ++i) {
      // Both start at -1 for each texture, so nothing carries over from the one before.
      int dimension = -1, texGen = -1;
      GetTexEnvDimension(sheet, textures[i].name, dimension, texGen);
      BindTexGenChannel(passChannels, texGen, i);
    }
  }
}

}  // namespace ShaderLab
