/*
 * Turns stored shader text into a runtime shader and keeps the pointers derived from it in step.
 * ParseStoredText drives the work: Parse replaces m_ParsedShader, then FindShadowPasses caches
 * passes that belong to the new result. One error shader is shared by the instances whose text
 * fails, and comparing against gErrorShader is how the code tells a shared result from an owned
 * one that it must delete. Parsing can be put off through m_NeedsParsing, in which case
 * m_ParsedShader is null until an awake or a lookup by name runs it.
 */
#include "shaders/Shader.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/Logging.h"
#include "shaderlab/DeviceQueries.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderConversion.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/ShaderLab.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TagNames.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(Shader, false)

using namespace ShaderLab;

namespace {

const char kErrorShaderText[] =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off "
    "SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";

// Shared by many Shader instances, so code that deletes an m_ParsedShader must first check that it
// is not this one.
IntShader* gErrorShader = nullptr;
Shader* gDefaultShader = nullptr;

void CreateErrorShader() {
  if (gErrorShader != nullptr) return;
  StartShaderLab();
  ShaderErrors errors;
  std::unique_ptr<ParserShader> tree;
  // The array's size includes the terminating null character, which is not part of the text, hence
  // the minus one.
  gErrorShader =
      ParseShader(kErrorShaderText, sizeof(kErrorShaderText) - 1, tree, errors, DeviceRenderer());
  if (errors.HasErrors() || gErrorShader == nullptr)
    LogError("Default Shader has errors! Something is wrong.");
}

}  // namespace

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {
  CreateErrorShader();
  m_ParsedShader = gErrorShader;
  // With deferred registration the search is left to ParseStoredText, which ends with it.
  if (mode != kCreateObjectDeferredRegistration) FindShadowPasses();
}

Shader::~Shader() {
  if (m_ParsedShader != gErrorShader) delete m_ParsedShader;
  m_ParsedShader = nullptr;
  // Only non-persistent shaders take themselves out of the name map here.
  if (!IsPersistent())
    if (ScriptMapper* mapper = GetScriptMapper()) mapper->RemoveShader(this);
  m_Materials.clear();
  // Lets GetDefault create a new default shader instead of returning a destroyed one.
  if (gDefaultShader == this) gDefaultShader = nullptr;
}

IntShader* Shader::GetErrorShader() {
  CreateErrorShader();
  return gErrorShader;
}

bool Shader::GetRemapReferences(std::vector<PPtr<Object>>* used, PPtr<Shader>* fallback) const {
  if (m_ParsedShader == nullptr) return false;
  // The dependencies are appended before the fallback is examined, so they are valid output even
  // when the result is false.
  for (int id : m_ParsedShader->GetDependencyShaders()) used->push_back(PPtr<Object>(id));
  const std::string& name = m_ParsedShader->GetFallbackName();
  if (name.empty()) return false;
  ScriptMapper* mapper = GetScriptMapper();
  *fallback = PPtr<Shader>(mapper != nullptr ? mapper->FindShader(name) : nullptr);
  // True means that a fallback is named, not that it was found; the reference is null when the
  // lookup fails.
  return true;
}

// Only the error shader counts as unsupported. A shader still waiting to be parsed holds null and
// reports true.
bool Shader::IsSupported() const { return m_ParsedShader != gErrorShader; }

bool Shader::SetScriptText(const std::string& text, bool keepBytes) {
  TextAsset::SetScriptText(text, keepBytes);
  // Both pointers lead into the parsed shader that the coming parse deletes.
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  ParseStoredText();
  return m_ParsedShader != gErrorShader;
}

void Shader::AwakeFromLoad(int mode) {
  TextAsset::AwakeFromLoad(mode);
  // Text that SetScriptText already parsed is not parsed a second time.
  if (m_ParsedShader != nullptr && !m_NeedsParsing && m_HasParsedText &&
      m_ParsedTextHash == std::hash<std::string>()(m_Script))
    return;
  ParseStoredText();
}

