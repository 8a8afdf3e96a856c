/*
 * Turns a parsed shader into one that can be drawn: it appends the fallback's subshaders, looks up
 * dependencies, removes what the device cannot run and chooses a subshader for each of four render
 * paths. ResolveFallback has to come before ResolveDependencies, which filters the whole list,
 * clones included. SelectActiveSubShaders comes last because it stores positions in that list. The
 * shader owns its subshaders and one reference to its property sheet.
 */
#include "shaderlab/IntShader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "core/Logging.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderLab.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TagNames.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

namespace {
ShaderLabShaderLookup gLookup = nullptr;
}

void SetShaderLabShaderLookup(ShaderLabShaderLookup lookup) { gLookup = lookup; }

IntShader* FindShaderLabShader(const std::string& name, int& outInstanceID) {
  outInstanceID = 0;
  if (gLookup == nullptr) return nullptr;
  // A lookup may parse another shader; the name of the one being processed stays.
  const std::string saved = GetCurrentShaderName();
  IntShader* found = gLookup(name, outInstanceID);
  SetCurrentShaderName(saved);
  // Reset as well, so that callers testing the ID alone see a failed lookup as a failure.
  if (found == nullptr) outInstanceID = 0;
  return found;
}

IntShader::IntShader() = default;

IntShader::~IntShader() {
  if (m_Properties != nullptr) m_Properties->Release();
  for (SubShader* sub : m_SubShaders) delete sub;
}

// Setting the sheet already held works if the caller brings a reference of its own: one is dropped
// and the other kept.
void IntShader::SetProperties(PropertySheet* sheet) {
  if (m_Properties != nullptr) m_Properties->Release();
  m_Properties = sheet;
}

const std::string* IntShader::GetDependency(const std::string& name) const {
  for (const auto& dependency : m_Dependencies)
    if (dependency.first == name) return &dependency.second;
  return nullptr;
}

PropertySheet* IntShader::CreatePropertiesCopy() const {
  return m_Properties != nullptr ? new PropertySheet(*m_Properties) : new PropertySheet;
}

int IntShader::GetTag(int tagID, bool firstSubShaderOnly) const {
  for (const SubShader* sub : m_SubShaders) {
    const int value = sub->GetTag(tagID);
    if (value != -1) return value;
    if (firstSubShaderOnly) break;
  }
  return -1;
}

// The fallback's subshaders are cloned, so each shader can delete its own list, and they go to the
// end, so the shader's own subshaders are met first during selection. The fallback's list is
// copied as it stands at this moment.
void IntShader::ResolveFallback() {
  if (m_FallbackName.empty()) return;
  int instanceID = 0;
  IntShader* fallback = FindShaderLabShader(m_FallbackName, instanceID);
  if (fallback == nullptr) {
    PrintConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                 m_FallbackName.c_str());
    return;
  }
  // A fallback naming this very shader (through the map) would copy a list that grows.
  if (fallback != this)
    for (const SubShader* sub : fallback->m_SubShaders) m_SubShaders.push_back(sub->Clone());
  if (instanceID != 0) m_DependencyShaders.push_back(instanceID);
}

void IntShader::ResolveDependencies() {
  for (const auto& dependency : m_Dependencies) {
    int instanceID = 0;
    FindShaderLabShader(dependency.second, instanceID);
    if (instanceID != 0)
      m_DependencyShaders.push_back(instanceID);
    else
      PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n",
                   GetCurrentShaderName().c_str(), dependency.first.c_str(),
                   dependency.second.c_str());
  }
  // Runs backwards so that erasing an element leaves the positions still to be visited unchanged.
  for (int i = static_cast<int>(m_SubShaders.size()) - 1; i >= 0; --i) {
    if (!m_SubShaders[i]->RemoveUnsupportedPasses(m_Properties)) {
      delete m_SubShaders[i];
      m_SubShaders.erase(m_SubShaders.begin() + i);
    }
  }
  for (SubShader* sub : m_SubShaders) {
    // A fresh object for each subshader keeps the bindings of one from being merged into the next;
    // the merged result itself is dropped.
    ChannelBindings scratch;
    sub->ComputeChannels(scratch, m_Properties);
  }
}

