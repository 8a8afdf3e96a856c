/*
 * Keeps one keychain item as a dictionary inside a keyed archive file. Reading and writing both
 * load the file afresh, so no copy is held between calls, and a write puts back the whole archive
 * with one key changed.
 */
#include "playerservices/ZQKeychainWrapper.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/PlatformServices.h"
#include "platform/linux/KeyedArchive.h"

namespace {

// Item names may hold any characters: the file name is their hexadecimal form.
std::string KeychainHex(const std::string& text) {
  // Two digits per byte: "a/b" becomes "612f62", so a slash in a name cannot split the path.
  std::string out;
  char digits[3];
  for (unsigned char c : text) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

}  // namespace

ZQKeychainWrapper::ZQKeychainWrapper(std::string account, std::string service,
                                     std::string accessGroup)
    : m_Account(std::move(account)),
      m_Service(std::move(service)),
      m_AccessGroup(std::move(accessGroup)) {}

// The "-" between the parts cannot occur in hexadecimal text, so different triples give different
// file names.
std::string ZQKeychainWrapper::GetFilePath() const {
  return GetUserLibraryFolder() + "/Keychain/" + KeychainHex(m_Account) + "-" +
         KeychainHex(m_Service) + "-" + KeychainHex(m_AccessGroup);
}

std::optional<PlatformValue> ZQKeychainWrapper::myObjectForKey(const std::string& key) const {
  std::optional<PlatformValue> item = ReadKeyedArchiveFile(GetFilePath());
  const PlatformValue* value = item ? item->Find(key) : nullptr;
  return value != nullptr ? std::optional<PlatformValue>(*value) : std::nullopt;
}

bool ZQKeychainWrapper::mySetObject(const PlatformValue& value, const std::string& key) {
  std::optional<PlatformValue> item = ReadKeyedArchiveFile(GetFilePath());
  // A missing file or one that holds no dictionary starts a new item; otherwise the other keys are
  // kept.
  if (!item || !item->IsDictionary()) item = PlatformValue::Dictionary();
  item->Set(key, value);
  const std::string folder = GetUserLibraryFolder() + "/Keychain";
  // The parent folder has to come first. The results are ignored because the folders may already
  // exist.
  mkdir(GetUserLibraryFolder().c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  return WriteKeyedArchiveFile(GetFilePath(), *item);
}
