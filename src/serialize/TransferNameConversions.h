// Start-up registries of how stored field names and type names changed between file versions.
// They are kept as data only: the binary read pass matches fields by position and nothing in
// the player looks them up. Both hold the callers' string literals, not copies.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CompareConstCharStrings {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
struct CompareConstCharStringPairs {
  bool operator()(const std::pair<const char*, const char*>& a,
                  const std::pair<const char*, const char*>& b) const {
    const int first = std::strcmp(a.first, b.first);
    if (first != 0) return first < 0;
    return std::strcmp(a.second, b.second) < 0;
  }
};

class TransferNameConversions {
 public:
  // (class name, current field name) -> older names of that field.
  typedef std::map<std::pair<const char*, const char*>,
                   std::set<const char*, CompareConstCharStrings>, CompareConstCharStringPairs>
      RenameMap;
  // Stored type name -> type name of a field that may hold it; equal keys keep insertion order.
  typedef std::multimap<const char*, const char*, CompareConstCharStrings>
      AllowTypeNameConversionMap;

  static TransferNameConversions& Get();

  RenameMap& GetRenameMap() { return m_Renames; }
  AllowTypeNameConversionMap& GetAllowTypeNameConversions() { return m_TypeNameConversions; }

 private:
  RenameMap m_Renames;
  AllowTypeNameConversionMap m_TypeNameConversions;
};

void RegisterFieldRename(const char* className, const char* oldFieldName, const char* newFieldName);
void RegisterAllowTypeNameConversion(const char* storedTypeName, const char* fieldTypeName);
// The conversions the persistent manager registers when it is created (the mesh filter adds its
// own). Registers them once per process.
void RegisterDefaultAllowTypeNameConversions();