void IntShader::SelectActiveSubShaders() {
  for (SubShader* sub : m_SubShaders) sub->ComputeRenderPathMask();
  // A limit of -1 means the shader has none of its own and follows the global one.
  const int maxLOD = m_MaximumLOD == -1 ? g_GlobalMaximumLOD : m_MaximumLOD;
  // Takes the first subshader in list order that is within the limit and has the path's bit in its
  // mask. With LODs 400 and 200 and a limit of 300, the first is passed over and the second is
  // taken.
  for (int p = 0; p < 4; ++p) {
    m_ChosenSubShader[p] = -1;
    for (int i = 0; i < static_cast<int>(m_SubShaders.size()); ++i)
      if (m_SubShaders[i]->GetLOD() <= maxLOD &&
          (m_SubShaders[i]->GetRenderPathMask() & (1 << p))) {
        m_ChosenSubShader[p] = i;
        break;
      }
  }
  // Drops a choice when a lower-numbered path has chosen an earlier subshader: {1, -1, 0, 2}
  // becomes {1, -1, 0, -1}, since path 0 has subshader 1, which comes before 2. Path 1 is not
  // tested and keeps its choice.
  for (int p : {0, 2, 3}) {
    if (m_ChosenSubShader[p] == -1) continue;
    for (int q = 0; q < p; ++q)
      if (m_ChosenSubShader[q] != -1 && m_ChosenSubShader[q] < m_ChosenSubShader[p]) {
        m_ChosenSubShader[p] = -1;
        break;
      }
  }
  // Back to the defaults first, because this runs again whenever the LOD limit changes.
  m_Queue = 2000;
  m_IgnoreProjector = false;
  if (m_SubShaders.empty()) return;
  // The tags come from the first subshader in the list, whichever ones were chosen above.
  const SubShader& first = *m_SubShaders[0];
  const int queueValue = first.GetTag(GetTagID("QUEUE"));
  if (queueValue != -1) {
    const std::string text = GetTagName(queueValue);
    int queue = 0;
    if (ParseQueue(text, queue))
      m_Queue = queue;
    else
      LogError("Undefined Queue: '" + text + "'");
  }
  const int ignore = first.GetTag(GetTagID("IGNOREPROJECTOR"));
  m_IgnoreProjector = ignore != -1 && ignore == GetTagID("true");
}

void IntShader::SetMaximumLOD(int lod) {
  if (lod == m_MaximumLOD) return;
  m_MaximumLOD = lod;
  SelectActiveSubShaders();
}

// Matches the name in any letter case, then reads a signed offset from what follows:
// "AlphaTest-50" leaves "-50" and gives 2450 - 50 = 2400. Text after the digits is ignored, so
// "Overlay+5x" gives 4005, while a name followed by something other than a number gives false and
// leaves outQueue alone.
bool IntShader::ParseQueue(const std::string& text, int& outQueue) {
  static const struct {
    const char* name;
    int queue;
  } kQueues[] = {{"BACKGROUND", 1000},
                 {"GEOMETRY", 2000},
                 {"ALPHATEST", 2450},
                 {"TRANSPARENT", 3000},
                 {"OVERLAY", 4000}};
  const std::string upper = ToUpper(text);
  for (const auto& q : kQueues) {
    if (!BeginsWith(upper, q.name)) continue;
    const size_t length = std::strlen(q.name);
    if (upper.size() == length) {
      outQueue = q.queue;
      return true;
    }
    const char* rest = upper.c_str() + length;
    char* end = nullptr;
    long offset = std::strtol(rest, &end, 10);
    if (end != rest) {
      // Queue numbers are asset data: keep the sum inside an int.
      offset = std::max<long>(std::min<long>(offset, INT_MAX - q.queue), INT_MIN + q.queue);
      outQueue = q.queue + static_cast<int>(offset);
      return true;
    }
  }
  return false;
}

}  // namespace ShaderLab