void Shader::PrepareLoadedData() {
  // Only a shader still on the error shader is set to wait; one with its own result keeps it.
  if (m_ParsedShader != gErrorShader) return;
  m_ParsedShader = nullptr;
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  m_NeedsParsing = true;
}

void Shader::ParseStoredText() {
  Parse(m_Script.data(), m_Script.size());
  // AwakeFromLoad compares this hash with that of the current text to decide whether a parse can
  // be skipped.
  m_ParsedTextHash = std::hash<std::string>()(m_Script);
  m_HasParsedText = true;
  // Has to follow Parse, which clears both shadow passes and may install a different runtime
  // shader.
  FindShadowPasses();
}

void Shader::Parse(const char* text, size_t length) {
  // Cleared before parsing starts, so that a nested lookup of this shader does not begin a second
  // parse of it and recurse without end.
  m_NeedsParsing = false;
  // Null before parsing: a lookup that reaches this shader during the parse (a fallback cycle,
  // a UsePass of itself) finds nothing instead of the result being replaced.
  IntShader* previous = m_ParsedShader;
  m_ParsedShader = nullptr;
  if (previous != gErrorShader) delete previous;

  ShaderErrors errors;
  std::unique_ptr<ParserShader> tree;
  IntShader* result = ParseShader(text, length, tree, errors, DeviceRenderer());
  tree.reset();
  m_ParsedShader = result;
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  // Read before the result is checked, so the messages below can name a shader that failed.
  m_ShaderName = GetCurrentShaderName();
  if (result == nullptr) {
    PrintConsole("Unsupported: %s\n", m_ShaderName.c_str());
    m_ParsedShader = gErrorShader;
    return;
  }
  // On a device without fixed function, a first subshader with nothing but shadow passes gets the
  // error shader's first pass in front of them, giving it something to draw in normal rendering.
  if (!DeviceHasFixedFunction() && result->GetSubShaderCount() > 0 &&
      result->GetSubShader(0).HasOnlyShadowPasses() && gErrorShader != nullptr &&
      gErrorShader->GetSubShaderCount() > 0) {
    PrintConsole("Unsupported: %s\n", m_ShaderName.c_str());
    result->GetSubShader(0).AddPassAtFront(gErrorShader->GetSubShader(0).GetPass(0));
  }
  if (result->GetSubShaderCount() == 0) {
    std::string message = FormatString("No valid subshaders in '%s'.shader", m_ShaderName.c_str());
    if (message.size() > 255) message.resize(255);
    LogError(message, GetInstanceID());
    // Without a subshader the result cannot be used, so it is freed and the shared error shader
    // takes its place.
    delete result;
    m_ParsedShader = gErrorShader;
  }
}

void Shader::FindShadowPasses() {
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  if (m_ParsedShader == nullptr) return;
  m_ParsedShader->SelectActiveSubShaders();
  const int lightModeTag = GetTagID("LIGHTMODE");
  // The first match in subshader and pass order wins for each of the two kinds, and they may come
  // from different subshaders.
  for (SubShader* sub : m_ParsedShader->GetSubShaders()) {
    for (int p = 0; p < sub->GetTotalPassCount(); ++p) {
      Pass* pass = sub->GetPass(p);
      const int value = pass->GetTagValue(lightModeTag);
      // A value of -1 means that the pass has no light mode tag.
      if (value == -1) continue;
      const std::string name = GetTagName(value);
      if (m_ShadowCasterPass == nullptr &&
          StrICmp(name, GetLightModeName(kLightModeShadowCaster)) == 0)
        m_ShadowCasterPass = pass;
      if (m_ShadowCollectorPass == nullptr &&
          StrICmp(name, GetLightModeName(kLightModeShadowCollector)) == 0)
        m_ShadowCollectorPass = pass;
    }
  }
}

int Shader::GetPassCount(int subShader) const {
  // A missing runtime shader or an index past the last subshader gives 0 passes, so a loop over
  // the count simply does not run.
  if (m_ParsedShader == nullptr || subShader >= m_ParsedShader->GetSubShaderCount()) return 0;
  return m_ParsedShader->GetSubShader(subShader).GetValidPassCount();
}

