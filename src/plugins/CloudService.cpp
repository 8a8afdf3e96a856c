/*
 * Plays an iCloud on the local file system: a key-value store kept as one JSON file, and a
 * document container made of two folders, one for the device's copies and one for what the cloud
 * holds. The `_iCloud` functions report their call before they check whether the store or the
 * container is switched on, so calls that then do nothing are reported too. The state is one
 * object behind a mutex that is not recursive, so helpers that lock it must be called with it
 * free. Both parts start switched off; ConfigureCloud switches them on and ResetCloud returns to
 * the start.
 */
#include "plugins/CloudService.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "core/Logging.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "plugins/PluginStandIn.h"

// C linkage leaves the names unmangled and makes these definitions, though inside the namespace,
// the same functions the header declares at global scope. Default visibility keeps them exported
// in a build that hides symbols.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace cloudservice {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "iCloudManager";

struct CloudState {
  std::mutex mutex;
  bool keyValueStore = false;  // the platform offers the key-value store
  bool container = false;      // a cloud container was found
  bool entitled = true;        // the application has the key-value entitlement
  bool loaded = false;
  json values = json::object();
};

// Allocated once and never deleted, so no destructor runs at process exit while another thread may
// still call in.
CloudState& State() {
  static CloudState* state = new CloudState;
  return *state;
}

// The cloud folders sit beside the library folder: with a library at /home/u/Library, the device's
// copies are in /home/u/iCloud/Documents.
std::string Home() { return fs::path(GetUserLibraryFolder()).parent_path().string(); }
std::string ValuesPath() { return GetUserLibraryFolder() + "/iCloudKeyValueStore.json"; }
std::string ContainerFolder() { return Home() + "/iCloud/Documents"; }
std::string RemoteFolder() { return Home() + "/iCloud/Remote"; }

// With the state's lock held.
json& Values(CloudState& state) {
  // A missing file, broken JSON or a value that is not an object leaves the values as they are,
  // empty at the start. The flag is set regardless, so the file is not tried again.
  if (!state.loaded) {
    std::string bytes;
    if (ReadStoreFile(ValuesPath(), &bytes)) {
      json stored = json::parse(bytes, nullptr, false);
      if (stored.is_object()) state.values = stored;
    }
    state.loaded = true;
  }
  return state.values;
}

// A null value erases the key, and erasing a missing key changes nothing. The whole store is
// written under the lock, so writes land in the order of the changes. When the write fails, the
// change still holds in memory.
void StoreValue(const std::string& key, const json* value) {
  CloudState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  json& values = Values(state);
  if (value == nullptr)
    values.erase(key);
  else
    values[key] = *value;
  std::string error;
  if (!WriteFileAtomically(ValuesPath(), values.dump(), &error))
    LogError("The iCloud key-value store was not written: " + error);
}

// Returns a copy, which stays usable after the lock is released. A key stored with JSON null
// counts as present: _iCloudHasKey gives 1 for it, while the typed getters give null or zero.
std::optional<json> ReadValue(const std::string& key) {
  CloudState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  json& values = Values(state);
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return *it;
}

bool KeyValueStore() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().keyValueStore;
}

bool Container() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().container;
}

// A null pointer becomes the empty string, so a null key and an empty key name the same entry.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// No text gives a null pointer, while empty text gives a real string of one zero byte. The copy
// comes from malloc and includes the terminator.
char* HandOver(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  char* copy = static_cast<char*>(std::malloc(text->size() + 1));
  std::memcpy(copy, text->c_str(), text->size() + 1);
  WatchPluginResult(copy);
  return copy;
}

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Every file of the container or the cloud, with whether the device holds it.
std::string DocumentList() {
  // The set merges a file found in both folders into one entry and sorts the names. With a in
  // Documents and a and b in Remote, the list is a with isDownloaded true, then b with false.
  std::set<std::string> names, local;
  std::error_code ignored;
  for (const std::string& folder : {ContainerFolder(), RemoteFolder()}) {
    for (fs::directory_iterator it(folder, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
      if (!it->is_regular_file()) continue;
      names.insert(it->path().filename().string());
      if (folder == ContainerFolder()) local.insert(it->path().filename().string());
    }
    ignored.clear();
  }
  json list = json::array();
  for (const std::string& name : names)
    list.push_back(json{{"filename", name}, {"isDownloaded", local.count(name) > 0}});
  // File names on Linux are bytes and need not be UTF-8. The replace handler substitutes bad bytes
  // where the default one would throw.
  return list.dump(-1, ' ', false, json::error_handler_t::replace);
}

void SendDocuments() { SendPluginAnswer(kManager, "documentStoreUpdated", DocumentList()); }

bool CopyOver(const std::string& from, const std::string& to) {
  std::string bytes, error;
  if (!ReadWholeFile(from, &bytes)) return false;
  return WriteFileAtomically(to, bytes, &error);
}

}  // namespace

