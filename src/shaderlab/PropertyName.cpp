#include "shaderlab/PropertyName.h"

#include <atomic>
#include <cstdint>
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

// Scripts name the same few properties on every material call. Each thread keeps the short
// names it looked up last with their indices, so a repeat takes no lock and no walk of the
// table; a clean-up starts a new generation, after which a name may get another index.
std::atomic<unsigned> gNamesGeneration{1};

struct RecentName {
  unsigned generation;
  int index;
  char text[24];  // NUL-terminated
};

constexpr size_t kRecentNameSlots = 64;
thread_local RecentName tRecentNames[kRecentNameSlots];

size_t RecentNameSlot(const char* text, size_t length) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return hash % kRecentNameSlots;
}

}  // namespace

void PropertyName::Init(const char* text) {
  const size_t length = std::strlen(text);
  RecentName* recent = nullptr;
  unsigned generation = 0;
  if (length < sizeof recent->text) {
    generation = gNamesGeneration.load(std::memory_order_acquire);
    recent = &tRecentNames[RecentNameSlot(text, length)];
    if (recent->generation == generation && std::memcmp(recent->text, text, length + 1) == 0) {
      index = recent->index;
      return;
    }
  }
  InitLocked(text);
  if (recent != nullptr) {
    recent->generation = generation;
    recent->index = index;
    std::memcpy(recent->text, text, length + 1);
  }
}

void PropertyName::InitLocked(const char* text) {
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
  gNamesGeneration.fetch_add(1, std::memory_order_acq_rel);
  delete gNameTable;
  gNameTable = nullptr;
  DestroyBuiltinNameTables();
}

}  // namespace ShaderLab
