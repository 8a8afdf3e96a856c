/*
 * Fills two process-wide tables, one of renamed fields and one of type names that may stand for
 * each other, both reached through a single instance made on first use.
 */
#include "serialize/TransferNameConversions.h"

TransferNameConversions& TransferNameConversions::Get() {
  // Never deleted, so the tables stay usable while other static objects are being destroyed.
  static TransferNameConversions* conversions = new TransferNameConversions();
  return *conversions;
}

void RegisterFieldRename(const char* className, const char* oldFieldName,
                         const char* newFieldName) {
  // The first rename of a field creates its set; repeating the same old name changes nothing.
  TransferNameConversions::Get().GetRenameMap()[std::make_pair(className, newFieldName)].insert(
      oldFieldName);
}

void RegisterAllowTypeNameConversion(const char* storedTypeName, const char* fieldTypeName) {
  // A multimap keeps repeated pairs, so a second call with the same names adds a second entry.
  TransferNameConversions::Get().GetAllowTypeNameConversions().emplace(storedTypeName,
                                                                       fieldTypeName);
}

void RegisterDefaultAllowTypeNameConversions() {
  // The registry is process-wide: a second persistent manager (tests) adds nothing again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Each row is the stored name, then the field's. A stored name may have several rows, as
  // PPtr<FileTexture> does for Texture2D and Texture.
  static const char* const kConversions[][2] = {
      {"PPtr<TransformComponent>", "PPtr<Transform>"},
      {"PPtr<FileTexture>", "PPtr<Texture2D>"},
      {"PPtr<FileTexture>", "PPtr<Texture>"},
      {"PPtr<Animation>", "PPtr<AnimationClip>"},
      {"PPtr<GOComponent>", "PPtr<Component>"},
      {"PPtr<Script>", "PPtr<TextAsset>"},
      {"UniqueIdentifier", "GUID"},
      {"Vector3f", "Vector2f"},
      {"Vector3f", "Vector4f"},
      {"vector_set", "set"},
      {"vector_map", "map"},
      {"map", "vector"},
      {"set", "vector"},
      {"list", "vector"},
      {"deque", "vector"},
      {"dynamic_array", "vector"},
      {"TypelessData", "dynamic_array"},
      {"tricky_vector", "vector"},
      {"PPtr<DataTemplate>", "PPtr<Prefab>"},
      {"PPtr<EditorExtension>", "PPtr<Object>"},
  };
  for (const auto& conversion : kConversions)
    RegisterAllowTypeNameConversion(conversion[0], conversion[1]);
}