// Callers join the name to a folder by plain concatenation, so a separator or a dot name would
// lead out of it. A zero byte cannot come from a C string but can come from a JSON key. A name
// such as a..b passes, since the dots are refused only as the whole name.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  return name.find('\0') == std::string::npos;
}

// Keys: "key_value_store", "container", "entitled" (bools), "remote" ({name: text}: files the
// cloud holds that are not on the device), "external_change" ([keys]: another device changed
// them; their values may be given in "values"), "values" ({key: value}), "send_documents" (true:
// the document query reports its list).
bool ConfigureCloud(const std::string& text, std::string* error) {
  json script = json::parse(text, nullptr, false);
  // Assignment binds tighter than the comma, so this sets the reason and returns false; the
  // refusals below use the same form.
  if (!script.is_object()) return *error = "not a JSON object", false;
  static const char* const kKeys[] = {"key_value_store", "container", "entitled",      "remote",
                                      "external_change", "values",    "send_documents"};
  // All keys are checked before the first change, so a misspelt key leaves the state untouched.
  for (auto it = script.begin(); it != script.end(); ++it) {
    bool known = false;
    for (const char* key : kKeys) known = known || it.key() == key;
    if (!known) return *error = "unknown key \"" + it.key() + "\"", false;
  }
  try {
    {
      // The scope ends the lock before StoreValue runs, which takes the same mutex and would
      // deadlock.
      std::lock_guard<std::mutex> lock(State().mutex);
      if (script.contains("key_value_store"))
        State().keyValueStore = script["key_value_store"].get<bool>();
      if (script.contains("container")) State().container = script["container"].get<bool>();
      if (script.contains("entitled")) State().entitled = script["entitled"].get<bool>();
    }
    // From here each step takes effect at once: when a later one is refused, the values and files
    // already written stay.
    const json values = script.value("values", json::object());
    for (auto it = values.begin(); it != values.end(); ++it) StoreValue(it.key(), &it.value());
    const json remote = script.value("remote", json::object());
    for (auto it = remote.begin(); it != remote.end(); ++it) {
      if (!IsPlainFileName(it.key())) return *error = "not a file name: " + it.key(), false;
      fs::create_directories(RemoteFolder());
      std::string why;
      if (!WriteFileAtomically(RemoteFolder() + "/" + it.key(), it.value().get<std::string>(),
                               &why))
        return *error = why, false;
    }
    if (script.contains("external_change")) {
      // The new values are stored by now, so a receiver that reads a changed key on this answer
      // finds them.
      const json keys = script["external_change"];
      if (!keys.is_array()) return *error = "\"external_change\" takes a list of keys", false;
      SendPluginAnswer(kManager, "keyValueStoreDidChange", keys.dump());
    }
    if (script.value("send_documents", false)) SendDocuments();
  } catch (const json::exception& e) {
    return *error = std::string("a value of the wrong kind: ") + e.what(), false;
  } catch (const fs::filesystem_error& e) {
    return *error = e.what(), false;
  }
  return true;
}

void ResetCloud() {
  CloudState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.keyValueStore = false;
  state.container = false;
  state.entitled = true;
  state.values = json::object();
  // Set to true, not false: the empty object is now the store's whole content and no file needs
  // reading.
  state.loaded = true;
  std::error_code ignored;
  fs::remove(ValuesPath(), ignored);
  fs::remove_all(Home() + "/iCloud", ignored);
}

// ---- The entry points

KORVA_EXPORT int _iCloudIsiCloudAvailable() {
  PluginEntryPointCalled("_iCloudIsiCloudAvailable", {});
  return KeyValueStore() ? 1 : 0;
}

