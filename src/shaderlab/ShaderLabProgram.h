// The GPU program of one program slot of a pass: every compiled keyword variant (SubProgram)
// with the keyword mask it was compiled for, and the choice of the variant that best fits the
// keywords currently switched on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/ChannelBindings.h"
#include "shaderlab/GpuProgramParamTable.h"
#include "shaderlab/ThreadSharedObject.h"

class GpuProgram;
class ShaderErrors;

namespace ShaderLab {

class PropertySheet;

class SubProgram {
 public:
  // Creates the device program for the text (its kind comes from the text's prefix).
  SubProgram(const std::string& source, ShaderErrors& errors);
  ~SubProgram();
  SubProgram(const SubProgram&) = delete;
  SubProgram& operator=(const SubProgram&) = delete;

  // One table for every fog mode, or one per fog mode.
  void SetParamTables(bool perFogMode);
  GpuProgramParamTable& GetParams(int fogMode) { return *m_ParamTableForFog[fogMode]; }
  int GetParamTableCount() const { return static_cast<int>(m_ParamTables.size()); }
  ChannelBindings& GetChannels() { return m_Channels; }
  GpuProgram* GetGpuProgram() const { return m_GpuProgram; }

 private:
  std::vector<GpuProgramParamTable*> m_ParamTables;
  GpuProgramParamTable* m_ParamTableForFog[4] = {};
  ChannelBindings m_Channels;
  GpuProgram* m_GpuProgram = nullptr;
};

class Program : public ThreadSharedObject {
 public:
  explicit Program(int capacity);

  // Null does nothing; a variant whose device program is missing or unsupported is destroyed
  // and makes the whole program unsupported.
  void AddSubProgram(SubProgram* subProgram, uint64_t keywordMask);
  bool IsSupported() const { return m_AnyOffered && !m_AnyFailed; }
  // The variant for the global keyword state (cached while it does not change), or null.
  SubProgram* GetMatchingSubProgram();
  void Finalize(ChannelBindings& passChannels);
  bool UsesShadows() const { return m_UsesShadows; }
  void BindTexGenChannels(ChannelBindings& passChannels, const PropertySheet* sheet) const;

  int GetSubProgramCount() const { return m_Count; }
  SubProgram* GetSubProgram(int i) const { return m_SubPrograms[i]; }

 protected:
  ~Program() override;

 private:
  std::vector<SubProgram*> m_SubPrograms;
  std::vector<uint64_t> m_KeywordMasks;
  int m_Count = 0;
  uint64_t m_CachedKeywords = 0;
  int m_CachedIndex = -1;
  bool m_AnyOffered = false;
  bool m_AnyFailed = false;
  bool m_UsesShadows = false;
};

}  // namespace ShaderLab
