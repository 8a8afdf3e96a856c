// A value of the platform's property lists (notification payloads, user info, archived stores):
// null, a Boolean, an integer, a number, text, bytes, a date, an array, a dictionary whose keys
// keep their insertion order, or a coded object (a dictionary of fields tagged with the name of
// the class that wrote it). Payloads come from outside the process, so the typed readers answer
// a fallback instead of trusting the kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PlatformValue {
 public:
  enum class Kind {
    kNull,
    kBool,
    kInteger,
    kNumber,
    kString,
    kArray,
    kDictionary,
    kData,
    kDate,
    kObject
  };
  using Entry = std::pair<std::string, PlatformValue>;

  PlatformValue() = default;
  PlatformValue(const PlatformValue&) = default;
  PlatformValue& operator=(const PlatformValue&) = default;
  // Arrays of values grow by moving them.
  PlatformValue(PlatformValue&&) noexcept = default;
  PlatformValue& operator=(PlatformValue&&) noexcept = default;
  static PlatformValue Bool(bool value);
  static PlatformValue Integer(int64_t value);
  static PlatformValue Number(double value);
  static PlatformValue String(std::string value);
  static PlatformValue Array(std::vector<PlatformValue> items = {});
  static PlatformValue Dictionary(std::vector<Entry> entries = {});
  static PlatformValue Data(std::vector<uint8_t> bytes);
  // A date as seconds since 2001-01-01 00:00 UTC.
  static PlatformValue Date(double secondsSince2001);
  // A coded object: its fields by key (insertion order), tagged with className.
  static PlatformValue Object(std::string className, std::vector<Entry> fields = {});

  Kind GetKind() const { return m_Kind; }
  bool IsDictionary() const { return m_Kind == Kind::kDictionary; }
  bool IsString() const { return m_Kind == Kind::kString; }
  bool IsNull() const { return m_Kind == Kind::kNull; }
  bool IsArray() const { return m_Kind == Kind::kArray; }
  bool IsNumber() const { return m_Kind == Kind::kInteger || m_Kind == Kind::kNumber; }
  bool IsDate() const { return m_Kind == Kind::kDate; }
  // A coded object of exactly that class.
  bool IsObjectOf(const std::string& className) const {
    return m_Kind == Kind::kObject && m_String == className;
  }
  const std::string& GetClassName() const;  // "" unless a coded object

  // Dictionaries and coded objects: a new key is appended, an existing one keeps its place and
  // takes the value.
  void Set(const std::string& key, PlatformValue value);
  // The value of key, or null when this is no dictionary (or coded object) or has no such key.
  const PlatformValue* Find(std::string_view key) const;
  PlatformValue* FindMutable(std::string_view key);
  // Removes key; false when it was not there.
  bool Remove(std::string_view key);
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  const std::vector<PlatformValue>& GetItems() const { return m_Items; }
  // Arrays: the items to change in place (empty for other kinds, whose items stay unused).
  std::vector<PlatformValue>& GetMutableItems() { return m_Items; }
  void Append(PlatformValue item) {
    if (m_Kind == Kind::kArray) m_Items.push_back(std::move(item));
  }
  const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }  // data only
  // Numbers and integers as a double, dates as their seconds since 2001; anything else 0.
  double NumberValue() const;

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
  // The scalar of the kind: one of them is in use (dates keep their seconds in m_Number).
  union {
    int64_t m_Integer = 0;
    bool m_Bool;
    double m_Number;
  };
  std::string m_String;  // text, or a coded object's class name
  std::vector<PlatformValue> m_Items;
  std::vector<Entry> m_Entries;
  std::vector<uint8_t> m_Bytes;
};