KORVA_EXPORT int _iCloudSynchronize() {
  PluginEntryPointCalled("_iCloudSynchronize", {});
  // No store gives 0 without an answer, a missing entitlement gives 0 with one, and otherwise the
  // result is 1. Nothing is flushed here, because StoreValue writes at each change.
  if (!KeyValueStore()) return 0;
  bool entitled;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    entitled = State().entitled;
  }
  if (!entitled) SendPluginAnswer(kManager, "entitlementsMissing", "");
  return entitled ? 1 : 0;
}

KORVA_EXPORT void _iCloudRemoveObjectForKey(const char* key) {
  PluginEntryPointCalled("_iCloudRemoveObjectForKey", {Text(key)});
  if (KeyValueStore()) StoreValue(Text(key), nullptr);
}

KORVA_EXPORT int _iCloudHasKey(const char* key) {
  PluginEntryPointCalled("_iCloudHasKey", {Text(key)});
  return KeyValueStore() && ReadValue(Text(key)).has_value() ? 1 : 0;
}

KORVA_EXPORT char* _iCloudStringForKey(const char* key) {
  PluginEntryPointCalled("_iCloudStringForKey", {Text(key)});
  if (!KeyValueStore()) return nullptr;
  std::optional<json> value = ReadValue(Text(key));
  return HandOver(value && value->is_string()
                      ? std::optional<std::string>(value->get<std::string>())
                      : std::nullopt);
}

KORVA_EXPORT void _iCloudSetString(const char* value, const char* key) {
  PluginEntryPointCalled("_iCloudSetString", {Text(value), Text(key)});
  if (!KeyValueStore()) return;
  const json stored = Text(value);
  StoreValue(Text(key), &stored);
}

KORVA_EXPORT char* _iCloudDictionaryForKey(const char* key) {
  PluginEntryPointCalled("_iCloudDictionaryForKey", {Text(key)});
  if (!KeyValueStore()) return nullptr;
  std::optional<json> value = ReadValue(Text(key));
  return HandOver(value && value->is_object() ? std::optional<std::string>(value->dump())
                                              : std::nullopt);
}

KORVA_EXPORT void _iCloudSetDictionary(const char* jsonText, const char* key) {
  PluginEntryPointCalled("_iCloudSetDictionary", {Text(jsonText), Text(key)});
  if (!KeyValueStore()) return;
  const json value = json::parse(Text(jsonText), nullptr, false);
  // Text that is not a JSON object is ignored, and the key keeps its earlier value.
  if (value.is_object()) StoreValue(Text(key), &value);
}

KORVA_EXPORT float _iCloudDoubleForKey(const char* key) {
  PluginEntryPointCalled("_iCloudDoubleForKey", {Text(key)});
  if (!KeyValueStore()) return 0.0f;
  std::optional<json> value = ReadValue(Text(key));
  return value && value->is_number() ? static_cast<float>(value->get<double>()) : 0.0f;
}

KORVA_EXPORT void _iCloudSetDouble(double value, const char* key) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  PluginEntryPointCalled("_iCloudSetDouble", {text, Text(key)});
  // JSON has no form for infinity or NaN, so such a value is reported but not stored.
  if (!KeyValueStore() || !std::isfinite(value)) return;
  const json stored = value;
  StoreValue(Text(key), &stored);
}

