/*
 * Keeps a dictionary in memory and mirrors it in one keychain item as a keyed archive. The
 * constructors probe the keychain through canAccessKeychain, which also loads the stored
 * dictionary; if that fails, reads give nothing and changes are ignored for the life of the
 * wrapper. Changes go through WriteThrough, which alters the memory copy, writes the whole
 * dictionary and takes the change back if the write fails. Reads are answered from memory without
 * asking the keychain again.
 */
#include "playerservices/ZQKeychainWrapper.h"

#include "platform/linux/Keychain.h"
#include "platform/linux/KeyedArchive.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/SdkRuntime.h"

namespace {

// The system's description of a keychain status: the status domain and the code.
std::string SystemDescription(int32_t status) {
  return ZQFormat("The operation couldn't be completed. (OSStatus error %d.)", status);
}

}  // namespace

ZQKeychainWrapper::ZQKeychainWrapper(std::string account, std::string service,
                                     std::optional<std::string> accessGroup)
    : m_Account(std::move(account)),
      m_Service(std::move(service)),
      m_AccessGroup(std::move(accessGroup)) {
  checkResetDeviceKeychainData();
  // The access group was set in the initialiser list, as it is part of every query the probe
  // makes.
  m_FailedAccessOnInit = !canAccessKeychain();
  if (m_FailedAccessOnInit)
    ZQLog(ZQFormat("%s [KeychainWrapper] *** Failed to initialise keychain access ***",
                   kLantrelErrorPrefix));
}

ZQKeychainWrapper::ZQKeychainWrapper(std::string account, std::string service)
    : m_Account(std::move(account)), m_Service(std::move(service)) {
  checkResetDeviceKeychainData();
  // Counts as failed until a group works, which also covers an empty list of groups.
  m_FailedAccessOnInit = true;
  for (const std::string& group : buildAccessGroupsArray()) {
    // Set before the probe, because the queries read this member. The first group that works is
    // kept and later ones are not tried.
    m_AccessGroup = group;
    if (canAccessKeychain()) {
      m_FailedAccessOnInit = false;
      break;
    }
  }
  if (m_FailedAccessOnInit)
    ZQLog(ZQFormat("%s [KeychainWrapper] *** Failed to initialise keychain access ***",
                   kLantrelErrorPrefix));
}

std::vector<std::string> ZQKeychainWrapper::buildAccessGroupsArray() {
  const IntegrationSettings& settings = GetIntegrationSettings();
  return {settings.keychainGroup1, settings.keychainGroup2};
}

// Tests access by using it. If no item can be read, the present dictionary, empty in a new
// wrapper, is written and must then be readable; a first use therefore creates the item.
bool ZQKeychainWrapper::canAccessKeychain() {
  std::optional<std::vector<uint8_t>> data = searchKeychainCopyMatching(m_Service);
  if (!data) {
    if (writeDictionaryToKeychain() != errSecSuccess) return false;
    data = searchKeychainCopyMatching(m_Service);
    if (!data) return false;
  }
  std::optional<PlatformValue> archive =
      DecodeKeyedArchive(std::string(data->begin(), data->end()));
  if (!archive) return true;  // item data that cannot be decoded leaves the cache as it is
  // The dictionary sits under the service name inside the archive, as writeDictionaryToKeychain
  // stores it. If that entry is missing or is no dictionary, the memory copy is kept.
  const PlatformValue* stored = archive->Find(m_Service);
  if (stored != nullptr && stored->IsDictionary()) m_KeychainData = *stored;
  return true;
}

std::optional<PlatformValue> ZQKeychainWrapper::myObjectForKey(const std::string& key) const {
  if (m_FailedAccessOnInit) return std::nullopt;
  const PlatformValue* value = m_KeychainData.Find(key);
  return value != nullptr ? std::optional<PlatformValue>(*value) : std::nullopt;
}

void ZQKeychainWrapper::mySetObject(const std::optional<PlatformValue>& value,
                                    const std::string& key) {
  // Passing nothing does not delete the entry; that takes myRemoveObjectForKey.
  if (!value || m_FailedAccessOnInit) return;
  WriteThrough(key, value);
}

void ZQKeychainWrapper::myRemoveObjectForKey(const std::string& key) {
  if (m_FailedAccessOnInit) return;
  WriteThrough(key, std::nullopt);
}

