// Tags and layers: the process-wide tables that name tag ids and the 32 layers (built-in ones
// and the project's own), and TagManager (class 78, manager slot 2), the global manager that
// stores the project's tags and layer names. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "baseclasses/GameManager.h"

enum {
  kUntaggedTag = 0,
  kRespawnTag = 1,
  kFinishTag = 2,
  kEditorOnlyTag = 3,
  kMainCameraTag = 5,
  kPlayerTag = 6,
  kGameControllerTag = 7,
  kFirstUserTag = 20000,  // the project's tags: 20000 + position in the stored list
  kLastUserTag = 30000,
  kLayerCount = 32,
  kFirstUserLayer = 8,
};

std::string TagToString(UInt32 tag);     // "" for an id without a name
int StringToTag(std::string_view name);  // -1 when unknown
// The name of a tag id as the table holds it, or null for an id without a name; valid until the
// tables change.
const std::string* FindTagName(UInt32 tag);
// The name of layer 0..31 (possibly ""); any other value reports "Layer index out of bounds"
// and answers "".
std::string LayerToString(UInt32 layer);
int StringToLayer(const std::string& name);  // -1 when unknown
// A duplicate name or id is logged and the first registration wins. A layer outside 0..31
// registers nothing.
void RegisterTag(UInt32 tag, const std::string& name);
void RegisterLayer(UInt32 layer, const std::string& name);
inline int GetDefaultLayer() { return 0; }
// Empties the tables, then registers the built-in tags and layers.
void RegisterDefaultTagsAndLayers();

class TagManager : public GlobalGameManager {
  DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 78)
 public:
  TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

  // Reading replaces the tables (built-ins first, then the stored tags and user layers; the
  // stored names of layers 0-7 are ignored). Writing stores the tables, the tag list always
  // ending with an empty entry.
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  // The names of the project's tags in id order, ending with an empty entry.
  static std::vector<std::string> CollectUserTags();
  void RegisterStoredTagsAndLayers(const std::vector<std::string>& tags,
                                   const std::string* layerNames);
};

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  if constexpr (TransferFunction::IsRemapPPtrTransfer()) {
    return;  // names only, nothing to remap
  } else {
    std::vector<std::string> tags;
    std::string layerNames[kLayerCount];
    if constexpr (!TransferFunction::IsReading()) {
      tags = CollectUserTags();
      for (int i = 0; i < kLayerCount; ++i) layerNames[i] = LayerToString(i);
    }
    transfer.Transfer(tags, "tags", 2048);
    for (int i = 0; i < kLayerCount; ++i) {
      std::string fieldName =
          (i < kFirstUserLayer ? "Builtin Layer " : "User Layer ") + std::to_string(i);
      transfer.Transfer(layerNames[i], fieldName.c_str(), i < kFirstUserLayer ? 16 : 0);
    }
    if constexpr (TransferFunction::IsReading()) RegisterStoredTagsAndLayers(tags, layerNames);
  }
}

TagManager* GetTagManagerPtr();
