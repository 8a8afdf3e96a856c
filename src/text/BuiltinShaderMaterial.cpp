/*
 * Finds a shader by name in the built-in resources or parses it from the given text, and makes
 * materials on it. Parsed shaders are kept in one map, which DestroyParsedBuiltinShaders empties.
 */
#include "text/BuiltinShaderMaterial.h"

#include <map>
#include <string>

#include "resources/BuiltinResourceManager.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

namespace {

constexpr int kHiddenRunTimeObject = 13;

std::map<std::string, PPtr<Shader>>& ParsedShaders() {
  static std::map<std::string, PPtr<Shader>> shaders;
  return shaders;
}

}  // namespace

Shader* GetBuiltinShaderOrParse(const char* name, const char* text) {
  if (Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(name)) return shader;
  // The name alone is the key: a second call with other text gets the first shader. If that shader
  // was destroyed, Dereference gives null and the text is parsed again into the same entry.
  PPtr<Shader>& parsed = ParsedShaders()[name];
  if (Shader* shader = parsed.Dereference()) return shader;
  Shader* shader = NewObject<Shader>();
  shader->Reset();
  shader->SetHideFlags(kHiddenRunTimeObject);
  shader->SetScriptText(text);
  shader->AwakeFromLoad(kAwakeCreatedAtRuntime);
  parsed = PPtr<Shader>(shader);
  return shader;
}

Korva::Material* CreateBuiltinShaderMaterial(const char* name, const char* text) {
  Shader* shader = GetBuiltinShaderOrParse(name, text);
  return shader != nullptr ? Korva::Material::CreateMaterial(*shader, kHiddenRunTimeObject)
                           : nullptr;
}

void DestroyParsedBuiltinShaders() {
  for (auto& [name, shader] : ParsedShaders())
    if (Shader* s = shader.Dereference()) DestroyObjectNow(s);
  ParsedShaders().clear();
}
