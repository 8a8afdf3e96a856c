#include "shaderlab/PropertyName.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "shaderlab/BuiltinParams.h"
#include "shaderlab/ShaderLabLocks.h"

namespace ShaderLab {

namespace {

struct NameTable {
  std::map<std::string, int> byText;
};

NameTable* gNameTable = nullptr;
int gNextRuntimeIndex = 0;

}  // namespace

void PropertyName::Init(const char* text) {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  if (gNameTable == nullptr) {
    CreateBuiltinNameTables();
    gNameTable = new NameTable;
  }
  auto found = gNameTable->byText.find(text);
  if (found != gNameTable->byText.end()) {
    index = found->second;
    return;
  }
  int newIndex;
  int builtin;
  if ((builtin = LookupBuiltinVector(text)) >= 0)
    newIndex = static_cast<int>(kBuiltinVectorFlag | static_cast<unsigned>(builtin));
  else if ((builtin = LookupBuiltinMatrix(text)) >= 0)
    newIndex = static_cast<int>(kBuiltinMatrixFlag | static_cast<unsigned>(builtin));
  else if ((builtin = LookupBuiltinTexEnv(text)) >= 0)
    newIndex = static_cast<int>(kBuiltinTexEnvFlag | static_cast<unsigned>(builtin));
  else
    newIndex = gNextRuntimeIndex++;
  gNameTable->byText.emplace(text, newIndex);
  index = newIndex;
}

const char* PropertyName::GetName() const {
  if (index == -1) return "<noninit>";
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  if (IsBuiltinVectorName(index)) return BuiltinVectorName(GetBuiltinIndex(index));
  if (IsBuiltinMatrixName(index)) return BuiltinMatrixName(GetBuiltinIndex(index));
  if (IsBuiltinTexEnvName(index)) return BuiltinTexEnvName(GetBuiltinIndex(index));
  if (gNameTable != nullptr) {
    // Map nodes never move, so the text stays valid while the table lives.
    for (const auto& entry : gNameTable->byText)
      if (entry.second == index) return entry.first.c_str();
  }
  return "<noninit>";
}

void CleanupPropertyNames() {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  delete gNameTable;
  gNameTable = nullptr;
  DestroyBuiltinNameTables();
}

}  // namespace ShaderLab
