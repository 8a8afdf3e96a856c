// The device keychain of generic-password items, headless: items keyed by (account, service,
// access group) holding one value each, kept together in one owner-only keyed-archive file (the
// user library's "Keychain", or the file a test names). The access groups the application is
// entitled to are a setting; a query naming any other group is refused, as is every query while
// the keychain is unavailable. Answers are the keychain's status codes. Main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

enum KeychainStatus : int32_t {
  errSecSuccess = 0,
  errSecUnimplemented = -4,
  errSecParam = -50,
  errSecAllocate = -108,
  errSecNoAccessForItem = -25243,
  errSecNotAvailable = -25291,
  errSecAuthFailed = -25293,
  errSecDuplicateItem = -25299,
  errSecItemNotFound = -25300,
  errSecInteractionNotAllowed = -25308,
  errSecDecode = -26275,
};

// A generic-password query: account and service; no access group leaves it out (the item
// without a group).
struct KeychainQuery {
  std::string account;
  std::string service;
  std::optional<std::string> accessGroup;
};

class Keychain {
 public:
  static Keychain& Shared();

  // The file of every item (default: the user library's "Keychain").
  void SetFilePath(std::string path) { m_Path = std::move(path); }
  std::string GetFilePath() const;
  // The groups queries may name; nothing (the default) allows every group.
  void SetEntitledGroups(std::optional<std::vector<std::string>> groups) {
    m_Entitled = std::move(groups);
  }
  // While unavailable every call answers errSecNotAvailable.
  void SetAvailable(bool available) { m_Available = available; }
  // For tests: the answers of the next calls, one per call of any kind, in order; a call whose
  // answer is kPerform runs as usual, any other answer is given without touching the file.
  static constexpr int32_t kPerform = 1;
  void ScriptAnswers(std::deque<int32_t> answers) { m_Script = std::move(answers); }
  void Reset();

  // The item's value (errSecItemNotFound when there is none).
  int32_t CopyMatching(const KeychainQuery& query, std::vector<uint8_t>* value) const;
  // errSecDuplicateItem when the item exists.
  int32_t Add(const KeychainQuery& query, const std::vector<uint8_t>& value);
  int32_t Update(const KeychainQuery& query, const std::vector<uint8_t>& value);
  int32_t Delete(const KeychainQuery& query);

 private:
  int32_t Check(const KeychainQuery& query) const;
  bool Scripted(int32_t* status) const;

  std::string m_Path;
  std::optional<std::vector<std::string>> m_Entitled;
  bool m_Available = true;
  mutable std::deque<int32_t> m_Script;
};
