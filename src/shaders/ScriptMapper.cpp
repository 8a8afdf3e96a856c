/*
 * Keeps shaders by name and resolves a lookup in two steps: the exact name first, then one
 * translation through the old-name table. NameToObjectMap treats the shader-to-name map as the
 * primary data and rebuilds the name-to-shader index from it after an Add, a Remove or a read.
 * FindShaderLabShader sits on top for the shader language: it fetches the manager from its slot,
 * finds the shader and runs a parse that is still pending.
 */
#include "shaders/ScriptMapper.h"

#include "shaderlab/ShaderLabParser.h"
#include "shaders/Shader.h"

IMPLEMENT_OBJECT_CLASS(ScriptMapper, false)

namespace {

// Old name first, current name second. Names are compared exactly, so the leading spaces count.
const char* const kOldShaderNames[36][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
};

}  // namespace

void NameToObjectMap::Add(Shader* shader, const std::string& name) {
  // An insert does not replace an existing key, so a shader added twice keeps its first name.
  m_ObjectToName.insert(std::make_pair(PPtr<Shader>(shader), name));
  Rebuild();
}

bool NameToObjectMap::Remove(int instanceID) {
  const size_t before = m_ObjectToName.size();
  m_ObjectToName.erase(PPtr<Shader>(instanceID));
  Rebuild();
  return m_ObjectToName.size() != before;
}

void NameToObjectMap::Rebuild() {
  m_NameToObject.clear();
  // Shaders may share a name; the multimap keeps equal names in insertion order, which here is the
  // key order of m_ObjectToName.
  for (const auto& entry : m_ObjectToName)
    m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

Shader* NameToObjectMap::Find(const std::string& name) const {
  Shader* found = nullptr;
  auto range = m_NameToObject.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) {
    Shader* shader = it->second.Dereference();
    if (shader == nullptr) continue;
    // All three bits of 13 must be set, so flags of 12 do not count as fully hidden. A hidden
    // shader never displaces an earlier find, while a later visible one does.
    const bool fullyHidden = (shader->GetHideFlags() & 13) == 13;
    if (fullyHidden && found != nullptr) continue;
    found = shader;
  }
  return found;
}

void ScriptMapper::AddShader(Shader* shader) {
  if (shader != nullptr) m_Shaders.Add(shader, shader->GetName());
}

bool ScriptMapper::RemoveShader(Shader* shader) {
  return m_Shaders.Remove(shader != nullptr ? shader->GetInstanceID() : 0);
}

Shader* ScriptMapper::FindShader(const std::string& name) const {
  if (Shader* shader = m_Shaders.Find(name)) return shader;
  // The translated name goes straight to the map and not through the table again:
  // "Lightmapped/Glossy" is retried once, as "Legacy Shaders/Lightmapped/Specular".
  for (const auto& row : kOldShaderNames)
    if (name == row[0]) return m_Shaders.Find(row[1]);
  return nullptr;
}

ScriptMapper* GetScriptMapper() {
  Object* manager = GetManagerFromContext(kScriptMapperSlot);
  // The slot holds a plain Object, so its class is checked before the static_cast below relies on
  // it.
  if (manager == nullptr || !Object::IsDerivedFromClassID(*manager, ScriptMapper::kClassID))
    return nullptr;
  return static_cast<ScriptMapper*>(manager);
}

ShaderLab::IntShader* FindShaderLabShader(const std::string& name, int& outInstanceID) {
  outInstanceID = 0;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
  if (shader == nullptr) return nullptr;
  if (shader->NeedsParsing()) {
    // This lookup can run inside another shader's parse, and Shader::Parse reads its own name from
    // this global afterwards. Without the restore, the outer shader would take the name of the one
    // parsed here.
    const std::string saved = ShaderLab::GetCurrentShaderName();
    shader->ParseStoredText();
    ShaderLab::SetCurrentShaderName(saved);
  }
  // A shader that is itself in the middle of parsing gives its instance ID together with a null
  // result.
  outInstanceID = shader->GetInstanceID();
  return shader->GetShaderLabShader();
}
