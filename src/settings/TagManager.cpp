/*
 * Maps tag ids and layer numbers to names and back through process-wide tables. Loading a
 * TagManager resets these tables to the built-in entries and then adds the stored ones, while
 * saving collects the names from the tables again. The manager object keeps no tags of its own, so
 * loading another one replaces what the whole process sees.
 */
#include "settings/TagManager.h"

#include <map>

#include "core/Logging.h"

IMPLEMENT_OBJECT_CLASS(TagManager, false)

namespace {

const char* const kTagsSource = "Runtime/BaseClasses/Tags";
// The lines the log reports; callers and tools match them.
constexpr int kLineTagNameRegistered = 55;
constexpr int kLineTagIDRegistered = 58;
constexpr int kLineLayerOutOfBounds = 138;
constexpr int kLineLayerNameRegistered = 157;
constexpr int kLineLayerIndexRegistered = 162;

// Found by any text without a copy of it.
std::map<std::string, UInt32, std::less<>> g_TagByName;
// Ordered by id, which the range walk in CollectUserTags relies on.
std::map<UInt32, std::string> g_NameByTag;
std::map<std::string, UInt32> g_LayerByName;
// An empty string marks a layer as unnamed and still free to register.
std::string g_LayerNames[kLayerCount];
// The manager whose stored tables are being registered: the messages' context before it sits
// in its slot.
SInt32 g_ReadingManagerID = 0;

SInt32 MessageContextID() {
  // The manager being read comes first, since the slot may still be empty or hold a different one.
  if (g_ReadingManagerID != 0) return g_ReadingManagerID;
  Object* manager = GetManagerFromContext(kTagManagerSlot);
  return manager != nullptr ? manager->GetInstanceID() : 0;
}

}  // namespace

std::string TagToString(UInt32 tag) {
  const std::string* name = FindTagName(tag);
  return name == nullptr ? std::string() : *name;
}

const std::string* FindTagName(UInt32 tag) {
  auto found = g_NameByTag.find(tag);
  return found == g_NameByTag.end() ? nullptr : &found->second;
}

int StringToTag(std::string_view name) {
  auto found = g_TagByName.find(name);
  return found == g_TagByName.end() ? -1 : static_cast<int>(found->second);
}

std::string LayerToString(UInt32 layer) {
  if (layer >= static_cast<UInt32>(kLayerCount)) {
    LogAt(kLogModeError, "Layer index out of bounds", LogSite{kTagsSource, kLineLayerOutOfBounds});
    return std::string();
  }
  return g_LayerNames[layer];
}

int StringToLayer(const std::string& name) {
  auto found = g_LayerByName.find(name);
  return found == g_LayerByName.end() ? -1 : static_cast<int>(found->second);
}

void RegisterTag(UInt32 tag, const std::string& name) {
  // The two maps are filled independently. With "Enemy" stored twice, the name keeps resolving to
  // 20000, yet 20000 and 20001 both read back as "Enemy". Repeated blank names are normal and are
  // not logged here.
  if (!g_TagByName.insert(std::make_pair(name, tag)).second && !name.empty())
    LogAt(kLogModeLog, "Default GameObject Tag: " + name + " already registered",
          LogSite{kTagsSource, kLineTagNameRegistered}, MessageContextID());
  if (!g_NameByTag.insert(std::make_pair(tag, name)).second)
    LogAt(kLogModeLog, "Default GameObject Tag for name: " + name + " already registered",
          LogSite{kTagsSource, kLineTagIDRegistered}, MessageContextID());
}

void RegisterLayer(UInt32 layer, const std::string& name) {
  if (layer >= static_cast<UInt32>(kLayerCount)) return;  // there is no such layer to name
  if (!g_LayerByName.insert(std::make_pair(name, layer)).second && !name.empty())
    LogAt(kLogModeLog, "Default GameObject BitMask: " + name + " already registered",
          LogSite{kTagsSource, kLineLayerNameRegistered}, MessageContextID());
  // Only a non-empty name occupies a layer, so one registered blank can still be named later.
  if (!g_LayerNames[layer].empty()) {
    LogAt(kLogModeLog, "Default GameObject BitMask for name: " + name + " already registered",
          LogSite{kTagsSource, kLineLayerIndexRegistered}, MessageContextID());
    return;
  }
  g_LayerNames[layer] = name;
}

// Clearing comes first because registration does not overwrite: without it a second load would
// keep the old names and log the duplicates.
void RegisterDefaultTagsAndLayers() {
  g_TagByName.clear();
  g_NameByTag.clear();
  g_LayerByName.clear();
  for (std::string& name : g_LayerNames) name.clear();

  RegisterTag(kUntaggedTag, "Untagged");
  RegisterTag(kRespawnTag, "Respawn");
  RegisterTag(kFinishTag, "Finish");
  RegisterTag(kEditorOnlyTag, "EditorOnly");
  RegisterTag(kMainCameraTag, "MainCamera");
  RegisterTag(kGameControllerTag, "GameController");
  RegisterTag(kPlayerTag, "Player");

  RegisterLayer(0, "Default");
  RegisterLayer(1, "TransparentFX");
  RegisterLayer(2, "Ignore Raycast");
  RegisterLayer(4, "Water");
}

std::vector<std::string> TagManager::CollectUserTags() {
  std::vector<std::string> tags;
  // Starts at the first id from 20000 up, which skips the built-in tags.
  for (auto it = g_NameByTag.lower_bound(kFirstUserTag);
       it != g_NameByTag.end() && it->first <= static_cast<UInt32>(kLastUserTag); ++it)
    tags.push_back(it->second);
  // Adds the blank entry only when the list does not already end with one, so repeated loading and
  // saving does not lengthen it.
  if (tags.empty() || !tags.back().empty()) tags.push_back(std::string());
  return tags;
}

void TagManager::RegisterStoredTagsAndLayers(const std::vector<std::string>& tags,
                                             const std::string* layerNames) {
  // Set before any registration, so that duplicate messages name this manager.
  g_ReadingManagerID = GetInstanceID();
  RegisterDefaultTagsAndLayers();
  // The id comes from the position, so blank entries are registered too: in "A", "", "B" the last
  // tag is 20002.
  for (size_t j = 0; j < tags.size(); ++j)
    RegisterTag(kFirstUserTag + static_cast<UInt32>(j), tags[j]);
  for (int layer = kFirstUserLayer; layer < kLayerCount; ++layer)
    RegisterLayer(layer, layerNames[layer]);
  g_ReadingManagerID = 0;
}

TagManager* GetTagManagerPtr() {
  return static_cast<TagManager*>(GetManagerFromContext(kTagManagerSlot));
}
