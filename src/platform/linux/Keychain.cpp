/*
 * Keeps small values under account, service and optional group in one archive file, and reports
 * results as Security framework status codes. Every operation first goes through Check, where a
 * scripted status, unavailability, an empty query or a group outside the entitled ones ends it. It
 * then reads the whole item list, works on it in memory and, if it changed something, writes the
 * whole list back. No items are held between calls, so a changed file path takes effect with the
 * next operation.
 */
#include "platform/linux/Keychain.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/PlatformServices.h"
#include "platform/linux/KeyedArchive.h"

namespace {

// The file holds an array of items: {"account", "service", "group" (absent without one),
// "value" (data)}.
bool Matches(const PlatformValue& item, const KeychainQuery& query) {
  const PlatformValue* account = item.Find("account");
  const PlatformValue* service = item.Find("service");
  const PlatformValue* group = item.Find("group");
  // An item lacking either key matches no query, so lookups, updates and deletions pass over it.
  if (account == nullptr || service == nullptr) return false;
  if (account->StringValue() != query.account || service->StringValue() != query.service)
    return false;
  if (query.accessGroup) return group != nullptr && group->StringValue() == *query.accessGroup;
  // A query without a group finds only an item without one, not an item of just any group. The
  // same account and service can thus be stored once without a group and once in each group.
  return group == nullptr;
}

PlatformValue ReadItems(const std::string& path) {
  std::optional<PlatformValue> root = ReadKeyedArchiveFile(path);
  // A file that yields no array counts as an empty list, so the first Add needs no file to exist.
  if (!root || !root->IsArray()) return PlatformValue::Array();
  return std::move(*root);
}

bool WriteItems(const std::string& path, const PlatformValue& items) {
  const size_t slash = path.rfind('/');
  // Creates only the last directory level, for the owner alone. The result is ignored because
  // mkdir also fails when the directory already exists.
  if (slash != std::string::npos && slash > 0) mkdir(path.substr(0, slash).c_str(), 0700);
  return WriteKeyedArchiveFile(path, items);
}

}  // namespace

// Never destroyed: the SDK may be released from a static destructor that runs after this
// object's would have (one of an object made before it), and must find it whole.
Keychain& Keychain::Shared() {
  static Keychain& keychain = *new Keychain();
  return keychain;
}

std::string Keychain::GetFilePath() const {
  return m_Path.empty() ? GetUserLibraryFolder() + "/Keychain" : m_Path;
}

void Keychain::Reset() {
  m_Path.clear();
  m_Entitled.reset();
  m_Available = true;
  m_Script.clear();
}

// Each call takes one entry from the front of the script. A kPerform entry is used up as well but
// returns false, so that operation runs normally: with an error followed by kPerform, the first
// operation fails and the second is carried out.
bool Keychain::Scripted(int32_t* status) const {
  if (m_Script.empty()) return false;
  *status = m_Script.front();
  m_Script.pop_front();
  return *status != kPerform;
}

int32_t Keychain::Check(const KeychainQuery& query) const {
  int32_t scripted;
  if (Scripted(&scripted)) return scripted;
  if (!m_Available) return errSecNotAvailable;
  // Refused only when both are empty; an account or a service alone is enough.
  if (query.account.empty() && query.service.empty()) return errSecParam;
  // While m_Entitled is unset every group is allowed; once set, even to an empty list, a group has
  // to be in it.
  if (query.accessGroup && m_Entitled &&
      std::find(m_Entitled->begin(), m_Entitled->end(), *query.accessGroup) == m_Entitled->end())
    return errSecNoAccessForItem;
  return errSecSuccess;
}

int32_t Keychain::CopyMatching(const KeychainQuery& query, std::vector<uint8_t>* value) const {
  // errSecSuccess is 0, so any other status enters the branch and is returned.
  if (const int32_t status = Check(query)) return status;
  const PlatformValue items = ReadItems(GetFilePath());
  for (const PlatformValue& item : items.GetItems()) {
    if (!Matches(item, query)) continue;
    const PlatformValue* stored = item.Find("value");
    // A null value asks only whether the item exists. An item stored without "value" is still
    // found and gives empty bytes.
    if (value != nullptr) *value = stored != nullptr ? stored->GetBytes() : std::vector<uint8_t>();
    return errSecSuccess;
  }
  return errSecItemNotFound;
}

int32_t Keychain::Add(const KeychainQuery& query, const std::vector<uint8_t>& value) {
  if (const int32_t status = Check(query)) return status;
  PlatformValue items = ReadItems(GetFilePath());
  // An existing item is never overwritten here; changing its value is left to Update.
  for (const PlatformValue& item : items.GetItems())
    if (Matches(item, query)) return errSecDuplicateItem;
  PlatformValue item = PlatformValue::Dictionary();
  item.Set("account", PlatformValue::String(query.account));
  item.Set("service", PlatformValue::String(query.service));
  // The key is left out, not stored empty, because Matches tells an ungrouped item by its absence.
  if (query.accessGroup) item.Set("group", PlatformValue::String(*query.accessGroup));
  item.Set("value", PlatformValue::Data(value));
  items.Append(std::move(item));
  return WriteItems(GetFilePath(), items) ? errSecSuccess : errSecNotAvailable;
}

int32_t Keychain::Update(const KeychainQuery& query, const std::vector<uint8_t>& value) {
  if (const int32_t status = Check(query)) return status;
  PlatformValue items = ReadItems(GetFilePath());
  for (PlatformValue& item : items.GetMutableItems()) {
    if (!Matches(item, query)) continue;
    item.Set("value", PlatformValue::Data(value));
    return WriteItems(GetFilePath(), items) ? errSecSuccess : errSecNotAvailable;
  }
  return errSecItemNotFound;
}

int32_t Keychain::Delete(const KeychainQuery& query) {
  if (const int32_t status = Check(query)) return status;
  PlatformValue items = ReadItems(GetFilePath());
  std::vector<PlatformValue>& list = items.GetMutableItems();
  const size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const PlatformValue& item) { return Matches(item, query); }),
             list.end());
  // With nothing removed the file is not written again.
  if (list.size() == before) return errSecItemNotFound;
  return WriteItems(GetFilePath(), items) ? errSecSuccess : errSecNotAvailable;
}
