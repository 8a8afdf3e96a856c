// One keychain item (account, service, access group) holding a dictionary of coded values.
// Headless there is no keychain service: the item is a keyed archive in the user library's
// "Keychain" folder, written atomically and readable by the owner only.
#pragma once

#include <optional>
#include <string>

#include "platform/linux/PlatformValue.h"

class ZQKeychainWrapper {
 public:
  ZQKeychainWrapper(std::string account, std::string service, std::string accessGroup);
  std::optional<PlatformValue> myObjectForKey(const std::string& key) const;
  // Stores the value and writes the item; false when it could not be written.
  bool mySetObject(const PlatformValue& value, const std::string& key);
  std::string GetFilePath() const;

 private:
  std::string m_Account, m_Service, m_AccessGroup;
};