void ZQKeychainWrapper::WriteThrough(const std::string& key,
                                     const std::optional<PlatformValue>& value) {
  const PlatformValue* current = m_KeychainData.Find(key);
  // A copy, not the pointer: current points into the dictionary that is changed next, and the old
  // value is needed if the write fails.
  const std::optional<PlatformValue> previous =
      current != nullptr ? std::optional<PlatformValue>(*current) : std::nullopt;
  if (value)
    m_KeychainData.Set(key, *value);
  else
    m_KeychainData.Remove(key);
  const int32_t status = writeDictionaryToKeychain();
  if (status == errSecSuccess) return;
  // The cache goes back to what the item holds. The caller is not told, but a failing item is
  // worth one line: identity and configuration would otherwise be lost without a trace.
  m_KeychainData.Remove(key);
  // A key that was not there before stays removed, so a failed first write leaves no entry behind.
  if (previous) m_KeychainData.Set(key, *previous);
  // One line per wrapper: the flag is never cleared, so later failures are silent even after a
  // write has succeeded in between.
  if (!m_WriteFailureLogged) {
    m_WriteFailureLogged = true;
    ZQLog(ZQFormat("%s [KeychainWrapper] write of item \"%s\" failed: %s", kLantrelErrorPrefix,
                   m_Service.c_str(), errorFromOSStatus(status).c_str()));
  }
}

int32_t ZQKeychainWrapper::writeDictionaryToKeychain() {
  PlatformValue root = PlatformValue::Dictionary();
  root.Set(m_Service, m_KeychainData);
  const std::string archive = EncodeKeyedArchive(root);
  return writeToKeychain(std::vector<uint8_t>(archive.begin(), archive.end()), m_Service);
}

int32_t ZQKeychainWrapper::writeToKeychain(const std::vector<uint8_t>& data,
                                           const std::string& identifier) {
  // The search gives nothing on any error, not just for a missing item, so the add below may still
  // meet an existing item.
  if (searchKeychainCopyMatching(identifier)) return updateKeychainValue(data, identifier);
  const int32_t status = createKeychainValue(data, identifier);
  // Any result other than a duplicate is final. For a duplicate the item in the way is deleted and
  // the add is tried once more; if the delete fails, its status is returned and nothing is added.
  if (status != errSecDuplicateItem) return status;
  const int32_t deleted = deleteKeychainValue(identifier);
  if (deleted != errSecSuccess) return deleted;
  return createKeychainValue(data, identifier);
}

// The identifier is no part of the query: an item is always found by account, service and group.
std::optional<std::vector<uint8_t>> ZQKeychainWrapper::searchKeychainCopyMatching(
    const std::string&) {
  std::vector<uint8_t> data;
  if (Keychain::Shared().CopyMatching({m_Account, m_Service, m_AccessGroup}, &data) !=
      errSecSuccess)
    return std::nullopt;
  return data;
}

int32_t ZQKeychainWrapper::createKeychainValue(const std::vector<uint8_t>& data,
                                               const std::string&) {
  // Add, update, delete and search all use the same account, service and group, so they work on
  // the same item.
  return Keychain::Shared().Add({m_Account, m_Service, m_AccessGroup}, data);
}

int32_t ZQKeychainWrapper::updateKeychainValue(const std::vector<uint8_t>& data,
                                               const std::string&) {
  return Keychain::Shared().Update({m_Account, m_Service, m_AccessGroup}, data);
}

int32_t ZQKeychainWrapper::deleteKeychainValue(const std::string&) {
  return Keychain::Shared().Delete({m_Account, m_Service, m_AccessGroup});
}

std::string ZQKeychainWrapper::errorFromOSStatus(int32_t status) {
  const char* text;
  switch (status) {
    case errSecDecode:
      text = "Unable to decode the provided data.";
      break;
    case errSecInteractionNotAllowed:
      text = "Interaction with the Security Server is not allowed.";
      break;
    case errSecItemNotFound:
      text = "The item cannot be found.";
      break;
    case errSecDuplicateItem:
      text = "The item already exists.";
      break;
    case errSecAuthFailed:
      text = "Authorization/Authentication failed.";
      break;
    case errSecNotAvailable:
      text = "No keychain is available.";
      break;
    case errSecNoAccessForItem:
      text = "No access for item.";
      break;
    case errSecAllocate:
      text = "Failed to allocate memory.";
      break;
    case errSecParam:
      text = "One or more parameters passed to the function were not valid.";
      break;
    case errSecUnimplemented:
      text = "Function or operation not implemented.";
      break;
    // Gives text a value for every other status. The number is still in the first part of the
    // message.
    default:
      text = "Unknown keychain error";
      break;
  }
  // For errSecItemNotFound (-25300) the result is "The operation couldn't be completed. (OSStatus
  // error -25300.) The item cannot be found."
  return SystemDescription(status) + " " + text;
}