KORVA_EXPORT int _iCloudIntForKey(const char* key) {
  PluginEntryPointCalled("_iCloudIntForKey", {Text(key)});
  if (!KeyValueStore()) return 0;
  std::optional<json> value = ReadValue(Text(key));
  if (!value || !value->is_number()) return 0;
  // Clamped before the cast, because converting a double outside the int range is undefined: 3e9
  // gives 2147483647. Within the range the fraction is cut towards zero, so -2.7 gives -2.
  const double number = value->get<double>();
  if (number >= 2147483647.0) return 2147483647;
  if (number <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(number);
}

KORVA_EXPORT void _iCloudSetInt(int value, const char* key) {
  PluginEntryPointCalled("_iCloudSetInt", {std::to_string(value), Text(key)});
  if (!KeyValueStore()) return;
  const json stored = value;
  StoreValue(Text(key), &stored);
}

KORVA_EXPORT int _iCloudBoolForKey(const char* key) {
  PluginEntryPointCalled("_iCloudBoolForKey", {Text(key)});
  if (!KeyValueStore()) return 0;
  std::optional<json> value = ReadValue(Text(key));
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // Any nonzero number is true, so 0.5 gives 1 here although _iCloudIntForKey gives 0 for it. Text
  // gives 0, even "true".
  return value->is_number() && value->get<double>() != 0.0 ? 1 : 0;
}

KORVA_EXPORT void _iCloudSetBool(int value, const char* key) {
  PluginEntryPointCalled("_iCloudSetBool", {value != 0 ? "1" : "0", Text(key)});
  if (!KeyValueStore()) return;
  const json stored = value != 0;
  StoreValue(Text(key), &stored);
}

KORVA_EXPORT int _iCloudDocumentStoreAvailable() {
  PluginEntryPointCalled("_iCloudDocumentStoreAvailable", {});
  return Container() ? 1 : 0;
}

KORVA_EXPORT char* _iCloudDocumentsDirectory() {
  PluginEntryPointCalled("_iCloudDocumentsDirectory", {});
  // Without a container the result is an empty string, not null.
  if (!Container()) return HandOver(std::string());
  std::error_code ignored;
  fs::create_directories(ContainerFolder(), ignored);
  return HandOver(ContainerFolder());
}

KORVA_EXPORT int _iCloudIsFileInCloud(const char* fileName) {
  PluginEntryPointCalled("_iCloudIsFileInCloud", {Text(fileName)});
  const std::string name = Text(fileName);
  if (!Container() || !IsPlainFileName(name)) return 0;
  return IsFile(ContainerFolder() + "/" + name) || IsFile(RemoteFolder() + "/" + name) ? 1 : 0;
}

KORVA_EXPORT int _iCloudIsFileDownloaded(const char* fileName) {
  PluginEntryPointCalled("_iCloudIsFileDownloaded", {Text(fileName)});
  const std::string name = Text(fileName);
  if (!IsPlainFileName(name)) return 0;
  // Without a cloud account the device's own file is the only copy there will ever be, so there
  // is nothing to wait for: a player who never signed in must not wait for a download.
  if (!Container()) return 1;
  if (IsFile(ContainerFolder() + "/" + name)) return 1;
  // The download starts now and is done when the document query next reports.
  if (IsFile(RemoteFolder() + "/" + name)) {
    std::error_code ignored;
    fs::create_directories(ContainerFolder(), ignored);
    // The copy is made at once, yet this call still returns 0; the next one finds the file in the
    // container and returns 1. When the copy fails no list is sent, and the next call tries again.
    if (CopyOver(RemoteFolder() + "/" + name, ContainerFolder() + "/" + name)) SendDocuments();
    return 0;
  }
  // Not in the cloud yet: the device's own copy, when there is one, is the file.
  return IsFile(GetPersistentDataFolder() + "/" + name) ? 1 : 0;
}

KORVA_EXPORT int _iCloudAddFile(const char* fileName) {
  PluginEntryPointCalled("_iCloudAddFile", {Text(fileName)});
  const std::string name = Text(fileName);
  if (!Container() || !IsPlainFileName(name)) return 0;
  const std::string local = GetPersistentDataFolder() + "/" + name;
  if (!IsFile(local)) return 0;
  std::error_code failed;
  fs::create_directories(ContainerFolder(), failed);
  fs::create_directories(RemoteFolder(), failed);
  // The cloud's copy is written before the file leaves the persistent data folder, so a failed
  // copy leaves the original in place. The rename then moves the original into the container.
  if (!CopyOver(local, RemoteFolder() + "/" + name)) return 0;
  fs::rename(local, ContainerFolder() + "/" + name, failed);
  if (failed) return 0;
  SendDocuments();
  return 1;
}

KORVA_EXPORT void _iCloudEvictFile(const char* fileName) {
  PluginEntryPointCalled("_iCloudEvictFile", {Text(fileName)});
  const std::string name = Text(fileName);
  if (!Container() || !IsPlainFileName(name)) return;
  const std::string device = ContainerFolder() + "/" + name;
  if (!IsFile(device)) return;
  // The cloud keeps what the device last held.
  std::error_code ignored;
  fs::create_directories(RemoteFolder(), ignored);
  CopyOver(device, RemoteFolder() + "/" + name);
  fs::remove(device, ignored);
  SendDocuments();
}

KORVA_EXPORT int _korvaCloudConfigure(const char* script) {
  std::string why;
  if (ConfigureCloud(Text(script), &why)) return 1;
  LogError("iCloud stand-in script refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaCloudReset() { ResetCloud(); }

}  // namespace cloudservice
