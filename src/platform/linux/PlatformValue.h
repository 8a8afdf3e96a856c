// A value of the platform's property lists (notification payloads, user info): null, a Boolean,
// an integer, a number, text, an array or a dictionary whose keys keep their insertion order.
// Payloads come from outside the process, so the typed readers answer a fallback instead of
// trusting the kind.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PlatformValue {
 public:
  enum class Kind { kNull, kBool, kInteger, kNumber, kString, kArray, kDictionary };
  using Entry = std::pair<std::string, PlatformValue>;

  PlatformValue() = default;
  static PlatformValue Bool(bool value);
  static PlatformValue Integer(int64_t value);
  static PlatformValue Number(double value);
  static PlatformValue String(std::string value);
  static PlatformValue Array(std::vector<PlatformValue> items = {});
  static PlatformValue Dictionary(std::vector<Entry> entries = {});

  Kind GetKind() const { return m_Kind; }
  bool IsDictionary() const { return m_Kind == Kind::kDictionary; }
  bool IsString() const { return m_Kind == Kind::kString; }

  // Dictionaries: a new key is appended, an existing one keeps its place and takes the value.
  void Set(const std::string& key, PlatformValue value);
  // The value of key, or null when this is no dictionary or has no such key.
  const PlatformValue* Find(const std::string& key) const;
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  const std::vector<PlatformValue>& GetItems() const { return m_Items; }

  // Booleans and numbers as themselves; text as its leading integer ("12abc" -> 12, none -> 0),
  // clamped to the 64-bit range; anything else 0.
  int64_t IntegerValue() const;
  // Booleans; numbers other than 0; text starting (after spaces and a sign) with Y, y, T, t or
  // a digit 1-9. Anything else false.
  bool BoolValue() const;
  // Text only; anything else the empty string.
  const std::string& StringValue() const;

  bool operator==(const PlatformValue& other) const;

 private:
  Kind m_Kind = Kind::kNull;
  bool m_Bool = false;
  int64_t m_Integer = 0;
  double m_Number = 0.0;
  std::string m_String;
  std::vector<PlatformValue> m_Items;
  std::vector<Entry> m_Entries;
};
