// The built-in resources: a fixed table of the engine's own assets (default shaders, the default
// font, primitive meshes, the default GUI skin and its textures, a few scripts) that live in the
// built-in resources file and are loaded from it on first use, asked for by name and class.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/Object.h"

// One row: the asset's name, class, local id in the built-in resources file and instance id.
struct BuiltinResource {
  const char* name;
  SInt32 classID;
  SInt32 fileID;
  SInt32 instanceID;
};

class BuiltinResourceManager {
 public:
  // The rows, by name then class id (filled by InitializeResources).
  const std::vector<BuiltinResource>& GetResources() const { return m_Resources; }
  const std::string& GetResourcePath() const { return m_ResourcePath; }
  bool IsEnabled() const { return m_Enabled; }

  // Fills the table once the class registry runs; the instance ids come from the asset
  // storage's identities of the built-in resources file.
  void InitializeResources();
  // The asset of the class with the name, loaded from the file on first use; null for an
  // unknown pair (no message) or an asset that cannot be loaded as that class (logged).
  Object* GetResource(int classID, const std::string& name);
  template <class T>
  T* GetResource(const std::string& name) {
    return static_cast<T*>(GetResource(T::GetClassIDStatic(), name));
  }

  // Back to the empty, disabled start-up state (tests, engine shutdown).
  void Reset();

 private:
  void RegisterResource(SInt32 fileID, const char* name, const char* className);

  std::vector<BuiltinResource> m_Resources;
  std::string m_ResourcePath;
  bool m_Enabled = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// A row of the built-in resources file for the tools that write it: local id and name.
struct BuiltinResourceRow {
  SInt32 fileID;
  const char* name;
};
// The rows of one class by its name ("Mesh", "Material", "Shader", ...), in table order.
std::vector<BuiltinResourceRow> GetBuiltinResourceRows(const std::string& className);

// The path of the built-in resources file.
constexpr const char* kBuiltinResourcesFilePath = "Library/korva default resources";
