/*
 * Interns tag texts as small integers. The map finds the ID for a text, and a vector indexed by ID
 * points back at the map's keys; both change together under the registry mutex.
 */
#include "shaderlab/TagNames.h"

#include <atomic>
#include <map>
#include <vector>

#include "shaderlab/ShaderLabLocks.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

namespace {

// The map treats texts as equal when neither sorts first, so "LightMode" and "LIGHTMODE" share an
// entry.
struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) < 0; }
};

std::map<std::string, int, CaseInsensitiveLess>& Table() {
  static std::map<std::string, int, CaseInsensitiveLess> table;
  return table;
}

std::vector<const std::string*>& ByID() {
  static std::vector<const std::string*> byID;
  return byID;
}

// Atomic, so it can be read without the mutex.
std::atomic<int> gGeneration{0};

}  // namespace

int GetTagID(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  auto& table = Table();
  auto it = table.find(text);
  if (it != table.end()) return it->second;
  const int id = static_cast<int>(table.size());
  auto inserted = table.emplace(text, id).first;
  // Map nodes do not move on insertion, so the key's address holds until the table is cleared.
  ByID().push_back(&inserted->first);
  return id;
}

std::string GetTagName(int id) {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  const auto& byID = ByID();
  if (id < 0 || id >= static_cast<int>(byID.size())) return "<unknown tag>";
  return *byID[id];
}

void ClearTagNames() {
  std::lock_guard<std::recursive_mutex> lock(GetRegistryMutex());
  ByID().clear();
  Table().clear();
  gGeneration.fetch_add(1, std::memory_order_relaxed);
}

int GetTagNamesGeneration() { return gGeneration.load(std::memory_order_relaxed); }

}  // namespace ShaderLab
