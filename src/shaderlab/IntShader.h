// The runtime form of a parsed shader: its subshaders (own ones, then the fallback's), the
// subshader chosen per render path, the render queue and ignore-projector flag from its tags,
// its default property sheet, its fallback and its dependencies.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ShaderLab {

class PropertySheet;
class SubShader;

class IntShader {
 public:
  IntShader();
  ~IntShader();
  IntShader(const IntShader&) = delete;
  IntShader& operator=(const IntShader&) = delete;

  // The shader name of the first dependency called name, or null.
  const std::string* GetDependency(const std::string& name) const;
  // A new sheet copied from the defaults (reference count 1, the caller's).
  PropertySheet* CreatePropertiesCopy() const;
  // The value's tag ID, or -1.
  int GetTag(int tagID, bool firstSubShaderOnly) const;

  void ResolveFallback();
  void ResolveDependencies();
  void SelectActiveSubShaders();
  void SetMaximumLOD(int lod);
  int GetMaximumLOD() const { return m_MaximumLOD; }

  // "Transparent+1" 3001, "Geometry-100" 1900, "overlay" 4000; false for unknown names.
  static bool ParseQueue(const std::string& text, int& outQueue);

  std::vector<SubShader*>& GetSubShaders() { return m_SubShaders; }
  const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
  SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
  int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
  int GetChosenSubShader(int path) const { return m_ChosenSubShader[path]; }
  int GetQueue() const { return m_Queue; }
  bool GetIgnoreProjector() const { return m_IgnoreProjector; }
  PropertySheet* GetProperties() const { return m_Properties; }
  // Takes over the caller's reference.
  void SetProperties(PropertySheet* sheet);
  const std::string& GetFallbackName() const { return m_FallbackName; }
  void SetFallbackName(const std::string& name) { m_FallbackName = name; }
  std::vector<std::pair<std::string, std::string>>& GetDependencies() { return m_Dependencies; }
  std::vector<int>& GetDependencyShaders() { return m_DependencyShaders; }
  const std::vector<int>& GetDependencyShaders() const { return m_DependencyShaders; }

 private:
  std::vector<SubShader*> m_SubShaders;
  int m_ChosenSubShader[4] = {-1, -1, -1, -1};
  int m_Queue = 2000;
  int m_MaximumLOD = -1;
  bool m_IgnoreProjector = false;
  PropertySheet* m_Properties = nullptr;
  std::string m_FallbackName;
  std::vector<std::pair<std::string, std::string>> m_Dependencies;
  std::vector<int> m_DependencyShaders;
};

// Finds the parsed shader of a name (parsing it first when it still waits to be parsed) and its
// instance ID (0 and null when none). The shader name map installs the lookup; without one
// nothing is found.
using ShaderLabShaderLookup = IntShader* (*)(const std::string& name, int& outInstanceID);
void SetShaderLabShaderLookup(ShaderLabShaderLookup lookup);
IntShader* FindShaderLabShader(const std::string& name, int& outInstanceID);

}  // namespace ShaderLab
