// ScriptMapper (class 94, manager slot 4): the global map from shader assets to their names,
// through which materials, UsePass, Fallback and the render loops find shaders by name. Names of
// an earlier engine version are translated through a fixed table of old and current names.
#pragma once

#include <map>
#include <string>

#include "baseclasses/GameManager.h"
#include "baseclasses/PPtr.h"

class Shader;
namespace ShaderLab {
class IntShader;
}

class NameToObjectMap {
 public:
  typedef std::map<PPtr<Shader>, std::string> ObjectToName;
  typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

  void Add(Shader* shader, const std::string& name);
  // Removes every entry of the instance ID; whether something was removed.
  bool Remove(int instanceID);
  // The last visible shader of the name (a fully hidden one only when nothing else matches).
  Shader* Find(const std::string& name) const;
  const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

  static const char* GetTypeString() { return "NameToObjectMap"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(m_ObjectToName);
    if (transfer.IsReading()) Rebuild();
  }

 private:
  void Rebuild();

  ObjectToName m_ObjectToName;
  NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94)
 public:
  ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

  void AddShader(Shader* shader);
  bool RemoveShader(Shader* shader);
  // By exact name, then once through the old-name table.
  Shader* FindShader(const std::string& name) const;
  const NameToObjectMap& GetShaders() const { return m_Shaders; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    TRANSFER(m_Shaders);
  }

 private:
  NameToObjectMap m_Shaders;
};

ScriptMapper* GetScriptMapper();
// The parsed shader of the named shader, parsing it first when it waits to be parsed; instance
// ID 0 and null when none is found. Installed as the shader language's shader lookup.
ShaderLab::IntShader* FindShaderLabShader(const std::string& name, int& outInstanceID);