const ChannelBindings* Shader::ApplyPass(int subShader, int pass, const PropertySheet* sheet) {
  // Nothing is checked here: the caller needs a parsed shader and indices that are in range.
  return m_ParsedShader->GetSubShader(subShader).GetPass(pass)->ApplyPass(sheet);
}

unsigned Shader::GetPassRequirements(int subShader, int pass) const {
  return m_ParsedShader->GetSubShader(subShader).GetPass(pass)->GetRequirements();
}

PropertySheet* Shader::MakeProperties() const {
  // Callers get a sheet in either case, an empty one when there is no runtime shader.
  return m_ParsedShader != nullptr ? m_ParsedShader->CreatePropertiesCopy() : new PropertySheet;
}

void Shader::AddMaterialUser(ListNode<Korva::Material>& node) { m_Materials.push_back(node); }

int Shader::GetMaximumLOD() const {
  return m_ParsedShader != nullptr ? m_ParsedShader->GetMaximumLOD() : -1;
}

void Shader::SetMaximumLOD(int lod) {
  if (m_ParsedShader == nullptr || m_ParsedShader->GetMaximumLOD() == lod) return;
  m_ParsedShader->SetMaximumLOD(lod);
  for (auto& node : m_Materials) {
    Korva::Material& material = *node;
    // A raw queue with its top bit set is left alone. Otherwise it becomes the shader's queue with
    // that bit added, so queue 2000 is stored as 0x800007D0.
    if ((material.GetRawRenderQueue() & 0x80000000u) == 0)
      material.SetRawRenderQueue(static_cast<unsigned>(m_ParsedShader->GetQueue()) | 0x80000000u);
  }
}

int Shader::GetSubShaderWithTagValue(int tag, int value) const {
  if (m_ParsedShader == nullptr) return -1;
  for (int i = 0; i < m_ParsedShader->GetSubShaderCount(); ++i)
    if (m_ParsedShader->GetSubShader(i).GetTag(tag) == value) return i;
  return -1;
}

Shader* Shader::GetDefault() {
  if (gDefaultShader == nullptr) {
    gDefaultShader = NewObject<Shader>();
    gDefaultShader->Reset();
    gDefaultShader->m_ParsedShader = GetErrorShader();
    gDefaultShader->FindShadowPasses();
    // These are the same three bits that NameToObjectMap::Find tests for a fully hidden shader.
    gDefaultShader->SetHideFlags(13);
  }
  return gDefaultShader;
}

void Shader::ReloadAllShaders() {
  std::vector<Object*> shaders;
  Object::FindObjectsOfType(kClassID, &shaders, true);
  // The old results are all dropped before the first new parse, because parsing one shader can
  // look up others, which would otherwise hand out a runtime shader built before the reload.
  for (Object* object : shaders) {
    Shader& shader = static_cast<Shader&>(*object);
    for (auto& node : shader.m_Materials) (*node).ClearStateCache();
    if (shader.m_ParsedShader != gErrorShader) {
      delete shader.m_ParsedShader;
      shader.m_ParsedShader = nullptr;
      shader.m_ShadowCasterPass = shader.m_ShadowCollectorPass = nullptr;
      shader.m_NeedsParsing = true;
    }
  }
  for (Object* object : shaders) {
    // The default shader has no text of its own and stays on the error shader.
    if (object == gDefaultShader) continue;
    static_cast<Shader&>(*object).ParseStoredText();
  }
}

// Shaders that use the error shader must be gone by now: their destructors recognise it by
// comparing with gErrorShader, and would delete it again once that is null.
void Shader::CleanupErrorShader() {
  delete gErrorShader;
  gErrorShader = nullptr;
  ShutdownShaderLab();
}

void EnableShaderKeyword(const std::string& keyword) {
  ShaderLab::EnableShaderKeyword(CreateShaderKeyword(keyword));
}
void DisableShaderKeyword(const std::string& keyword) {
  ShaderLab::DisableShaderKeyword(CreateShaderKeyword(keyword));
}
