// One keychain item (account, service, access group) holding a small dictionary of coded values,
// loaded whole when the wrapper is made and written back whole on every change. The SDK's items
// share the publisher's account "brevantix" (services "uniqueid", "gameconfig", "datasharing").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/PlatformValue.h"

constexpr const char* kZQKeychainAccount = "brevantix";

class ZQKeychainWrapper {
 public:
  // initWithAccount:service:accessGroup: (no group leaves it out of every query).
  ZQKeychainWrapper(std::string account, std::string service,
                    std::optional<std::string> accessGroup);
  // initWithAccount:service: the first entitled group of the access-group setting.
  ZQKeychainWrapper(std::string account, std::string service);

  std::optional<PlatformValue> myObjectForKey(const std::string& key) const;
  // A nil object (nothing) is ignored.
  void mySetObject(const std::optional<PlatformValue>& value, const std::string& key);
  void myRemoveObjectForKey(const std::string& key);

  int32_t writeDictionaryToKeychain();
  int32_t writeToKeychain(const std::vector<uint8_t>& data, const std::string& identifier);
  bool canAccessKeychain();
  void checkResetDeviceKeychainData() {}
  static std::vector<std::string> buildAccessGroupsArray();
  std::optional<std::vector<uint8_t>> searchKeychainCopyMatching(const std::string& identifier);
  int32_t createKeychainValue(const std::vector<uint8_t>& data, const std::string& identifier);
  int32_t updateKeychainValue(const std::vector<uint8_t>& data, const std::string& identifier);
  int32_t deleteKeychainValue(const std::string& identifier);
  static std::string errorFromOSStatus(int32_t status);

  const std::string& account() const { return m_Account; }
  const std::string& service() const { return m_Service; }
  const std::optional<std::string>& accessGroup() const { return m_AccessGroup; }
  bool failedAccessOnInit() const { return m_FailedAccessOnInit; }
  const PlatformValue& keychainData() const { return m_KeychainData; }

 private:
  void WriteThrough(const std::string& key, const std::optional<PlatformValue>& value);

  std::string m_Account, m_Service;
  std::optional<std::string> m_AccessGroup;
  PlatformValue m_KeychainData = PlatformValue::Dictionary();
  bool m_FailedAccessOnInit = false;
  bool m_WriteFailureLogged = false;
};
